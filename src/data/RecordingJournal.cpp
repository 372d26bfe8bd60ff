/*
 * Encodes a running recording as a sequence of checksummed records and rebuilds the series from
 * such a sequence. The Encode functions only return bytes: a header, then frames of kind, payload
 * length, payload and a CRC-32C over all that precedes it in the frame. Read checks each frame
 * before parsing its payload, adds what it finds to the DataFile and stops at the first record
 * that fails, keeping everything before it. Sweep and event records carry the serial of their
 * series and are accepted only while that series is the latest one read, so their order in the
 * journal matters.
 */
#include "data/RecordingJournal.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "data/DataFile.h"
#include "data/GapFreeParams.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"

namespace {

constexpr int kRecordFormat = 3;  // the data file's series and sweep records

// unique_ptr does not call its deleter on null, so a stream that failed to open needs no test
// here. The result of fclose is dropped, which suits the streams held this way, as they are only
// read.
struct StreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// Entry i is what eight single-bit steps make of the byte i, lowest bit first, with the reflected
// CRC-32C polynomial. For 128, seven shifts leave 1 and the eighth step yields 0x82F63B78. The
// polynomial must stay the one built into the processor's instruction, or the two ways of
// checksumming would disagree.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1u) != 0 ? (value >> 1) ^ 0x82F63B78u : value >> 1;
    table[i] = value;
  }
  return table;
}

// Lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01. The four
// bytes must already exist in the vector, as nothing is resized here.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 128 or more
// would be shifted into the sign bit.
std::uint32_t GetU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Writes the payload through the writer and frames it: kind, length, payload, checksum. Empty on failure.
template <typename WritePayload>
std::vector<std::uint8_t> Frame(std::int32_t kind, WritePayload&& write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return {};
  bool written = false;
  {
    BinaryWriter writer(stream);
    writer.WriteI32(kind);
    // Room for the length, which is known only once the payload has been written and is filled in
    // below.
    writer.WriteI32(0);
    written = write(writer) && writer.ok();
  }
  // open_memstream settles buffer and size only on a flush or close, so both are used after this
  // line and not before.
  const bool flushed = std::fclose(stream) == 0;
  std::vector<std::uint8_t> record;
  if (written && flushed && size >= RecordingJournal::kRecordHeadBytes) {
    record.assign(buffer, buffer + size);
    // For a payload of 100 bytes the stream holds 108, the length field gets 100 and the checksum
    // goes to byte 108. It is computed after the length is filled in, because it covers the head
    // too.
    PutU32(record, 4, static_cast<std::uint32_t>(size - RecordingJournal::kRecordHeadBytes));
    record.resize(size + RecordingJournal::kRecordTailBytes);
    PutU32(record, size, RecordingJournal::Crc32c(record.data(), size));
  }
  // The buffer belongs to the caller of open_memstream and is released on failure as well.
  std::free(buffer);
  return record;
}

// The same, written in place into a record of the payload's size known beforehand (no growing buffer, no copy:
// the recording thread frames every sweep); the growing buffer when the payload turns out otherwise.
template <typename WritePayload>
std::vector<std::uint8_t> FrameSized(std::int32_t kind, std::size_t payloadBytes, WritePayload&& write) {
  const std::size_t body = RecordingJournal::kRecordHeadBytes + payloadBytes;
  std::vector<std::uint8_t> record(body + RecordingJournal::kRecordTailBytes);
  // One byte more for the terminating zero the stream puts at the end when closed; the checksum goes there.
  std::FILE* stream = fmemopen(record.data(), body + 1, "w");
  if (stream == nullptr) return Frame(kind, write);
  // Without buffering each write lands in the record at once, so a failed write shows in the
  // writer and not only at the close. It has to be set before the first write.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  bool written = false;
  {
    BinaryWriter writer(stream);
    writer.WriteI32(kind);
    writer.WriteI32(static_cast<std::int32_t>(payloadBytes));
    written = write(writer) && writer.ok();
  }
  // The position must be taken before the stream is closed; it tells whether the payload had
  // exactly the announced size.
  const long end = std::ftell(stream);
  const bool closed = std::fclose(stream) == 0;
  // The fallback runs write a second time from the start, so write must be repeatable and give the
  // same bytes again; alerts it raises may appear twice.
  if (!written || !closed || end != static_cast<long>(body)) return Frame(kind, write);
  PutU32(record, body, RecordingJournal::Crc32c(record.data(), body));
  return record;
}

