// Prints what the program's reader makes of a data file, field by field, as text the Python tests compare
// with their own reading. Texts are printed as hex bytes, reals with 17 significant digits.
//   dump-data-file [--yes] FILE.dat
// --yes answers "Please confirm" with yes (unanswered, it says no).

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "FakeHost.h"
#include "data/DataFile.h"
#include "data/GapFreeParams.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "stim/QrStimSegment.h"
#include "stim/QrStimulation.h"

namespace {

// t: a text of variable length, b: the bytes of a fixed-width field.
void Hex(const char* name, const char* kind, const void* data, std::size_t size) {
  // The caller gives the size, so a zero byte inside the data does not end the output. An empty
  // text prints as the name, the kind and a bare colon.
  std::printf(" %s=%s:", name, kind);
  // The cast matters: a plain char may be signed, and then a byte such as 0x80 would be widened
  // with its sign and print as ffffff80 instead of 80.
  for (std::size_t i = 0; i < size; ++i) std::printf("%02x", static_cast<const unsigned char*>(data)[i]);
}
// The text "ab" prints as t:6162, so spaces, line breaks and bytes outside ASCII cannot break up
// the line-based output.
void Text(const char* name, const std::string& text) { Hex(name, "t", text.data(), text.size()); }
template <std::size_t N>
void Fixed(const char* name, const std::array<char, N>& field) {
  // N comes from the array type, so the whole field is printed, including whatever follows a
  // terminator inside it.
  Hex(name, "b", field.data(), N);
}
// The long long parameter widens narrower integers and flags, so one format fits fields of
// different width.
void Int(const char* name, long long value) { std::printf(" %s=%lld", name, value); }
// Seventeen significant digits let a finite double be read back to exactly the same value, so a
// test can compare for equality.
void Real(const char* name, double value) { std::printf(" %s=%.17g", name, value); }

// Prints a comma-separated list without spaces. The separator starts empty and becomes a comma
// after the first value, so 1, 2, 3 gives 1,2,3 and an empty range leaves nothing after the equals
// sign.
template <typename Range>
void Ints(const char* name, const Range& values) {
  std::printf(" %s=", name);
  const char* separator = "";
  for (const auto value : values) {
    // printf cannot see the element type, so the value has to be made a long long to match %lld.
    std::printf("%s%lld", separator, static_cast<long long>(value));
    separator = ",";
  }
}

// A braced list gives the compiler no type to deduce. The default argument makes such calls use an
// initializer_list, while arrays and vectors are still deduced as usual.
template <typename Range = std::initializer_list<double>>
void Reals(const char* name, const Range& values) {
  std::printf(" %s=", name);
  const char* separator = "";
  for (const double value : values) {
    std::printf("%s%.17g", separator, value);
    separator = ",";
  }
}

// Numbers are not padded with zeros: 5 milliseconds print as .5 and 500 as .500, so the last part
// is an integer and not a decimal fraction. The day of the week follows the slash.
void Stamp(const char* name, const SystemTime& time) {
  std::printf(" %s=%d-%d-%d/%d %d:%d:%d.%d", name, time.year, time.month, time.day, time.dayOfWeek, time.hour,
              time.minute, time.second, time.milliseconds);
}

// Walks the chain from its head and prints one line for each event. A null head prints nothing, so
// callers need no test. The owner's name starts the line and tells the events of a series from
// those of a sweep.
void Events(const char* owner, const GapFreeParams* event) {
  for (; event != nullptr; event = event->Next()) {
    std::printf("%s-event", owner);
    Int("position", event->position);
    Int("kind", event->kind);
    Real("holding", event->holdingPotentialMv);
    Text("comment", event->comment);
    Real("spare", event->spareDouble);
    Reals("spares", event->spareDoubles);
    std::printf("\n");
  }
}

// Prints one line for the protocol and then one for each segment in chain order. The fields follow
// a fixed order, and a test that reads them by position depends on it.
void Stimulation(const QrStimulation& s) {
  std::printf("stimulation");
  Text("name", s.name);
  Real("interval", s.sampleIntervalMs);
  Real("reserved_time", s.reservedTime);
  Real("sweep_interval", s.sweepIntervalS);
  Int("sweeps", s.numberOfSweeps);
  Int("repeats", s.numberOfRepeats);
  Real("repeat_wait", s.repeatWaitS);
  Text("linked", s.linkedSequence);
  Real("link_wait", s.linkWaitS);
  Int("leaks", s.numberOfLeaks);
  Real("leak_size", s.leakSize);
  Real("leak_holding", s.leakHoldingMv);
  Int("leak_alternate", s.leakAlternate);
  Int("reserved16", s.reservedInt16);
  Real("leak_delay", s.leakDelayS);
  Int("reserved18", s.reservedInt18);
  Int("relevant_x", s.relevantXSegment);
  Int("relevant_y", s.relevantYSegment);
  Int("write_enable", s.writeEnable);
  Int("reserved22", s.reservedInt22);
  Int("second_relevant_y", s.secondRelevantYSegment);
  Ints("reserved24", s.reservedInts24);
  Int("absolute", s.absoluteVoltages);
  Ints("reserved28", s.reservedInts28);
  std::printf(" entries=");
  // Each entry ends with a comma, the last one too: one entry 1/0/3 prints as 1/0/3, and no
  // entries leave the list empty.
  for (const auto& entry : s.channelEntries) std::printf("%d/%d/%d,", entry.number, entry.first, entry.second);
  Real("reserved32", s.reservedDouble32);
  Int("reserved33", s.reservedInt33);
  Int("alternative_output", s.useAlternativeOutput);
  Int("wait_first", s.waitBeforeFirstSweep);
  std::printf("\n");
  // The protocol keeps ownership of its segments; the loop just borrows the pointers.
  for (const QrStimSegment* segment = s.segments.get(); segment != nullptr; segment = segment->Next()) {
    std::printf("segment");
    Int("class", segment->segmentClass);
    Int("at_holding", segment->atHolding);
    Reals("values", {segment->voltageMv, segment->durationMs, segment->vFactor, segment->deltaVMv, segment->tFactor,
                     segment->deltaTMs});
    Ints("reserved", segment->reserved);
    Reals("wave", segment->wavePoints);
    std::printf("\n");
  }
}

// For each sweep the output is its header line, then its events, then the samples channel by
// channel, with a leak line straight after the data line of the same channel.
void Sweeps(const QrSeries& series) {
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next()) {
    std::printf("sweep");
    Int("gap_free", sweep->gapFree);
    Stamp("stamp", sweep->timeStamp);
    Int("number", sweep->sweepNumber);
    Int("copy", sweep->sweepNumberCopy);
    Int("repetitions", sweep->repetitions);
    Int("leak", sweep->leakFlag);
    Text("label", sweep->label);
    Int("points", sweep->numberOfPoints);
    Int("channels", sweep->numberOfChannels);
    Int("width", sweep->sampleWidth);
    Reals("readings", {sweep->cmF, sweep->conductanceS, sweep->rsOhm});
    Reals("reserved_doubles", sweep->reservedDoubles);
    Int("analysed", sweep->analysedPoints);
    Int("reserved", sweep->reservedInt);
    Real("temperature", sweep->temperatureC);
    Ints("reserved_ints", sweep->reservedInts);
    std::printf("\n");
    Events("sweep", sweep->gapFreeEvents.get());
    // The stored channel count bounds the index, so data must hold at least that many channels,
    // and leakData too when the leak flag is set.
    for (int channel = 0; channel < sweep->numberOfChannels; ++channel) {
      std::printf("data %d", channel);
      Ints("samples", sweep->data[channel]);
      std::printf("\n");
      // Without the flag no leak line appears, and leakData is not touched.
      if (sweep->leakFlag == 0) continue;
      std::printf("leak %d", channel);
      Ints("samples", sweep->leakData[channel]);
      std::printf("\n");
    }
  }
}

