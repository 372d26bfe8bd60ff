#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "data/export/AbfExportRecord.h"
#include "data/export/AbfHeader.h"

class HostPort;

// The ABF writer: keeps the working header for the whole run and writes one export at a time into a file
// the caller has opened for writing. Layout: the 8192-byte header, then the episodes one after the other
// (each channel count x points per episode multiplexed int16 samples), then the synch array, one
// start/length pair per episode, from the next block boundary on.
class WriteAbf {
 public:
  static constexpr int kHeaderResource = 168;
  static constexpr std::size_t kBufferSamples = 100000;
  // More samples than the 32-bit fields of the header can count.
  static constexpr const char* kTooLongMessage = "data too long for an abf file";

  explicit WriteAbf(HostPort& host);

  // Makes the working header from the built-in template (number 168). Alert "failed finding abf-header
  // resource: FATAL ERROR" for any other number. Does nothing when already initialised.
  bool LoadAbfTemplate(int resourceNumber);
  void ReleaseTemplate();
  bool Initialized() const { return header_.has_value(); }

  AbfExportRecord& Record() { return record_; }
  const AbfExportRecord& Record() const { return record_; }
  const AbfHeader* WorkingHeader() const { return header_ ? &*header_ : nullptr; }

  // Completes the working header from the record and writes it at offset 0. Alerts "FATAL ERROR IN
  // WriteAbf::WriteHeader: NOT initialized", "nchannels < 1 in WriteHeader", "nchannels >
  // MAXCHANNELSINWRTEABF in WriteHeader", kTooLongMessage; then nothing is
  // written and the result is false. False also when the file cannot be written.
  bool WriteHeader(std::FILE* file);
  // One episode from one raw array per exported channel, each of sampleCount samples; a shorter episode is
  // padded with zeros. Nothing is written (true) when the record's sizes are out of range.
  bool WriteEpisode(std::FILE* file, int episodeIndex, std::span<const std::span<const std::int16_t>> channels,
                    int sampleCount);
  // One episode made of pieces that follow each other without gaps (the sweeps of a joined gap-free series);
  // each piece holds one array per exported channel, all of the piece's length.
  bool WriteJoinedEpisode(std::FILE* file, int episodeIndex,
                          std::span<const std::span<const std::span<const std::int16_t>>> pieces);
  // The synch array behind the episodes the record describes.
  bool WriteSynchArray(std::FILE* file);

  // Bytes from the start of the file: where episode e starts, and where the synch array starts.
  static std::int64_t EpisodeOffset(const AbfExportRecord& record, int episodeIndex);
  static std::int64_t SynchArrayOffset(const AbfExportRecord& record);

 private:
  bool SizesValid() const;
  void PutTiming(AbfHeader& header) const;
  void PutEpochs(AbfHeader& header) const;
  void PutChannelScaling(AbfHeader& header) const;

  HostPort& host_;
  AbfExportRecord record_;
  std::optional<AbfHeader> header_;
};