// Any failure of stat counts as absent, and a folder of that name counts as existing.
bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// "/data/cells.dat" becomes "/data/.cells.dat.journal"; a path without a slash gets the dot in
// front of the whole name. DataPathFor reverses this, so the two must change together.
std::string RecordingJournal::PathFor(const std::string& dataPath) {
  const std::size_t slash = dataPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : dataPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? dataPath : dataPath.substr(slash + 1);
  return folder + "." + name + ".journal";
}

std::string RecordingJournal::DataPathFor(const std::string& journalPath) {
  constexpr std::string_view kSuffix = ".journal";
  const std::size_t slash = journalPath.find_last_of('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(journalPath).substr(nameAt);
  // The name needs the dot, the suffix and at least one character between them, hence more than 9
  // characters. Anything else gives an empty string, which callers must take as "not a journal's
  // name".
  if (name.size() <= 1 + kSuffix.size() || name.front() != '.' || !name.ends_with(kSuffix)) return std::string();
  return journalPath.substr(0, nameAt) + std::string(name.substr(1, name.size() - 1 - kSuffix.size()));
}

// Tries ".declined" first, then ".declined-2", ".declined-3" and so on until a name is not in use.
std::string RecordingJournal::AsidePathFor(const std::string& journalPath) {
  std::string aside = journalPath + ".declined";
  for (int number = 2; FileExists(aside); ++number) aside = journalPath + ".declined-" + std::to_string(number);
  return aside;
}

namespace {

// Works on the bare register: the inversions before and after belong to Crc32c, here as in the
// variant by instruction. The table is built once, at the first call.
std::uint32_t Crc32cByTable(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
// The processor's CRC-32C instruction: the recording thread checksums every sweep it journals, and the table
// would take a tenth of a sweep's time on four channels.
[[gnu::target("sse4.2")]] std::uint32_t Crc32cByInstruction(const std::uint8_t* data, std::size_t size,
                                                            std::uint32_t crc) {
  // Takes eight bytes at a time and the remaining 0 to 7 singly: 20 bytes are two words and four
  // single bytes. The 64-bit instruction leaves its result in the low 32 bits, so narrowing loses
  // nothing.
  std::uint64_t wide = crc;
  for (; size >= 8; data += 8, size -= 8) {
    std::uint64_t word = 0;
    // Copied because data may start at any address, while reading it through a 64-bit pointer
    // would require alignment.
    std::memcpy(&word, data, sizeof word);
    wide = __builtin_ia32_crc32di(wide, word);
  }
  auto narrow = static_cast<std::uint32_t>(wide);
  for (; size > 0; ++data, --size) narrow = __builtin_ia32_crc32qi(narrow, *data);
  return narrow;
}
#endif

}  // namespace

// Inverting on entry and on return lets the result of one stretch be passed as crc for the next,
// giving the checksum of both together. Starting from 0, the text "123456789" gives 0xE3069283.
std::uint32_t RecordingJournal::Crc32c(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  crc = ~crc;
#if defined(__x86_64__)
  // Asked once and remembered. The function is compiled for SSE4.2 regardless of the build's
  // target, so calling it on a processor without that would end in an illegal instruction.
  static const bool instruction = __builtin_cpu_supports("sse4.2");
  if (instruction) return ~Crc32cByInstruction(data, size, crc);
#endif
  return ~Crc32cByTable(data, size, crc);
}

// Magic, version and sample width, in the order Read expects them. The width stands only here, and
// Read uses it to create the sweep of every separate sweep record.
std::vector<std::uint8_t> RecordingJournal::EncodeHeader(std::int32_t sampleWidth) {
  std::vector<std::uint8_t> bytes(kMagic, kMagic + kMagicBytes);
  bytes.resize(kHeaderBytes);
  PutU32(bytes, kMagicBytes, static_cast<std::uint32_t>(kVersion));
  PutU32(bytes, kMagicBytes + 4, static_cast<std::uint32_t>(sampleWidth));
  return bytes;
}

// The record carries the first sweep only; later ones get records of their own. Without a sweep
// the result is empty, since ReadFromFile would refuse such a series. The 1 after the serial tells
// Read that the enclosed sweep belongs to the recording.
std::vector<std::uint8_t> RecordingJournal::EncodeSeries(std::int32_t serial, const QrSeries& series, HostPort& host) {
  if (series.SweepCount() < 1) return {};
  return Frame(kSeriesRecord, [&](BinaryWriter& writer) {
    writer.WriteI32(serial);
    writer.WriteI32(1);
    return series.WriteOnFile(writer, kRecordFormat, host, 1);
  });
}

// Sets the flag after the serial to 0 in a record made by EncodeSeries. The sweep stays inside,
// because the series record cannot be read without one, and Read discards it on seeing the 0. The
// flag lies under the checksum, which is therefore computed anew.
std::vector<std::uint8_t> RecordingJournal::HeaderOnly(std::vector<std::uint8_t> seriesRecord) {
  constexpr std::size_t kFlagAt = kRecordHeadBytes + 4;
  if (seriesRecord.size() < kFlagAt + 4 + kRecordTailBytes) return {};
  PutU32(seriesRecord, kFlagAt, 0);
  const std::size_t body = seriesRecord.size() - kRecordTailBytes;
  PutU32(seriesRecord, body, Crc32c(seriesRecord.data(), body));
  return seriesRecord;
}

std::vector<std::uint8_t> RecordingJournal::EncodeSweep(std::int32_t serial, const Sweep& sweep, int channelCount,
                                                        HostPort& host) {
  // Blocks of samples: one per channel, two when leak data is held. With 2 channels, leak, 1000
  // points and 2 bytes a sample this comes to 4 x 1000 x 2 = 8000 bytes. Negative values count as
  // 0, as they would turn into huge sizes when made unsigned. A size that proves wrong only costs
  // the slower way through Frame.
  const std::size_t blocks =
      static_cast<std::size_t>(channelCount > 0 ? channelCount : 0) * (sweep.leakFlag != 0 ? 2 : 1);
  const std::size_t samples = blocks * static_cast<std::size_t>(sweep.numberOfPoints > 0 ? sweep.numberOfPoints : 0) *
                              static_cast<std::size_t>(sweep.sampleWidth > 0 ? sweep.sampleWidth : 0);
  return FrameSized(kSweepRecord, 4 + Sweep::kFixedRecordBytes + sweep.label.size() + samples,
                    [&](BinaryWriter& writer) {
                      writer.WriteI32(serial);
                      return sweep.WriteOnFile(writer, kRecordFormat, host, channelCount);
                    });
}

std::vector<std::uint8_t> RecordingJournal::EncodeEvent(std::int32_t serial, const GapFreeParams& event) {
  return Frame(kEventRecord, [&](BinaryWriter& writer) {
    writer.WriteI32(serial);
    return event.WriteOnFile(writer);
  });
}

// Read sets at most one of the torn and damaged marks, and stoppedAt is the start of that record,
// not the byte at which parsing gave up.
std::string RecordingJournal::Report::Summary() const {
  if (notJournal) return "The journal cannot be read: it does not begin with a journal header";
  std::string line = "Recovered from the journal: " + std::to_string(seriesCount) + " series with " +
                     std::to_string(sweepCount) + " sweeps";
  if (tornLastRecord) line += "; a torn last record (from byte " + GroupedDigits(stoppedAt) + ") was dropped";
  if (badRecord)
    line += "; reading stopped at a damaged record at byte " + GroupedDigits(stoppedAt) + " (" + damage + ")";
  return line;
}

namespace {

// Reads the records of one payload already checked by its checksum.
class PayloadReader {
 public:
  // The stream reads the payload in place, so the vector must outlive this object and keep its
  // size. stream_ has to be declared before reader_, which is built from it.
  PayloadReader(std::vector<std::uint8_t>& payload)
      : stream_(fmemopen(payload.data(), payload.size(), "rb")), reader_(stream_.get()) {}
  BinaryReader& Reader() { return reader_; }
  // Bytes left over count as failure too: a payload longer than its content was not written by the
  // matching encoder.
  bool Complete() const { return reader_.ok() && reader_.AtEnd(); }

 private:
  Stream stream_;
  BinaryReader reader_;
};

// A record whose length runs past the end of the journal was torn by the crash only when no whole record
// follows it; one that does follow shows the length itself damaged in a middle record. Searches a bounded
// stretch with a bounded amount of checksumming, so that a damaged journal of any size is judged quickly.
bool WholeRecordFollows(BinaryReader& reader) {
  // Searches at most 64 MiB and checksums at most 256 MiB in all; when either bound is reached
  // without a find, the record counts as torn. The reader is moved by the search, so the caller
  // cannot go on reading records afterwards.
  constexpr std::uint64_t kSearched = std::uint64_t{64} << 20;
  constexpr std::size_t kFrame = RecordingJournal::kRecordHeadBytes + RecordingJournal::kRecordTailBytes;
  const auto size = static_cast<std::size_t>(std::min(reader.Remaining(), kSearched));
  std::vector<std::uint8_t> rest(size);
  if (!reader.ReadBytes(rest.data(), size)) return false;
  std::uint64_t checksummed = 0;
  // Every byte offset is tried, because a damaged length no longer tells where the next record
  // begins.
  for (std::size_t at = 0; at + kFrame <= size; ++at) {
    const std::uint32_t kind = GetU32(&rest[at]);
    if (kind < RecordingJournal::kSeriesRecord || kind > RecordingJournal::kEventRecord) continue;
    // Computed in 64 bits, so that a length near the 32-bit limit cannot wrap around and pass the
    // test below.
    const std::uint64_t body = RecordingJournal::kRecordHeadBytes + std::uint64_t{GetU32(&rest[at + 4])};
    if (body + RecordingJournal::kRecordTailBytes > size - at) continue;
    // Counted before the checksum is taken, so that chance matches of kind and length use up the
    // budget as well.
    checksummed += body;
    if (checksummed > 4 * kSearched) return false;
    if (RecordingJournal::Crc32c(&rest[at], static_cast<std::size_t>(body)) == GetU32(&rest[at + body])) return true;
  }
  return false;
}

}  // namespace

RecordingJournal::Report RecordingJournal::Read(BinaryReader& reader, DataFile& file, HostPort& host) {
  Report report;
  char magic[kMagicBytes];
  if (reader.Remaining() < static_cast<std::uint64_t>(kHeaderBytes) || !reader.ReadBytes(magic, kMagicBytes) ||
      std::memcmp(magic, kMagic, kMagicBytes) != 0) {
    report.notJournal = true;
    return report;
  }
  const std::int32_t version = reader.ReadI32();
  if (version < 1 || version > kVersion) {
    report.notJournal = true;
    return report;
  }
  const std::int32_t sampleWidth = reader.ReadI32();
  std::unique_ptr<QrSeries> pending;  // a header-only series until its first sweep
  // Points into the DataFile, which owns the series, while pending is still owned here. At most
  // one of the two is set, and both are empty until the first series record.
  QrSeries* open = nullptr;
  std::int32_t openSerial = -1;
  std::vector<std::uint8_t> record;
  while (!reader.AtEnd()) {
    const std::uint64_t start = reader.Position();
    // Set for every record, so after a complete read it still names the last one; it has meaning
    // only together with the torn or damaged mark.
    report.stoppedAt = start;
    if (reader.Remaining() < static_cast<std::uint64_t>(kRecordHeadBytes + kRecordTailBytes)) {
      report.tornLastRecord = true;
      break;
    }
    const std::int32_t kind = reader.ReadI32();
    const std::int32_t length = reader.ReadI32();
    // The sign is tested first, so the cast sees no negative length, and the sum is made in 64
    // bits. A length of 100 with 60 bytes left goes to the search that tells a torn end from a
    // damaged length.
    if (length < 0 || static_cast<std::uint64_t>(length) + kRecordTailBytes > reader.Remaining()) {
      if (WholeRecordFollows(reader)) {
        report.badRecord = true;
        report.damage = "its length runs past the end, yet whole records follow it";
      } else {
        report.tornLastRecord = true;
      }
      break;
    }
    record.resize(kRecordHeadBytes + static_cast<std::size_t>(length));
    // The head was read as two integers but lies under the checksum, so its bytes are put back in
    // front of the payload.
    PutU32(record, 0, static_cast<std::uint32_t>(kind));
    PutU32(record, 4, static_cast<std::uint32_t>(length));
    std::uint8_t stored[kRecordTailBytes];
    if (!reader.ReadBytes(record.data() + kRecordHeadBytes, static_cast<std::size_t>(length)) ||
        !reader.ReadBytes(stored, kRecordTailBytes)) {
      report.tornLastRecord = true;
      break;
    }
    if (Crc32c(record.data(), record.size()) != GetU32(stored)) {
      // A record cut short by a crash is the last one; damage elsewhere stops the recovery all the same.
      report.badRecord = true;
      report.damage = "bad checksum";
      break;
    }
    std::vector<std::uint8_t> payload(record.begin() + kRecordHeadBytes, record.end());
    PayloadReader body(payload);
    BinaryReader& in = body.Reader();
    const std::int32_t serial = in.ReadI32();
    bool good = in.ok();
    // A record too large for memory is treated like an unreadable one, so that the series
    // recovered before it are still returned.
    try {
      if (good && kind == kSeriesRecord) {
        const std::int32_t withSweep = in.ReadI32();
        auto series = std::make_unique<QrSeries>();
        // All tests come before the DataFile is touched: the payload must be used up exactly and
        // hold the single sweep that EncodeSeries writes.
        good = series->ReadFromFile(in, kRecordFormat, host) && body.Complete() && series->SweepCount() == 1;
        if (good && withSweep == 0) {
          // The enclosed sweep was only a carrier for the header. The series waits in pending
          // until a sweep record arrives; if none does, it is dropped, so no series without sweeps
          // reaches the file.
          series->ClearSweeps();
          pending = std::move(series);
          open = nullptr;
        } else if (good) {
          pending.reset();
          open = file.AddSeries(std::move(series));
          ++report.seriesCount;
          ++report.sweepCount;
        }
        openSerial = serial;
      } else if (good && kind == kSweepRecord && serial == openSerial && (open != nullptr || pending)) {
        QrSeries* series = open != nullptr ? open : pending.get();
        auto sweep = std::make_unique<Sweep>(sampleWidth);
        // Sweep records do not tell their channel count; it comes from the series and must be set
        // before reading.
        sweep->numberOfChannels = series->NumberOfChannels;
        good = sweep->ReadFromFile(in, kRecordFormat, host) && body.Complete();
        if (good) {
          // The first sweep of a waiting series brings it into the file, together with any events
          // it has gathered meanwhile.
          if (open == nullptr) {
            open = file.AddSeries(std::move(pending));
            ++report.seriesCount;
          }
          open->AddSweep(std::move(sweep));
          ++report.sweepCount;
        }
      } else if (good && kind == kEventRecord && version >= 2 && serial == openSerial && (open != nullptr || pending)) {
        // Events may come before the first sweep, so a waiting series takes them as well as an
        // open one.
        QrSeries* series = open != nullptr ? open : pending.get();
        auto event = std::make_unique<GapFreeParams>();
        good = event->ReadFromFile(in) && body.Complete();
        if (good) {
          ListAppend(series->gapFreeEvents, std::move(event));
          ++report.eventCount;
        }
      } else {
        // Reached by an unknown kind, by a serial other than the latest series' and by a sweep or
        // event before any series. Each of these ends the recovery.
        good = false;
      }
    } catch (const std::bad_alloc&) {
      good = false;
    }
    if (!good) {
      report.badRecord = true;
      report.damage = "its content cannot be read";
      break;
    }
    ++report.recordCount;
  }
  return report;
}

// A path that cannot be opened gives the same notJournal report as a file without the journal
// header; only opened, when given, tells the two apart.
RecordingJournal::Report RecordingJournal::ReadFromPath(const std::string& path, DataFile& file, HostPort& host,
                                                        bool* opened) {
  Stream stream(std::fopen(path.c_str(), "rb"));
  if (opened != nullptr) *opened = stream != nullptr;
  if (!stream) {
    Report report;
    report.notJournal = true;
    return report;
  }
  BinaryReader reader(stream.get());
  Report report = Read(reader, file, host);

  return report;
}
