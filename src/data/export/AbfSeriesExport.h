#pragma once

#include <cstdio>
#include <string>

#include "data/export/GapFreeInAbfQuestion.h"

class DataFile;
class HostPort;
class QrSeries;
class SettingsRecord;
class WriteAbf;

// The ABF exports of recorded data: one series (all its sweeps as episodes, or joined into one) or one
// sweep into a file, and every series of a data file into its own file beside it.
class AbfSeriesExport {
 public:
  enum class Result {
    kWritten,
    kRefused,      // nothing to export, or a header that cannot be made; its message has been shown
    kWriteFailed,  // the file could not be written; no message yet
  };

  AbfSeriesExport(HostPort& host, WriteAbf& writer, GapFreeInAbfQuestion gapFreeQuestion = {});
  void SetGapFreeQuestion(GapFreeInAbfQuestion question) { gapFreeQuestion_ = std::move(question); }

  // Series seriesIndex of file, all its sweeps (wholeSeries) or sweep sweepIndex, into an open file
  // (created or truncated by the caller). The channels and the gap-free choice come from settings; the
  // choice made in the gap-free question is kept there. Alerts: "ERROR GETTING SERIES", those of
  // WriteAbf::WriteHeader; Sorry box "Error in getting sweep".
  Result ExportSeriesAbf(const DataFile& file, SettingsRecord& settings, bool wholeSeries, int seriesIndex,
                         int sweepIndex, std::FILE* stream);
  // The same into the file at path, which is replaced only when the export is complete. An alert names the
  // file when it cannot be created or written. True when the file was written.
  bool ExportSeriesAbfToPath(const DataFile& file, SettingsRecord& settings, bool wholeSeries, int seriesIndex,
                             int sweepIndex, const std::string& path);
  // Every series of file into directory/<data file name>-s<n>.abf, existing files overwritten, each
  // announced in the message window. Nothing without a file; alert "ERROR GETTING SERIES" when it holds
  // no series. Stops at the first file that cannot be written; true when every series was written.
  bool ExportAllSeriesAbf(const DataFile* file, SettingsRecord& settings, const std::string& directory,
                          const std::string& dataFileName);

 private:
  bool FillRecord(const QrSeries& series, SettingsRecord& settings, bool wholeSeries, int sweepIndex, bool& joined);
  bool WriteEpisodes(const QrSeries& series, bool wholeSeries, int sweepIndex, bool joined, std::FILE* stream);

  HostPort& host_;
  WriteAbf& writer_;
  GapFreeInAbfQuestion gapFreeQuestion_;
};
