#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/HostPort.h"

class BinaryReader;
class DataFile;
class GapFreeParams;
class QrSeries;
class Sweep;

// The journal a recording appends beside its data file: a file header, then records of a kind, a payload
// length, the payload and a CRC-32C of the three. A series record holds the series as the data file stores
// it (format version 3) with its first sweep; a sweep record appends one sweep to the series of its serial, an
// event record one gap-free event.
class RecordingJournal {
 public:
  static constexpr char kMagic[8] = "QrbJrnl";
  static constexpr int kMagicBytes = 7;
  static constexpr int kVersion = 2;          // written; 1 (without event records) is read too
  static constexpr int kHeaderBytes = 15;     // magic, version, sample width
  static constexpr int kRecordHeadBytes = 8;  // kind, payload length
  static constexpr int kRecordTailBytes = 4;  // CRC-32C
  enum Kind : std::int32_t { kSeriesRecord = 1, kSweepRecord = 2, kEventRecord = 3 };

  // The hidden journal beside a data file: "/folder/cells.dat" gives "/folder/.cells.dat.journal".
  static std::string PathFor(const std::string& dataPath);
  // The data file a journal belongs to, the reverse of PathFor; empty when the name is no journal's.
  static std::string DataPathFor(const std::string& journalPath);
  // Where a declined journal is kept: the journal's path with ".declined" and, when taken, a number.
  static std::string AsidePathFor(const std::string& journalPath);

  static std::uint32_t Crc32c(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

  static std::vector<std::uint8_t> EncodeHeader(std::int32_t sampleWidth);
  // The whole record, ready to append, of a series with its first sweep only, whatever sweeps follow it
  // (empty for a series without sweeps).
  static std::vector<std::uint8_t> EncodeSeries(std::int32_t serial, const QrSeries& series, HostPort& host);
  // The same record marked as the series header only: recovery leaves its sweep out, a save holds it.
  static std::vector<std::uint8_t> HeaderOnly(std::vector<std::uint8_t> seriesRecord);
  static std::vector<std::uint8_t> EncodeSweep(std::int32_t serial, const Sweep& sweep, int channelCount,
                                               HostPort& host);
  // A gap-free event added to the series of serial after its first chunk.
  static std::vector<std::uint8_t> EncodeEvent(std::int32_t serial, const GapFreeParams& event);

  struct Report {
    int seriesCount = 0;
    int sweepCount = 0;
    int eventCount = 0;           // gap-free events added after their series' first chunk
    int recordCount = 0;          // good records read
    bool tornLastRecord = false;  // the journal ended inside a record, which was dropped
    bool badRecord = false;       // a record failed its checksum or could not be read; reading stopped there
    std::string damage;           // how the bad record failed, for the message line
    bool notJournal = false;      // no journal header
    std::uint64_t stoppedAt = 0;  // byte offset of the record dropped
    std::string Summary() const;  // the message line
  };

  // Appends every series the journal holds to file, sweep by sweep as recorded; stops at the first record
  // cut short or failing its checksum. Nothing is allocated beyond what the journal holds.
  static Report Read(BinaryReader& reader, DataFile& file, HostPort& host);
  static Report ReadFromPath(const std::string& path, DataFile& file, HostPort& host, bool* opened = nullptr);
};
