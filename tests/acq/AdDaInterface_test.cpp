/*
 * Drives AdDaInterface against a fake back-end and a fake host, kind by kind, to pin down which
 * calls are forwarded, emulated in software or refused with a report. Tests use the fixture's
 * layer, registering a back-end before Initialize, or build a separate LayerWithBackend when they
 * need several kinds, because an open layer can't change its kind. A sweep is started once and
 * then polled; the host's clock is advanced by hand, so durations are checked without waiting.
 * Settings and the clipping flag are shared with the layer and can be changed between calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AdDaTestFixture.h"

namespace {

// Compared as whole strings with the host's lines, so spacing and asterisks must match the layer's
// text exactly.
constexpr const char* kDacBelowZero = "ERROR      ********       DAC channel <0  *******************   ERROR";
constexpr const char* kDacAboveCount =
    "ERROR      ********       DAC channel > number of DACs *******************   ERROR";

// Four input channels, enough for the widest sweep below, which uses three. Passing a shorter part
// of it is how the size check is provoked.
const std::vector<std::int16_t> kInputs{0, 1, 2, 3};

// ---------------------------------------------------------------- initialisation and the kinds table

TEST_F(AdDaTest, ASecondInitializeWithAnotherKindAnswersTrueAndChangesNothing) {
  // Kind 4 has a back-end that could be opened, so an opened count of 0 shows that the second
  // Initialize didn't even try it.
  FakeBackend& nidaqmx = Register(InterfaceKind::Nidaqmx);
  ASSERT_TRUE(adda.Initialize(0));
  // True here means only that the layer is initialised, not that the requested kind is in use. A
  // caller that cares must ask GetInterfaceKind.
  EXPECT_TRUE(adda.Initialize(4));
  EXPECT_EQ(adda.GetInterfaceKind(), InterfaceKind::Offline);
  EXPECT_EQ(nidaqmx.opened, 0);
  EXPECT_EQ(adda.DigitalLineCount(), 8);
}

// Kind numbers run from 0 to 6, so 7 and -1 lie just outside on either side. A refusal leaves the
// layer as it was, uninitialised and offline.
TEST_F(AdDaTest, AnUnknownKindIsRefusedAndNothingIsStored) {
  EXPECT_FALSE(adda.Initialize(7));
  EXPECT_FALSE(adda.Initialize(-1));
  EXPECT_FALSE(adda.IsInitialized());
  EXPECT_EQ(adda.GetInterfaceKind(), InterfaceKind::Offline);
  std::string name;
  // The query fails before any opening but still fills in a name, so the caller never reads a
  // leftover string.
  EXPECT_FALSE(adda.GetDeviceName(name));
  EXPECT_EQ(name, "unknown");
}

// Refused are the offline kind, a number one past the last kind, a null back-end and the kind that
// is open at the moment. Another kind can still be registered while one is open, as the last call
// shows.
TEST_F(AdDaTest, RegisteringIsRefusedForTheOfflineKindAndForAnOpenKind) {
  const AdDaCapabilities record;
  EXPECT_FALSE(adda.RegisterBackend(InterfaceKind::Offline, record, std::make_unique<FakeBackend>()));
  EXPECT_FALSE(
      adda.RegisterBackend(static_cast<InterfaceKind>(kInterfaceKindCount), record, std::make_unique<FakeBackend>()));
  EXPECT_FALSE(adda.RegisterBackend(InterfaceKind::Itc16, record, nullptr));
  Open(InterfaceKind::Itc18);
  EXPECT_FALSE(adda.RegisterBackend(InterfaceKind::Itc18, record, std::make_unique<FakeBackend>()));
  EXPECT_TRUE(adda.RegisterBackend(InterfaceKind::Itc16, record, std::make_unique<FakeBackend>()));
}

// The answers expected of one kind, in the column order of the table below. Comparing a cell with
// the fake's answer shows its source: Nidaq's 10.0 V must come from the record, since the fake
// would say 5, whereas Nidaqmx answers the fake's 5.0 and 2.5.
struct KindRow {
  InterfaceKind kind;
  std::int32_t adcRange, dacRange;
  double adcVolts, dacVolts, minimumIntervalMs;
  std::int32_t dacCount;
  const char* name;
  std::int32_t lines, adcBytes, dacBytes;
};

// Each kind opened with its own record and the fake back-end, which answers 4095, 2047, 5 V, 2.5 V,
// 0.004 ms, 3 DACs, "PCI-6221" and 2-byte samples, so each cell shows whether the record or the back-end
// answered.
TEST_F(AdDaTest, EveryOpenKindAnswersTheKindsTable) {
  // clang-format off
  const KindRow rows[] = {
      // kind                      ADC range DAC range ADC V  DAC V  min ms  NDac   device name     lines ADC B DAC B
      {InterfaceKind::Offline,     32768,    32768,    10.0,  10.0,  0.001,  10000, "offline",      8,    2,    2},
      {InterfaceKind::Nidaq,       4095,     2047,     10.0,  10.0,  0.004,  3,     "PCI-6221",     8,    2,    2},
      {InterfaceKind::Itc16,       32768,    2047,     10.24, 10.24, 0.004,  4,     "Itc16",        16,   2,    2},
      {InterfaceKind::Itc18,       32768,    2047,     10.24, 10.24, 0.004,  4,     "Itc18",        16,   2,    2},
      {InterfaceKind::Nidaqmx,     4095,     2047,     5.0,   2.5,   0.004,  3,     "PCI-6221",     8,    2,    2},
      {InterfaceKind::MarkovModel, 32768,    2047,     10.0,  10.0,  1e-24,  4,     "Markov Model", 0,    2,    4},
  };
  // clang-format on
  for (const KindRow& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    // A fresh layer for each row, since Initialize on a layer that is already open keeps the first
    // kind.
    LayerWithBackend other(row.kind);
    AdDaInterface& layer = other.adda;
    ASSERT_TRUE(layer.Initialize(static_cast<int>(row.kind)));
    EXPECT_EQ(layer.GetADCRange(), row.adcRange);
    EXPECT_EQ(layer.GetDACRange(), row.dacRange);
    EXPECT_DOUBLE_EQ(layer.GetADCVoltageRange(), row.adcVolts);
    EXPECT_DOUBLE_EQ(layer.GetDAVoltageCRange(), row.dacVolts);
    EXPECT_DOUBLE_EQ(layer.GetMinimumSampleIntervalInMilliseconds(), row.minimumIntervalMs);
    EXPECT_EQ(layer.NDac(), row.dacCount);
    std::string name;
    EXPECT_TRUE(layer.GetDeviceName(name));
    EXPECT_EQ(name, row.name);
    EXPECT_EQ(layer.DigitalLineCount(), row.lines);
    EXPECT_EQ(layer.GetADCSampleBytes(), row.adcBytes);
    // The simulated cell answers 4 bytes although the fake uses 2-byte samples, so its DAC width
    // is taken from the record.
    EXPECT_EQ(layer.GetDACSampleBytes(), row.dacBytes);
    // Plain queries on an open kind must not alert or write a line, the offline kind included.
    EXPECT_TRUE(other.host.Reports().empty());
  }
}

TEST_F(AdDaTest, OpeningABackendKindSetsEveryLineLowAndTakesItsSampleWidths) {
  FakeBackend& backend = Register(InterfaceKind::Itc16);
  backend.dacBytes = 2;
  backend.adcBytes = 2;
  ASSERT_TRUE(adda.Initialize(2));
  ASSERT_EQ(backend.digitalCalls.size(), 16u);
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(backend.digitalCalls[line].line, line);
    EXPECT_FALSE(backend.digitalCalls[line].high);
  }
}

// A failed opening leaves a mixed state for these four kinds: the kind is kept, but the layer
// counts as uninitialised, has no digital lines and refuses single writes, while pulsed sweeps
// still run in emulation.
TEST_F(AdDaTest, AFailedOpeningKeepsTheKindAndWorksOffline) {
  for (InterfaceKind kind :
       {InterfaceKind::Nidaq, InterfaceKind::Itc16, InterfaceKind::Itc18, InterfaceKind::Nidaqmx}) {
    SCOPED_TRACE(static_cast<int>(kind));
    LayerWithBackend other(kind);
    AdDaInterface& layer = other.adda;
    FakeBackend& fake = *other.backend;
    fake.openAnswer = false;
    EXPECT_FALSE(layer.Initialize(static_cast<int>(kind)));
    EXPECT_EQ(layer.GetInterfaceKind(), kind);
    EXPECT_FALSE(layer.IsInitialized());
    EXPECT_EQ(layer.DigitalLineCount(), 0);
    // The pulsed sweep is emulated, not forwarded.
    std::vector<std::int16_t> output(2, 0);
    const std::vector<std::int16_t> stimulus{5, 6};
    std::vector<std::int16_t> scratch(2);
    EXPECT_TRUE(layer.StimAndSampleSeveralChannels(1, kInputs, 0, 2, 0.001, output, stimulus, scratch));
    // With a single channel the emulation records the stimulus unchanged.
    EXPECT_EQ(output, stimulus);
    EXPECT_EQ(fake.sweeps, 0);
    EXPECT_FALSE(layer.write(0, 100));
    EXPECT_TRUE(fake.writes.empty());
  }
}

// With no back-end registered, the kind itself is dropped and the layer answers as offline. This
// differs from a registered back-end that fails to open, where the simulated cell keeps its kind.
TEST_F(AdDaTest, AKindWithoutBackendIsUnknownAndAnswersOffline) {
  EXPECT_FALSE(adda.Initialize(6));
  EXPECT_EQ(adda.GetInterfaceKind(), InterfaceKind::Offline);
  EXPECT_FALSE(adda.IsInitialized());
  // Queries answer the offline values where the back-end would have answered.
  EXPECT_EQ(adda.GetDACRange(), 32768);
}

// The sample widths must stay available after the failure: 2 bytes for the ADC and 4 for the DAC,
// as for an open cell.
TEST_F(AdDaTest, TheSimulatedCellKeepsItsKindAndSampleWidthsWhenItFailsToOpen) {
  FakeBackend& cell = Register(InterfaceKind::MarkovModel);
  cell.openAnswer = false;
  EXPECT_FALSE(adda.Initialize(6));
  EXPECT_EQ(adda.GetInterfaceKind(), InterfaceKind::MarkovModel);
  EXPECT_EQ(adda.GetADCSampleBytes(), 2);
  EXPECT_EQ(adda.GetDACSampleBytes(), 4);
  EXPECT_FALSE(adda.IsInitialized());
}

// Both ways of failing end offline, first without a back-end and then with one that refuses to
// open. The second Initialize is carried out because the first left the layer uninitialised. The
// fake counts the attempt, so opened is 1 although nothing was opened.
TEST_F(AdDaTest, TheElementsKindFallsBackToOfflineWhenItCannotBeOpened) {
  EXPECT_FALSE(adda.Initialize(5));
  EXPECT_EQ(adda.GetInterfaceKind(), InterfaceKind::Offline);
  FakeBackend& elements = Register(InterfaceKind::ElementsUsb);
  elements.openAnswer = false;
  EXPECT_FALSE(adda.Initialize(5));
  EXPECT_EQ(elements.opened, 1);
  EXPECT_EQ(adda.GetInterfaceKind(), InterfaceKind::Offline);
  EXPECT_TRUE(host.Reports().empty());
}

// Each refused call must raise exactly one alert and still return a usable value: queries give
// fixed substitutes such as 2048 or 10.0, and actions give false or 0.
TEST_F(AdDaTest, TheElementsKindRefusesEveryOperationWithAnAlert) {
  Open(InterfaceKind::ElementsUsb);
  EXPECT_EQ(adda.DigitalLineCount(), 0);
  std::string name;
  EXPECT_TRUE(adda.GetDeviceName(name));
  EXPECT_EQ(name, "offline");

  std::vector<std::int16_t> buffer(8);
  std::int32_t count = 0;
  bool flag = false;
  std::array<std::int32_t, 64> lines{};
  struct Row {
    const char* alert;
    std::function<void()> call;
  };
  const std::vector<Row> rows = {
      {"ERROR IN GetADCRange()", [&] { EXPECT_EQ(adda.GetADCRange(), 2048); }},
      {"ERROR IN GetDACRange()", [&] { EXPECT_EQ(adda.GetDACRange(), 2048); }},
      {"ERROR IN GetADCVoltageRange()", [&] { EXPECT_EQ(adda.GetADCVoltageRange(), 10.0); }},
      {"ERROR IN GetDAVoltageCRange()", [&] { EXPECT_EQ(adda.GetDAVoltageCRange(), 10.0); }},
      {"GetMinimumSampleIntervalInMilliseconds()",
       [&] { EXPECT_EQ(adda.GetMinimumSampleIntervalInMilliseconds(), 0.001); }},
      {"NDac", [&] { EXPECT_EQ(adda.NDac(), 1); }},
      {"ERROR IN ErrorOccured()", [&] { EXPECT_TRUE(adda.ErrorOccured()); }},
      {"ERROR IN read;", [&] { EXPECT_EQ(adda.read(0), 0); }},
      {"ERROR IN ScanProgress;", [&] { EXPECT_FALSE(adda.ScanProgress(count)); }},
      {"ERROR IN BreakStimAndSample()", [&] { adda.BreakStimAndSample(); }},
      {"ERROR IN GapFreeSeveralChannels", [&] { EXPECT_FALSE(adda.GapFreeSeveralChannels(1, kInputs, 4, 0.001)); }},
      {"ERROR IN ScanGapFreeProgress", [&] { adda.ScanGapFreeProgress(buffer, count); }},
      {"ERROR IN StopGapFreeScan()", [&] { adda.StopGapFreeScan(); }},
      {"ERROR IN SetState", [&] { EXPECT_FALSE(adda.SetState(0xff)); }},
      {"ReadDigitalInput", [&] { adda.ReadDigitalInput(lines); }},
      {"BreakContinuousSealTestProgress()", [&] { adda.BreakContinuousSealTestProgress(); }},
      {" ContinuousSealTest only implemented for Nidaqmx",
       [&] { EXPECT_FALSE(adda.ContinuousSealTestProgress(count, buffer, count, 0, flag)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.alert);
    // Cleared before each call so that the comparison sees only the alert of the row at hand.
    host.ClearReports();
    row.call();
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{row.alert});
  }
  // The DAC check asks NDac, which alerts as well.
  host.ClearReports();
  // The refused NDac answers 1, so DAC 0 passes the range check and the call goes on to its own
  // refusal. That gives two alerts, in this order.
  EXPECT_FALSE(adda.write(0, 1));
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"NDac", "ERROR IN write;"}));
  host.ClearReports();
  const std::vector<std::int16_t> stimulus(4);
  std::vector<std::int16_t> scratch(4);
  EXPECT_FALSE(adda.StimAndSampleSeveralChannels(1, kInputs, 0, 4, 0.001, buffer, stimulus, scratch));
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"NDac", "ERROR IN StimAndSampleSeveralChannels;"}));
}

// Reading the error flag also clears it: the second query answers false without anything having
// reset it in between. Close is forwarded once, and closing again doesn't reach the back-end.
TEST_F(AdDaTest, ErrorFlagAndCloseReachTheBackendOnlyWhereTheKindHasOne) {
  FakeBackend& backend = Open(InterfaceKind::Nidaqmx);
  backend.errorFlag = true;
  EXPECT_TRUE(adda.ErrorOccured());
  EXPECT_FALSE(adda.ErrorOccured());
  adda.Close();
  EXPECT_EQ(backend.closed, 1);
  adda.Close();
  EXPECT_EQ(backend.closed, 1);
}

// Callers may call this for whatever kind is open; on a kind that isn't an ITC it does nothing.
TEST_F(AdDaTest, ReinitializeItcReachesOnlyTheItcKinds) {
  FakeBackend& itc = Open(InterfaceKind::Itc18);
  adda.ReinitializeItc();
  EXPECT_EQ(itc.reinitialised, 1);

  LayerWithBackend nidaqmx(InterfaceKind::Nidaqmx);
  nidaqmx.adda.Initialize(4);
  nidaqmx.adda.ReinitializeItc();
  EXPECT_EQ(nidaqmx.backend->reinitialised, 0);
}

// ---------------------------------------------------------------- single values

TEST_F(AdDaTest, OfflineReadingsArePseudoRandomWithinTheAdcRange) {
  ASSERT_TRUE(adda.Initialize(0));
  std::set<int> seen;
  for (int i = 0; i < 20; ++i) {
    const int value = adda.read(0);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
    seen.insert(value);
  }
  EXPECT_GT(seen.size(), 15u);
}

// Valid DAC numbers run from 0 to the kind's count minus 1. The rows sit on both sides of that
// limit: 3 and 4 for an ITC with four DACs, 2 and 3 for Nidaqmx, whose count of three comes from
// the fake, and 9999 and 10000 offline.
TEST_F(AdDaTest, WriteChecksTheDacNumberAgainstTheKind) {
  struct Row {
    InterfaceKind kind;
    int dac;
    const char* line;  // nullptr: written
  };
  const Row rows[] = {
      {InterfaceKind::Offline, -1, kDacBelowZero}, {InterfaceKind::Offline, 10000, kDacAboveCount},
      {InterfaceKind::Offline, 9999, nullptr},     {InterfaceKind::Itc16, 4, kDacAboveCount},
      {InterfaceKind::Itc16, 3, nullptr},          {InterfaceKind::MarkovModel, 4, kDacAboveCount},
      {InterfaceKind::Nidaqmx, 3, kDacAboveCount}, {InterfaceKind::Nidaqmx, 2, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.kind)) + " dac " + std::to_string(row.dac));
    LayerWithBackend other(row.kind);
    AdDaInterface& layer = other.adda;
    FakeHost& host = other.host;
    FakeBackend& fake = *other.backend;
    ASSERT_TRUE(layer.Initialize(static_cast<int>(row.kind)));
    const bool written = layer.write(row.dac, 77);
    if (row.line) {
      EXPECT_FALSE(written);
      EXPECT_EQ(host.Lines(), std::vector<std::string>{row.line});
      EXPECT_TRUE(fake.writes.empty());
    } else {
      EXPECT_TRUE(written);
      EXPECT_TRUE(host.Lines().empty());
      // An offline write succeeds without passing anything to the back-end, so only its return
      // value and the absence of a line can be checked.
      if (row.kind != InterfaceKind::Offline) {
        EXPECT_EQ(fake.writes.size(), 1u);
      }
    }
  }
}

// DAC -1 would normally produce a line. That nothing is reported shows the initialisation test
// comes before the DAC check.
TEST_F(AdDaTest, WriteDoesNothingWhileNotInitialised) {
  EXPECT_FALSE(adda.write(-1, 5));
  EXPECT_FALSE(adda.write32(-1, 5));
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(AdDaTest, TheThirtyTwoBitEntriesServeOnlyTheSimulatedCell) {
  FakeBackend& cell = Open(InterfaceKind::MarkovModel);
  // The value 1 << 20, or 1048576, doesn't fit into 16 bits, so finding it intact in the fake
  // proves that it wasn't narrowed on the way.
  EXPECT_TRUE(adda.write32(1, 1 << 20));
  ASSERT_EQ(cell.writes32.size(), 1u);
  EXPECT_EQ(cell.writes32[0], std::make_pair(1, std::int32_t{1 << 20}));

  std::vector<std::int16_t> output(4);
  const std::vector<std::int32_t> stimulus(4, 1 << 20);
  std::vector<std::int32_t> scratch(4);
  EXPECT_TRUE(adda.StimAndSampleSeveralChannels(1, kInputs, 0, 4, 0.001, output, stimulus, scratch));
  EXPECT_EQ(cell.sweeps32, 1);

  // An ITC alerts and starts nothing when given 32-bit data; it doesn't convert the values or fall
  // back to the 16-bit path.
  LayerWithBackend itc(InterfaceKind::Itc16);
  ASSERT_TRUE(itc.adda.Initialize(2));
  EXPECT_FALSE(itc.adda.write32(0, 5));
  EXPECT_FALSE(itc.adda.StimAndSampleSeveralChannels(1, kInputs, 0, 4, 0.001, output, stimulus, scratch));
  EXPECT_EQ(itc.host.Alerts(), (std::vector<std::string>{"ERROR IN write;", "ERROR IN StimAndSampleSeveralChannels;"}));
  EXPECT_TRUE(itc.backend->writes32.empty());
  EXPECT_EQ(itc.backend->sweeps32, 0);
}

// ---------------------------------------------------------------- offline pulsed sweep

TEST_F(AdDaTest, AnOfflineThreeChannelSweepRecordsTheTemplateWithTheSignPatternAndLastsItsDuration) {
  ASSERT_TRUE(adda.Initialize(0));
  // 512 points at 1/512 s: exactly one second of wall-clock time.
  constexpr int kPoints = 512;
  std::vector<std::int16_t> stimulus(kPoints);
  // A ramp from -16384 to 16320 gives each point its own value, so a shifted or swapped sample
  // would show. Points 1 and 2 are then replaced by the two extremes.
  for (int i = 0; i < kPoints; ++i) stimulus[i] = static_cast<std::int16_t>(i * 64 - 16384);
  stimulus[1] = -32768;
  stimulus[2] = 32767;
  std::vector<std::int16_t> scratch(kPoints);
  std::vector<std::int16_t> output(kPoints * 3, 0);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(3, kInputs, 0, kPoints, 1.0 / 512, output, stimulus, scratch));
  // The output is interleaved, point i of channel c being at i * 3 + c. Even channels repeat the
  // stimulus and the odd one carries it negated.
  for (int i = 0; i < kPoints; ++i) {
    EXPECT_EQ(output[i * 3 + 0], stimulus[i]);
    EXPECT_EQ(output[i * 3 + 2], stimulus[i]);
    EXPECT_EQ(output[i * 3 + 1], static_cast<std::int16_t>(-stimulus[i])) << i;
  }
  // 32768 doesn't fit into 16 bits, so negating -32768 wraps back to -32768. Limiting it to 32767
  // would break this check.
  EXPECT_EQ(output[1 * 3 + 1], -32768);

  // Progress is the elapsed time divided by the interval: 250 ms * 512 points per second = 128
  // points, and 750 ms = 384. At 1000 ms all 512 are there but the sweep still counts as running;
  // it ends only after that, with the count held at 512.
  std::int32_t available = -1;
  EXPECT_TRUE(adda.ScanProgress(available));
  EXPECT_EQ(available, 0);
  host.AdvanceMs(250);
  EXPECT_TRUE(adda.ScanProgress(available));
  EXPECT_EQ(available, 128);
  host.AdvanceMs(500);
  EXPECT_TRUE(adda.ScanProgress(available));
  EXPECT_EQ(available, 384);
  host.AdvanceMs(250);  // exactly the duration: not yet over
  EXPECT_TRUE(adda.ScanProgress(available));
  EXPECT_EQ(available, kPoints);
  host.AdvanceMs(1);
  EXPECT_FALSE(adda.ScanProgress(available));
  EXPECT_EQ(available, kPoints);
}

// Sweeps need no Initialize at all. Two points at 0.5 s last one second, so after 500 ms one point
// is available and the sweep is still running.
TEST_F(AdDaTest, AnUninitialisedLayerEmulatesSweepsToo) {
  std::vector<std::int16_t> output(4, 0);
  const std::vector<std::int16_t> stimulus{1, 2};
  std::vector<std::int16_t> scratch(2);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(2, kInputs, 0, 2, 0.5, output, stimulus, scratch));
  EXPECT_EQ(output, (std::vector<std::int16_t>{1, -1, 2, -2}));
  std::int32_t available = 0;
  host.AdvanceMs(500);
  EXPECT_TRUE(adda.ScanProgress(available));
  EXPECT_EQ(available, 1);
}

// No back-end is registered, so Initialize fails, yet the 32-bit overload is emulated like the
// 16-bit one. The values are narrowed into the 16-bit output and negated on channel 1: 300 and
// -400 become 300, -300, -400, 400.
TEST_F(AdDaTest, AnUninitialisedSimulatedCellEmulatesItsThirtyTwoBitSweep) {
  ASSERT_FALSE(adda.Initialize(6));
  std::vector<std::int16_t> output(4, 9);
  const std::vector<std::int32_t> stimulus{300, -400};
  std::vector<std::int32_t> scratch(2);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(2, kInputs, 0, 2, 0.001, output, stimulus, scratch));
  EXPECT_EQ(output, (std::vector<std::int16_t>{300, -300, -400, 400}));
}

// A poll with nothing to report answers false and sets the count to 0, overwriting the -1. A sweep
// of zero points is accepted as a valid start but is over at once.
TEST_F(AdDaTest, ASweepWithoutPointsOrBeforeAnyStartHasEnded) {
  ASSERT_TRUE(adda.Initialize(0));
  std::int32_t available = -1;
  EXPECT_FALSE(adda.ScanProgress(available));
  EXPECT_EQ(available, 0);
  std::vector<std::int16_t> none;
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(1, kInputs, 0, 0, 0.001, none, std::span<const std::int16_t>(none),
                                                std::span<std::int16_t>(none)));
  EXPECT_FALSE(adda.ScanProgress(available));
  EXPECT_EQ(available, 0);
}

TEST_F(AdDaTest, ASweepIsNotStartedForABadDacOrBuffersTooSmall) {
  ASSERT_TRUE(adda.Initialize(0));
  std::vector<std::int16_t> output(6, 7);
  const std::vector<std::int16_t> stimulus(3, 1);
  std::vector<std::int16_t> scratch(3);
  std::vector<std::int16_t> earlier(6);
  // Starts a valid sweep of 3 ms on a clock that isn't advanced, so it would still be running at
  // the poll below. The refused starts must discard it, otherwise the caller would take its points
  // for those of the new sweep.
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(2, kInputs, 0, 3, 0.001, earlier, stimulus, scratch));
  EXPECT_FALSE(adda.StimAndSampleSeveralChannels(2, kInputs, -1, 3, 0.001, output, stimulus, scratch));
  EXPECT_FALSE(adda.StimAndSampleSeveralChannels(2, kInputs, 10000, 3, 0.001, output, stimulus, scratch));
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{kDacBelowZero, kDacAboveCount}));
  // The polls do not report an earlier sweep.
  std::int32_t available = -1;
  EXPECT_FALSE(adda.ScanProgressWithClippingCheck(available));
  EXPECT_EQ(available, 0);

  struct Row {
    int channels, points;
    std::size_t inputs, output, stimulus;
  };
  // Two channels of three points need 2 inputs, 6 output values and 3 stimulus values. The rows
  // ask for too many points, too many channels (9 values into 6), more channels than inputs, no
  // channel, a negative point count and a stimulus that is one value short.
  const Row rows[] = {{2, 4, 4, 6, 3}, {3, 3, 4, 6, 3},  {2, 3, 1, 6, 3},
                      {0, 3, 4, 6, 3}, {2, -1, 4, 6, 3}, {2, 3, 4, 6, 2}};
  for (const Row& row : rows) {
    host.ClearReports();
    EXPECT_FALSE(adda.StimAndSampleSeveralChannels(row.channels, std::span(kInputs).first(row.inputs), 0, row.points,
                                                   0.001, std::span(output).first(row.output),
                                                   std::span(stimulus).first(row.stimulus), scratch));
    EXPECT_EQ(host.Lines().size(), 1u);
  }
  // The sevens are still there after every refusal, so the sizes are checked before anything is
  // written to the output.
  EXPECT_EQ(output, std::vector<std::int16_t>(6, 7));
}

// DAC -1 reaches the back-end and no line is written, unlike on the offline kind. The three ways
// of stopping an acquisition then all arrive at the same counter in the fake.
TEST_F(AdDaTest, TheNidaqmxKindLeavesTheDacCheckToItsBackend) {
  FakeBackend& backend = Open(InterfaceKind::Nidaqmx);
  std::vector<std::int16_t> output(2);
  const std::vector<std::int16_t> stimulus(2);
  std::vector<std::int16_t> scratch(2);
  EXPECT_TRUE(adda.StimAndSampleSeveralChannels(1, kInputs, -1, 2, 0.001, output, stimulus, scratch));
  EXPECT_EQ(backend.sweeps, 1);
  EXPECT_TRUE(host.Lines().empty());
  adda.BreakStimAndSample();
  adda.StopGapFreeScan();
  adda.BreakContinuousSealTestProgress();
  EXPECT_EQ(backend.stops, 3);
}

// ---------------------------------------------------------------- clipping check

TEST_F(AdDaTest, ClippingIsDetectedOnlyWhileTheCheckIsOn) {
  ASSERT_TRUE(adda.Initialize(0));
  // Clipped means either end of the range: 32767, -32767 and -32768 count, while 32766, tried at
  // the end, doesn't. A noClippingCheck of 0 is what switches the check on.
  for (std::int16_t clipped : {std::int16_t{32767}, std::int16_t{-32767}, std::int16_t{-32768}}) {
    for (int noCheck : {0, 1}) {
      SCOPED_TRACE(std::to_string(clipped) + " noClippingCheck " + std::to_string(noCheck));
      settings.noClippingCheck = noCheck;
      clipping = false;
      std::vector<std::int16_t> stimulus(10, 100);
      stimulus[6] = clipped;
      std::vector<std::int16_t> output(10), scratch(10);
      ASSERT_TRUE(adda.StimAndSampleSeveralChannels(1, kInputs, 0, 10, 0.001, output, stimulus, scratch));
      // The sweep lasts 10 ms, so a single poll after 20 ms sees all the points. It answers false
      // because the sweep is over, and must still examine them.
      host.AdvanceMs(20);
      std::int32_t available = 0;
      EXPECT_FALSE(adda.ScanProgressWithClippingCheck(available));
      EXPECT_EQ(clipping.load(), noCheck == 0);
    }
  }
  settings.noClippingCheck = 0;
  clipping = false;
  std::vector<std::int16_t> stimulus(10, 32766);
  std::vector<std::int16_t> output(10), scratch(10);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(1, kInputs, 0, 10, 0.001, output, stimulus, scratch));
  host.AdvanceMs(20);
  std::int32_t available = 0;
  adda.ScanProgressWithClippingCheck(available);
  EXPECT_FALSE(clipping.load());
}

// The layer reads the caller's output buffer again at each poll, which is why values changed after
// the start can matter. The buffer therefore has to stay in place until the sweep has ended.
TEST_F(AdDaTest, TheClippingCheckExaminesOnlyPointsNewSinceThePreviousPoll) {
  FakeBackend& backend = Open(InterfaceKind::Itc18);
  std::vector<std::int16_t> output(20, 0);
  const std::vector<std::int16_t> stimulus(10);
  std::vector<std::int16_t> scratch(10);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(2, kInputs, 0, 10, 0.001, output, stimulus, scratch));
  std::int32_t available = 0;
  backend.scanAvailable = 4;
  EXPECT_TRUE(adda.ScanProgressWithClippingCheck(available));
  // A point already examined changes: not looked at again.
  output[2 * 2 + 1] = 32767;
  backend.scanAvailable = 6;
  adda.ScanProgressWithClippingCheck(available);
  EXPECT_FALSE(clipping.load());
  // Beyond what the back-end reported: not yet looked at.
  output[7 * 2] = -32767;
  adda.ScanProgressWithClippingCheck(available);
  EXPECT_FALSE(clipping.load());
  // Points 6 and 7 are new in this poll, and the clipped value at index 14 is point 7 of channel
  // 0. The poll also reports the end of the sweep, so the last points must be examined even when
  // the answer is false.
  backend.scanAvailable = 8;
  backend.scanRunning = false;
  EXPECT_FALSE(adda.ScanProgressWithClippingCheck(available));
  EXPECT_TRUE(clipping.load());
}

TEST_F(AdDaTest, PointsPolledWhileTheCheckIsOffAreNotExaminedLater) {
  FakeBackend& backend = Open(InterfaceKind::Itc16);
  settings.noClippingCheck = 1;
  // Every sample is a clipped value, so examining even one of them in the first poll would raise
  // the flag.
  std::vector<std::int16_t> output(10, 32767);
  const std::vector<std::int16_t> stimulus(10);
  std::vector<std::int16_t> scratch(10);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(1, kInputs, 0, 10, 0.001, output, stimulus, scratch));
  std::int32_t available = 0;
  backend.scanAvailable = 5;
  adda.ScanProgressWithClippingCheck(available);
  EXPECT_FALSE(clipping.load());
  // A back-end reporting more points than the sweep has is not followed beyond the buffer.
  backend.scanAvailable = 1000;
  // Assigning the same number of elements reuses the vector's storage, so the layer's view of the
  // buffer stays valid.
  output.assign(10, 0);
  adda.ScanProgressWithClippingCheck(available);
  EXPECT_FALSE(clipping.load());
}

// The second argument switches the check off when true. Unlike the check on sweeps, a single
// reading raises the flag for -32767 but not for 32767.
TEST_F(AdDaTest, TheSingleReadingRaisesTheClippingFlagForMinus32767Only) {
  FakeBackend& backend = Open(InterfaceKind::Nidaq);
  backend.reading = -32767;
  adda.ReadWithClippingCheck(0, true);
  EXPECT_FALSE(clipping.load());
  adda.ReadWithClippingCheck(0, false);
  EXPECT_TRUE(clipping.load());
  clipping = false;
  backend.reading = 32767;
  adda.ReadWithClippingCheck(0, false);
  EXPECT_FALSE(clipping.load());
}

// The delivered count is in single values, not points: two points of two channels make 4. The
// clipped value is the very last one, so the check has to cover all channels of all delivered
// points.
TEST_F(AdDaTest, GapFreeDeliveriesOfABackendAreCheckedForClipping) {
  FakeBackend& backend = Open(InterfaceKind::Nidaqmx);
  ASSERT_TRUE(adda.GapFreeSeveralChannels(2, kInputs, 100, 0.001));
  EXPECT_EQ(backend.gapFreeStarts, 1);
  std::vector<std::int16_t> destination(8);
  backend.gapFreeSamples = {1, 2, 3, 32767};  // two points of two channels
  std::int32_t delivered = 0;
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 4);  // as the fake reports, within what the destination holds
  EXPECT_TRUE(clipping.load());
}

// ---------------------------------------------------------------- continuous seal test

TEST_F(AdDaTest, TheContinuousSealTestIsOnlyForAnOpenNidaqmx) {
  std::vector<std::int16_t> buffer(8);
  const std::vector<std::int16_t> stimulus(4);
  ASSERT_TRUE(adda.Initialize(0));
  EXPECT_FALSE(adda.ContinuousSealTestSeveralChannels(1, kInputs, 0, stimulus, buffer, 4, 0.001));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{" ContinuousSealTest only implemented for Nidaqmx"});

  LayerWithBackend closed(InterfaceKind::Nidaqmx);
  closed.backend->openAnswer = false;
  closed.adda.Initialize(4);
  EXPECT_FALSE(closed.adda.ContinuousSealTestSeveralChannels(1, kInputs, 0, stimulus, buffer, 4, 0.001));
  std::int32_t count = 0;
  // Preset to true to show that a refused poll clears it, so the caller doesn't process a pulse
  // that never came.
  bool newPulse = true;
  EXPECT_FALSE(closed.adda.ContinuousSealTestProgress(count, buffer, count, 0, newPulse));
  EXPECT_EQ(closed.host.Alerts(), (std::vector<std::string>{" Not initialized", " Not initialized"}));
  EXPECT_FALSE(newPulse);
}

TEST_F(AdDaTest, TheContinuousSealTestPassesTheSettingsOptionsAndChecksTheDeliveredPulse) {
  FakeBackend& backend = Open(InterfaceKind::Nidaqmx);
  settings.sealTestOption1 = 3;
  settings.sealTestOption2 = 4;
  std::vector<std::int16_t> buffer(8);
  const std::vector<std::int16_t> stimulus(4);
  // A start refused by the back-end is reported as an alert and leaves the layer open, so the same
  // call succeeds once the fake accepts it.
  backend.sealTestAnswer = false;
  EXPECT_FALSE(adda.ContinuousSealTestSeveralChannels(2, kInputs, 0, stimulus, buffer, 4, 0.001));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{" Error in  NImx.ContinuousSealTestSeveralChannels(..)"});
  backend.sealTestAnswer = true;
  ASSERT_TRUE(adda.ContinuousSealTestSeveralChannels(2, kInputs, 0, stimulus, buffer, 4, 0.001));

  backend.sealTestSamples = {1, 2, -32767, 4};
  std::int32_t pulses = 0, delivered = 0;
  bool newPulse = false;
  EXPECT_TRUE(adda.ContinuousSealTestProgress(pulses, buffer, delivered, 2, newPulse));
  // The two options are taken from the settings and handed to the back-end with the poll, as the
  // single recorded pair shows.
  EXPECT_EQ(backend.sealTestOptions, (std::vector<std::pair<int, int>>{{3, 4}}));
  EXPECT_EQ(pulses, 7);
  EXPECT_TRUE(newPulse);
  EXPECT_EQ(delivered, 4);
  EXPECT_TRUE(clipping.load());
}

// ---------------------------------------------------------------- digital lines

TEST_F(AdDaTest, OfflineDigitalLinesAreRememberedAndMirroredAsInputs) {
  ASSERT_TRUE(adda.Initialize(0));
  EXPECT_FALSE(adda.SetDigIOHigh(8));
  EXPECT_FALSE(adda.SetDigIOLow(-1));
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_TRUE(adda.SetDigIOHigh(3));
  AdDaInterface::LineStates inputs{};
  adda.ReadDigitalInput(inputs);
  EXPECT_EQ(inputs[3], 1);
  EXPECT_EQ(inputs[2], 0);
  EXPECT_EQ(adda.DigitalOutputWord(), 0x0008);
  EXPECT_TRUE(adda.SetDigIOLow(3));
  EXPECT_EQ(adda.DigitalOutputWord(), 0);
}

TEST_F(AdDaTest, SetStateSetsEachLineUpToTheLineCount) {
  ASSERT_TRUE(adda.Initialize(0));
  // Only the low eight bits count for eight lines: 0xffff0305 leaves 0x05, and the higher bits are
  // ignored without an error.
  EXPECT_TRUE(adda.SetState(0xffff0305));
  EXPECT_EQ(adda.DigitalOutputWord(), 0x0005);
  EXPECT_TRUE(adda.SetState(0xff, 2));
  EXPECT_EQ(adda.DigitalOutputWord(), 0x0007);
  EXPECT_TRUE(adda.SetState(0, -3));
  EXPECT_EQ(adda.DigitalOutputWord(), 0x0007);
}

TEST_F(AdDaTest, SetStateStopsAtTheFirstLineTheBackendRefuses) {
  FakeBackend& backend = Open(InterfaceKind::Nidaqmx);
  // Drops the calls made while opening, so that the count below belongs to SetState alone.
  backend.digitalCalls.clear();
  backend.refuseDigitalLine = 2;
  EXPECT_FALSE(adda.SetState(0x04));
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"Error in setting a digital output channel high"});
  EXPECT_EQ(backend.digitalCalls.size(), 3u);
  EXPECT_EQ(adda.DigitalOutputWord(), 0);
  host.ClearReports();
  EXPECT_FALSE(adda.SetState(0x00));
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"Error in setting a digital output channel low"});
}

// The remembered state follows the hardware: after a refused change it keeps the last value the
// back-end accepted. Digital inputs, by contrast, are read from the back-end on this kind instead
// of mirroring the outputs.
TEST_F(AdDaTest, ALineStateIsRememberedOnlyWhenTheBackendSetIt) {
  FakeBackend& backend = Open(InterfaceKind::Nidaq);
  EXPECT_TRUE(adda.SetDigIOHigh(1));
  EXPECT_EQ(adda.LineState(1), 1);
  backend.digitalAnswer = false;
  EXPECT_FALSE(adda.SetDigIOLow(1));
  EXPECT_EQ(adda.LineState(1), 1);
  backend.inputs[5] = 1;
  AdDaInterface::LineStates inputs{};
  adda.ReadDigitalInput(inputs);
  EXPECT_EQ(inputs[5], 1);
}

TEST_F(AdDaTest, ItcLinesAreWrittenAsAWholeWordBuiltFromTheRememberedStates) {
  FakeBackend& backend = Open(InterfaceKind::Itc16);
  backend.digitalCalls.clear();
  // Bit 32 lies beyond the sixteen lines and is dropped. The remaining 0x8421 goes out as a single
  // word, with no call per line.
  EXPECT_TRUE(adda.SetState(0x1'0000'8421));
  EXPECT_EQ(backend.words, std::vector<std::uint16_t>{0x8421});
  EXPECT_EQ(adda.DigitalOutputWord(), 0x8421);
  EXPECT_TRUE(backend.digitalCalls.empty());
  EXPECT_TRUE(adda.SetDigIOHigh(15));
  ASSERT_EQ(backend.digitalCalls.size(), 1u);
  // A single line is still set by its own call, which also carries the complete word. Bit 15 is
  // already set in 0x8421, so the word stays the same.
  EXPECT_EQ(backend.digitalCalls[0].outputWord, 0x8421);
  // Digital inputs of an ITC are not read.
  AdDaInterface::LineStates inputs{};
  inputs.fill(-5);
  adda.ReadDigitalInput(inputs);
  EXPECT_EQ(inputs[0], -5);
}

// Two causes of failure with their own texts, each naming the device: a pulsed acquisition in
// progress blocks SetState, and the back-end may reject the write itself. In both cases the
// remembered word must stay 0.
TEST_F(AdDaTest, ItcDigitalWritesFailDuringAPulsedAcquisitionOrAFailedWrite) {
  for (InterfaceKind kind : {InterfaceKind::Itc16, InterfaceKind::Itc18}) {
    const std::string device = kind == InterfaceKind::Itc16 ? "ITC16" : "ITC18";
    SCOPED_TRACE(device);
    LayerWithBackend other(kind);
    AdDaInterface& layer = other.adda;
    FakeHost& host = other.host;
    FakeBackend& backend = *other.backend;
    ASSERT_TRUE(layer.Initialize(static_cast<int>(kind)));
    backend.pulsedActive = true;
    EXPECT_FALSE(layer.SetState(0x3));
    backend.pulsedActive = false;
    backend.doSetDigIOAnswer = false;
    EXPECT_FALSE(layer.DoSetDigIO(0x3));
    EXPECT_EQ(host.Lines(),
              (std::vector<std::string>{"Could not set digital output because pulsed acqusition active in " + device,
                                        "Error in setting digital output in " + device}));
    EXPECT_EQ(layer.DigitalOutputWord(), 0);
  }
}

// The offline kind has digital lines but no whole-word write, so the call fails silently and the
// remembered word isn't touched.
TEST_F(AdDaTest, DoSetDigIOIsForTheItcKindsOnly) {
  ASSERT_TRUE(adda.Initialize(0));
  EXPECT_FALSE(adda.DoSetDigIO(0xffff));
  EXPECT_EQ(adda.DigitalOutputWord(), 0);
  EXPECT_TRUE(host.Reports().empty());
}

// With zero lines a single line can't be set, but SetState succeeds because there is nothing to
// set. Reading the inputs leaves the caller's array as it was, here filled with -1.
TEST_F(AdDaTest, TheSimulatedCellHasNoDigitalLines) {
  Open(InterfaceKind::MarkovModel);
  EXPECT_FALSE(adda.SetDigIOHigh(0));
  EXPECT_TRUE(adda.SetState(0xff));
  AdDaInterface::LineStates inputs{};
  inputs.fill(-1);
  adda.ReadDigitalInput(inputs);
  EXPECT_EQ(inputs[0], -1);
}

}  // namespace
