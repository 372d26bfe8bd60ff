/*
 * Holds the sweeps of a series as an owned list with a count beside it, and turns the whole series
 * into a binary record and back. WriteOnFile and ReadFromFile go through the record in the same
 * order: the gap-free event list from version 2 on, the channel and sweep counts, the sweeps, the
 * stimulation behind a presence flag, then the closing fields. The series' own fields carry no
 * tags, so a change of order or width on one side must be made on the other. Reading replaces the
 * old content first and keeps a DataFileReadPlace up to date, so that a failure can be located
 * afterwards.
 */
#include "data/QrSeries.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/TimeStamp.h"
#include "data/ChainBuilder.h"
#include "data/DataFileReadPlace.h"
#include "data/FixedText.h"
#include "stim/QrStimulation.h"
#include "stim/StimulationRecord.h"

QrSeries::QrSeries() : QrSeries(CurrentUtcTime()) {}

// ScaleFactor has no initialiser in its declaration and would hold indeterminate values without
// this fill; the default constructor delegates here and so gets it too.
QrSeries::QrSeries(const SystemTime& stamp) : timeStamp(stamp) { ScaleFactor.fill(1.0); }

// Defined here because the header only forward-declares QrStimulation, and the unique_ptr needs
// the complete type to destroy it.
QrSeries::~QrSeries() = default;

// Copies field by field, so a new header field needs its own line here or the target silently
// keeps its old value.
void QrSeries::CopyHeader(const QrSeries& other) {
  timeStamp = other.timeStamp;
  NumberOfChannels = other.NumberOfChannels;
  bandwidthHz = other.bandwidthHz;
  voltageReading = other.voltageReading;
  holdingPotentialMv = other.holdingPotentialMv;
  reservedDouble1 = other.reservedDouble1;
  resistanceReadingOhm = other.resistanceReadingOhm;
  reservedDouble2 = other.reservedDouble2;
  temperatureC = other.temperatureC;
  reservedDouble3 = other.reservedDouble3;
  userParam1 = other.userParam1;
  userParam2 = other.userParam2;
  userParam1Name = other.userParam1Name;
  userParam2Name = other.userParam2Name;
  userParam1Unit = other.userParam1Unit;
  userParam2Unit = other.userParam2Unit;
  RecordingMode = other.RecordingMode;
  comment = other.comment;
  ScaleFactor = other.ScaleFactor;
  averagingCount = other.averagingCount;
  motorPositionUm = other.motorPositionUm;
  reservedInt = other.reservedInt;
  reservedInts = other.reservedInts;
}

// The list takes ownership; the plain pointer is fetched before the move empties the argument and
// is good only while the sweep stays in the list.
Sweep* QrSeries::AddSweep(std::unique_ptr<Sweep> sweep) {
  Sweep* added = sweep.get();
  ListAppend(sweeps, std::move(sweep));
  numberOfSweeps = SweepCount();
  return added;
}

void QrSeries::ClearSweeps() {
  ListDeleteFrom(sweeps, sweeps.get());
  numberOfSweeps = 0;
}

void QrSeries::RemoveSweepAt(int index) {
  ListRemoveAt(sweeps, index);
  numberOfSweeps = SweepCount();
}

std::int64_t QrSeries::DataBytes() const {
  std::int64_t bytes = 0;
  for (const Sweep* sweep = sweeps.get(); sweep != nullptr; sweep = sweep->Next()) bytes += sweep->SweepBytes();
  return bytes;
}

void QrSeries::SetUserParam1Name(const std::string& text) { SetFixedText(userParam1Name, text); }
void QrSeries::SetUserParam2Name(const std::string& text) { SetFixedText(userParam2Name, text); }
void QrSeries::SetUserParam1Unit(const std::string& text) { SetFixedText(userParam1Unit, text); }
void QrSeries::SetUserParam2Unit(const std::string& text) { SetFixedText(userParam2Unit, text); }

