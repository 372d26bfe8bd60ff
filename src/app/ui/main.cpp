#include <QApplication>
#include <cstdio>

#include "app/shell/ProgramArguments.h"
#include "app/ui/CQuarbelApp.h"
#include "base/AtomicFileWriter.h"

namespace {

constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  // Read before the toolkit starts, which needs a display: help and version work without one.
  const ProgramArguments arguments = ProgramArguments::Parse(std::vector<std::string>(argv + 1, argv + argc));
  switch (arguments.action) {
    case ProgramArguments::Action::Help:
      std::fputs(ProgramArguments::Usage().c_str(), stdout);
      return 0;
    case ProgramArguments::Action::Version:
      std::fputs(ProgramArguments::VersionLine(QUARBEL_VERSION).c_str(), stdout);
      return 0;
    case ProgramArguments::Action::UsageError:
      std::fprintf(stderr, "quarbel: %s\n%s", arguments.error.c_str(), ProgramArguments::Usage().c_str());
      return kUsageError;
    case ProgramArguments::Action::Start:
      break;
  }
  // A file-size limit fails a write (and the save reports it) instead of killing the program.
  AtomicFileWriter::IgnoreFileSizeSignal();
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Quarbel");
  QApplication::setApplicationName("Quarbel");
  QApplication::setApplicationVersion(QUARBEL_VERSION);
  CQuarbelApp quarbel;
  QStringList startArguments{QApplication::arguments().value(0)};
  if (!arguments.dataFile.empty()) startArguments << "--" << QString::fromStdString(arguments.dataFile);
  if (!quarbel.Start(startArguments)) return 1;
  return application.exec();
}