// The series line comes first, then its events, its sweeps with their samples, and last the
// stimulation. Lines below a series carry no series number, so their place in the output tells
// which series they belong to.
void Series(const QrSeries& series) {
  std::printf("series");
  Int("gap_free", series.gapFree);
  Int("channels", series.NumberOfChannels);
  Int("sweeps", series.numberOfSweeps);
  Stamp("stamp", series.timeStamp);
  Reals("readings", {series.bandwidthHz, series.voltageReading, series.holdingPotentialMv, series.reservedDouble1,
                     series.resistanceReadingOhm, series.reservedDouble2, series.temperatureC, series.reservedDouble3,
                     series.userParam1, series.userParam2});
  Fixed("name1", series.userParam1Name);
  Fixed("name2", series.userParam2Name);
  Fixed("unit1", series.userParam1Unit);
  Fixed("unit2", series.userParam2Unit);
  Reals("scale", series.ScaleFactor);
  Int("averaging", series.averagingCount);
  Int("mode", series.RecordingMode);
  Text("comment", series.comment);
  // Nine significant digits are enough to identify a single-precision value, so this field does
  // not go through Real with its seventeen.
  std::printf(" motor=%.9g", static_cast<double>(series.motorPositionUm));
  Int("reserved", series.reservedInt);
  Ints("reserved_ints", series.reservedInts);
  std::printf("\n");
  Events("series", series.gapFreeEvents.get());
  Sweeps(series);
  // Stimulation takes a reference, so the null test has to come first. A series without a protocol
  // simply has no such line.
  if (series.stimulation != nullptr) Stimulation(*series.stimulation);
}

}  // namespace