bool QrSeries::WriteOnFile(BinaryWriter& writer, int version, HostPort& host, int sweepLimit) const {
  // The same range that ReadFromFile accepts, tested before the first byte goes out, so this
  // refusal leaves no partial record behind.
  if (NumberOfChannels < 1 || NumberOfChannels > kMaxChannels) {
    host.Alert("NumberOfChannels out of range in QrSeries::WriteOnFile");
    return false;
  }
  // With 5 sweeps, a limit of 1 gives 1, a limit of 8 gives 5 and the default -1 gives 5.
  // ReadFromFile refuses a record of 0 sweeps, so a record meant to be read back needs at least
  // one.
  const int written = sweepLimit >= 0 ? std::min(sweepLimit, SweepCount()) : SweepCount();
  if (version >= 2) {
    // Events that a file of an older version kept in its sweeps move into the series' list.
    std::int32_t flag = gapFree;
    // Borrowed chains, the series' own first and then those of the sweeps in their order. Only
    // sweeps that are really written contribute, and one of them with events is enough to turn the
    // flag to 1.
    std::vector<const GapFreeParams*> events;
    if (gapFree == 1) events.push_back(gapFreeEvents.get());
    int k = 0;
    for (const Sweep* sweep = sweeps.get(); sweep != nullptr && k < written; sweep = sweep->Next(), ++k) {
      if (sweep->gapFree != 1) continue;
      flag = 1;
      events.push_back(sweep->gapFreeEvents.get());
    }
    writer.WriteI32(flag);
    if (flag == 1) WriteGapFreeEvents(writer, events);
  }
  writer.WriteI32(NumberOfChannels);
  // The limited count and not numberOfSweeps, because the reader expects exactly this many sweep
  // records to follow.
  writer.WriteI32(written);
  int k = 0;
  for (const Sweep* sweep = sweeps.get(); sweep != nullptr && k < written; sweep = sweep->Next(), ++k) {
    // Every sweep is written with the series' channel count, since the reader gives that same
    // count to each sweep before reading it.
    if (!sweep->WriteOnFile(writer, version, host, NumberOfChannels)) return false;
  }
  if (stimulation != nullptr) {
    writer.WriteI32(1);
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide.
    if (!::WriteOnFile(*stimulation, writer, version, host)) return false;
  } else {
    host.Alert("stim not present");
    writer.WriteI32(0);
  }

  WriteTimeStamp(writer, timeStamp);
  for (const double value : {bandwidthHz, voltageReading, holdingPotentialMv, reservedDouble1, resistanceReadingOhm,
                             reservedDouble2, temperatureC, reservedDouble3, userParam1, userParam2}) {
    writer.WriteF64(value);
  }
  // The two names are interleaved byte by byte: "ab" and "xy" are stored as a, x, b, y. The units
  // below follow the same pattern, and ReadFromFile undoes both.
  for (int i = 0; i < kNameBytes; ++i) {
    writer.WriteBytes(&userParam1Name[i], 1);
    writer.WriteBytes(&userParam2Name[i], 1);
  }
  for (int j = 0; j < kUnitBytes; ++j) {
    writer.WriteBytes(&userParam1Unit[j], 1);
    writer.WriteBytes(&userParam2Unit[j], 1);
  }
  for (const double factor : ScaleFactor) writer.WriteF64(factor);
  writer.WriteI32(averagingCount);
  writer.WriteI32(RecordingMode);
  writer.WriteString(comment);
  writer.WriteF32(motorPositionUm);
  writer.WriteI32(reservedInt);
  for (const std::int32_t value : reservedInts) writer.WriteI32(value);
  return writer.ok();
}

