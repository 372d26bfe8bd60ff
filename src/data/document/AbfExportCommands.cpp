/*
 * Runs the ABF exports on the document's current data file and settings. The constructor loads the
 * header template into the writer, the exporter works through that writer, and the destructor
 * releases the template.
 */
#include "data/document/AbfExportCommands.h"

#include "base/HostPort.h"
#include "data/DataFile.h"
#include "data/document/DataDocument.h"
#include "settings/SettingsSets.h"

// The exporter is built from writer_, so writer_ has to stay declared before exporter_ in the
// class.
AbfExportCommands::AbfExportCommands(DataDocument& document, AcquisitionGuard guard)
    : document_(document), guard_(std::move(guard)), writer_(document.Host()), exporter_(document.Host(), writer_) {
  writer_.LoadAbfTemplate(WriteAbf::kHeaderResource);
}

AbfExportCommands::~AbfExportCommands() { writer_.ReleaseTemplate(); }

void AbfExportCommands::ExportAllSeriesAbf() {
  if (!guard_.Allows()) return;
  const DataFilePath& path = document_.Path();
  exporter_.ExportAllSeriesAbf(document_.Current(), document_.Settings().Current(), path.Directory(), path.FileName());
}

AbfSeriesExport::Result AbfExportCommands::ExportSeriesAbf(bool wholeSeries, int seriesIndex, int sweepIndex,
                                                           std::FILE* stream) {
  const DataFile* file = document_.Current();
  // The export takes the file by reference, so a document without one is refused here.
  if (file == nullptr) return AbfSeriesExport::Result::kRefused;
  return exporter_.ExportSeriesAbf(*file, document_.Settings().Current(), wholeSeries, seriesIndex, sweepIndex, stream);
}
