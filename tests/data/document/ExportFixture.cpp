// The application's Export of a data file's series or sweep, run headless: the data file opened as the File
// menu opens it, the Export dialog answered with the kind and channels, the file dialog with the output.
// The tests compare what it writes with what quarbel-tool export writes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FakeHost.h"
#include "data/DataFile.h"
#include "data/document/AbfExportCommands.h"
#include "data/document/DataDocument.h"
#include "data/document/DataExportCommands.h"
#include "data/document/FileCommands.h"
#include "settings/SettingsSets.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: export_fixture DATA.dat KIND SERIES SWEEP|0 ALL-CHANNELS(0|1) CHANNEL OUT\n");
    return 2;
  }
  const int kind = std::atoi(argv[2]);
  const int series = std::atoi(argv[3]);
  const int sweep = std::atoi(argv[4]);
  const int allChannels = std::atoi(argv[5]);
  const int channel = std::atoi(argv[6]);
  FakeHost host;
  SettingsSets settings(host);
  DataDocument document(host, settings);
  FileCommands files(document);
  AbfExportCommands abf(document);
  DataExportCommands exports(document, abf);
  files.OpenNamedFile(argv[1]);
  if (document.Current() == nullptr || document.Current()->SeriesCount() == 0) {
    std::fprintf(stderr, "export_fixture: %s was not read\n", argv[1]);
    return 1;
  }
  settings.Current().activeChannel = channel - 1;
  using Kind = FileCommands::TreeSelection::Kind;
  exports.SetSelectionSource([&] {
    return FileCommands::TreeSelection{sweep == 0 ? Kind::kSeries : Kind::kSweep, series - 1, sweep - 1};
  });
  exports.SetExportDialog([&](SettingsRecord& copy) {
    copy.exportKind = kind;
    copy.exportAllChannels = allChannels;
    return true;
  });
  host.AnswerFile(argv[7]);
  exports.ExportSelected();
  for (const std::string& alert : host.Alerts()) std::fprintf(stderr, "export_fixture: %s\n", alert.c_str());
  return host.Alerts().empty() ? 0 : 1;
}
