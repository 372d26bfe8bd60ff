#include <QApplication>

#include "app/ui/CQuarbelApp.h"
#include "base/AtomicFileWriter.h"

int main(int argc, char** argv) {
  // A file-size limit fails a write (and the save reports it) instead of killing the program.
  AtomicFileWriter::IgnoreFileSizeSignal();
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Quarbel");
  QApplication::setApplicationName("Quarbel");
  QApplication::setApplicationVersion(QUARBEL_VERSION);
  CQuarbelApp quarbel;
  if (!quarbel.Start(QApplication::arguments())) return 1;
  return application.exec();
}