int main(int argc, char** argv) {
  // The option counts just in first place with a file after it. With a single argument, even
  // "--yes" is taken as the file name.
  const bool yes = argc == 3 && std::string(argv[1]) == "--yes";
  if (argc != 2 && !yes) {
    std::fprintf(stderr, "usage: dump-data-file [--yes] FILE.dat\n");
    return 2;
  }
  FakeHost host;
  // Yes answers are supplied in advance, a thousand of them, because the reader may ask more than
  // once for one file.
  if (yes) host.AnswerYes(1000);
  DataFile file;
  int version = -1;
  // The file is the last argument in both accepted forms.
  const auto result = file.LoadFromPath(argv[argc - 1], version, host);
  // A file that cannot be opened ends with status 2 and nothing on standard output. A file that
  // opens but fails to read goes on: the result line says "failed", what the object holds is
  // printed, and the status is 0.
  if (result == DataFile::LoadResult::kCouldNotOpen) {
    std::fprintf(stderr, "cannot open %s\n", argv[argc - 1]);
    return 2;
  }
  std::printf("result %s\n", result == DataFile::LoadResult::kRead ? "read" : "failed");
  for (const auto& report : host.Reports()) {
    std::printf("report %s: ", report.caption.c_str());
    for (const char c : report.text) {
      // Line breaks are written as visible escapes so that each report stays on one output line.
      if (c == '\r' || c == '\n') {
        std::fputs(c == '\r' ? "\\r" : "\\n", stdout);
      } else {
        std::putchar(c);
      }
    }
    std::printf("\n");
  }
  std::printf("file");
  Int("width", file.sampleWidth);
  Int("series", file.numberOfSeries);
  Stamp("created", file.creationTime);
  Text("first", file.firstText);
  Text("second", file.secondText);
  Int("spare", file.spareInt);
  Ints("spares", file.spareInts);
  std::printf("\n");
  for (const QrSeries* series = file.series.get(); series != nullptr; series = series->Next()) Series(*series);
  return 0;
}