bool QrSeries::ReadFromFile(BinaryReader& reader, int version, HostPort& host, DataFileReadPlace* where) {
  // Stands in when the caller gives no place, so the steps below can note their progress without
  // testing for null.
  DataFileReadPlace unused;
  DataFileReadPlace& place = where != nullptr ? *where : unused;
  place.record = DataFileReadPlace::Record::kSeriesHeader;
  // Everything owned is dropped before the first read, so a failure cannot leave old sweeps,
  // events or stimulation mixed with new ones. The plain header fields keep their former values
  // until the reader reaches them.
  ClearSweeps();
  gapFreeEvents.reset();
  stimulation.reset();
  gapFree = 0;
  if (version >= 2) {
    gapFree = reader.ReadI32();
    if (reader.ok() && gapFree == 1) gapFreeEvents = ReadGapFreeEvents(reader);
  }

  const std::int32_t channels = reader.ReadI32();
  // Tested before the range, so that a file ending here is not reported as a wrong channel count;
  // the refusal then stays empty.
  if (!reader.ok()) return false;
  if (channels < 1) {
    host.Alert("NumberOfChannels <1 in QrSeries::ReadFromFile");
    place.Refuse("the series claims " + std::to_string(channels) + " channels");
    return false;
  }
  // A sweep holds at most 16 channel buffers.
  if (channels > kMaxChannels) {
    host.Alert("NumberOfChannels >16 in QrSeries::ReadFromFile");
    place.Refuse("the series claims " + std::to_string(channels) + " channels, more than 16");
    return false;
  }
  NumberOfChannels = channels;

  const std::int32_t sweepCount = reader.ReadI32();
  if (!reader.ok()) return false;
  if (sweepCount < 1) {
    host.Alert("Number of sweeps <1 in QrSeries::ReadFromFile");
    place.Refuse("the series claims " + std::to_string(sweepCount) + " sweeps");
    return false;
  }
  place.sweepCount = sweepCount;
  ChainBuilder<Sweep> chain(sweeps);
  for (std::int32_t i = 0; i < sweepCount; ++i) {
    place.record = DataFileReadPlace::Record::kSweep;
    place.sweep = i + 1;
    std::unique_ptr<Sweep> sweep;
    try {
      sweep = std::make_unique<Sweep>();
    } catch (const std::bad_alloc&) {
      numberOfSweeps = 0;
      host.Alert("could not allocate sweep");
      place.Refuse("the sweep does not fit into memory");
      return false;
    }
    // Must be set before the read: the count is not passed to the sweep's ReadFromFile as it is to
    // its WriteOnFile.
    sweep->numberOfChannels = channels;
    if (!sweep->ReadFromFile(reader, version, host, &place)) return false;
    chain.Append(std::move(sweep));
    // Raised sweep by sweep, so when reading the third of 5 sweeps fails, the series is left with
    // 2 sweeps and a count of 2.
    numberOfSweeps = i + 1;
  }

  // Moved on before the flag is read, so that a file ending at the flag is located in the
  // stimulation and not in the last sweep.
  place.record = DataFileReadPlace::Record::kStimulation;
  const std::int32_t stimulationPresent = reader.ReadI32();
  if (!reader.ok()) return false;
  // Any value other than 0 counts as present, though WriteOnFile puts only 1. Absence raises an
  // alert but is no failure, and stimulation stays null.
  if (stimulationPresent != 0) {
    stimulation = std::make_unique<QrStimulation>();
    if (!::ReadFromFile(*stimulation, reader, version, host)) return false;
  } else {
    host.Alert("stim not present");
  }

  place.record = DataFileReadPlace::Record::kSeriesEnd;
  // From here on values go straight into the members and are checked once, by the ok() at the end;
  // after a false return the closing fields cannot be relied on.
  timeStamp = ReadTimeStamp(reader);
  for (double* value : {&bandwidthHz, &voltageReading, &holdingPotentialMv, &reservedDouble1, &resistanceReadingOhm,
                        &reservedDouble2, &temperatureC, &reservedDouble3, &userParam1, &userParam2}) {
    *value = reader.ReadF64();
  }
  for (int i = 0; i < kNameBytes; ++i) {
    reader.ReadBytes(&userParam1Name[i], 1);
    reader.ReadBytes(&userParam2Name[i], 1);
  }
  for (int j = 0; j < kUnitBytes; ++j) {
    reader.ReadBytes(&userParam1Unit[j], 1);
    reader.ReadBytes(&userParam2Unit[j], 1);
  }
  for (double& factor : ScaleFactor) factor = reader.ReadF64();
  averagingCount = reader.ReadI32();
  RecordingMode = reader.ReadI32();
  comment = reader.ReadString();
  motorPositionUm = reader.ReadF32();
  reservedInt = reader.ReadI32();
  for (std::int32_t& value : reservedInts) value = reader.ReadI32();
  return reader.ok();
}
