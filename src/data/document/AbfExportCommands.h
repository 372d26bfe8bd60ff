#pragma once

#include <cstdio>

#include "data/document/AcquisitionGuard.h"
#include "data/export/AbfSeriesExport.h"
#include "data/export/GapFreeInAbfQuestion.h"
#include "data/export/WriteAbf.h"

class DataDocument;

// The ABF exports of the document: the writer with its working header, which lives as long as the main
// window, and the commands on the current data file with the current settings. Like the file commands,
// they do nothing while a recording writes into the data files.
class AbfExportCommands {
 public:
  AbfExportCommands(DataDocument& document, AcquisitionGuard guard = {});
  ~AbfExportCommands();
  AbfExportCommands(const AbfExportCommands&) = delete;
  AbfExportCommands& operator=(const AbfExportCommands&) = delete;

  void SetGuard(AcquisitionGuard guard) { guard_ = std::move(guard); }
  // The "Export Gap free in abf file" question; unset, the settings' choice stands.
  void SetGapFreeQuestion(GapFreeInAbfQuestion question) { exporter_.SetGapFreeQuestion(std::move(question)); }

  // "Export all series to abf": every series of the current data file beside it, one file each.
  void ExportAllSeriesAbf();
  // Kind 8 of the Export: the selected series or sweep into a file the caller opened for writing.
  AbfSeriesExport::Result ExportSeriesAbf(bool wholeSeries, int seriesIndex, int sweepIndex, std::FILE* stream);

  const WriteAbf& Writer() const { return writer_; }

 private:
  DataDocument& document_;
  AcquisitionGuard guard_;
  WriteAbf writer_;
  AbfSeriesExport exporter_;
};
