/*
 * Sets the application's identity before the program object is built, then enters the Qt event
 * loop only if startup succeeds.
 */
#include <QApplication>

#include "app/ui/CQuarbelApp.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Quarbel");
  QApplication::setApplicationName("Quarbel");
  QApplication::setApplicationVersion(QUARBEL_VERSION);
  CQuarbelApp quarbel;
  if (!quarbel.Start(QApplication::arguments())) return 1;
  return application.exec();
}
