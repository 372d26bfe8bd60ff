/*
 * Drives the ITC-16 and ITC-18 back-ends through the acquisition layer on a simulated device, from
 * opening to sweeps, single transfers and gap-free recording. The simulated inputs make order
 * visible: ADC 1 returns DAC 0, ADC 2 the digital port and ADC 3 a frame counter. With a clock
 * step of 0.0 device time moves only through advance, so a test knows how many samples exist at
 * each poll. One sample stays in the FIFO while a run goes on, and a sweep also drops its first
 * five frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SimItc.h"
#include "acq/InterfaceStartup.h"
#include "hw/itc/ItcDeviceModel.h"
#include "settings/SettingsRecord.h"

namespace {

// Most tests loop over both kinds and build a new rig in each pass, so no device state passes from
// one model to the other.
const InterfaceKind kBothKinds[] = {InterfaceKind::Itc16, InterfaceKind::Itc18};

std::string Trace(InterfaceKind kind) { return kind == InterfaceKind::Itc16 ? "ITC-16" : "ITC-18"; }

// ---------------------------------------------------------------- instruction words and ticks

TEST(ItcDeviceModel, TickCountsAndTheirLimits) {
  struct Case {
    const ItcDeviceModel& model;
    double intervalS;
    int channels;
    int ticks;
    const char* alert;
  };
  const ItcDeviceModel& itc16 = ItcDeviceModel::Itc16();
  const ItcDeviceModel& itc18 = ItcDeviceModel::Itc18();
  // The interval is divided by the channels first: 10 µs over 2 gives t = 5 µs. The ITC-16 then
  // takes one tick per microsecond, while the ITC-18 truncates (t + 0.4) / 1.25, so t = 100 gives
  // 80.32 and thus 80.
  const Case cases[] = {
      {itc16, 10e-6, 2, 5, nullptr},                // t = 5 µs, the ITC-16's shortest
      {itc16, 8e-6, 2, 0, "sample time to small"},  // t = 4
      {itc18, 8e-6, 2, 3, nullptr},                 // t = 4: (4 + 0.4) / 1.25
      {itc18, 0.1e-3, 1, 80, nullptr},              // t = 100 µs
      {itc18, 6e-6, 2, 0, "sample time to small"},  // t = 3
      {itc16, 0.065535, 1, 65535, nullptr},         // the longest
      {itc16, 0.065536, 1, 0, "sample time to large"},
      {itc18, 0.2, 2, 0, "sample time to large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model.Name() + " " + std::to_string(c.intervalS) + " s, " + std::to_string(c.channels));
    const ItcDeviceModel::Ticks ticks = c.model.TicksFor(c.intervalS, c.channels);
    // With an alert the tick count has no meaning, so the 0 in those rows is not compared.
    if (c.alert != nullptr) {
      ASSERT_NE(ticks.alert, nullptr);
      EXPECT_STREQ(ticks.alert, c.alert);
    } else {
      EXPECT_EQ(ticks.alert, nullptr);
      EXPECT_EQ(ticks.ticks, c.ticks);
    }
  }
}

TEST(ItcDeviceModel, InstructionWords) {
  const ItcDeviceModel& itc16 = ItcDeviceModel::Itc16();
  const ItcDeviceModel& itc18 = ItcDeviceModel::Itc18();
  const std::vector<std::int16_t> inputs{0, 2};
  // The list is rotated by one: for inputs 0 and 2 the first word selects input 2 and the last one
  // input 0. The ITC-16 codes an input as 7 minus its number, giving 5 and then 7. The DAC goes
  // into the first word; 0x40 marks an ITC-16 word that drives no DAC.
  EXPECT_EQ(itc16.AcquisitionList(inputs, 1), (std::vector<std::int32_t>{5 | 0x10, 7 | 0x40}));
  // On the ITC-18 an input is its number times 0x80 and DAC 1 is 0x800. 0x3800 selects no DAC, and
  // 0xC000 ends the list, so it stands in the last word only.
  EXPECT_EQ(itc18.AcquisitionList(inputs, 1), (std::vector<std::int32_t>{2 * 0x80 | 0x800, 0x3800 | 0xC000}));
  // Gap-free: no DAC anywhere; one word keeps the ITC-18's DAC select next to the end marker.
  EXPECT_EQ(itc16.AcquisitionList(inputs, ItcDeviceModel::kNoDac), (std::vector<std::int32_t>{5 | 0x40, 7 | 0x40}));
  EXPECT_EQ(itc18.AcquisitionList(std::vector<std::int16_t>{3}, 2),
            (std::vector<std::int32_t>{3 * 0x80 | 0x1000 | 0xC000}));
  // Out of range: ITC-16 input 7 / DAC 24, ITC-18 input 0 / DAC 0.
  EXPECT_EQ(itc16.AdcSelect(9), 7);
  // Codes outside the range fall back to channel 0: the ITC-16 counts DACs downwards in steps of
  // 8, so 24 is DAC 0, 16 DAC 1 and 8 DAC 2.
  EXPECT_EQ(itc16.DacSelect(4), 24);
  EXPECT_EQ(itc18.AdcSelect(8), 0);
  EXPECT_EQ(itc18.DacSelect(-1), 0);
  EXPECT_EQ(itc16.DigitalOutputInstruction(), 7 | 0x40);
  EXPECT_EQ(itc18.DigitalOutputInstruction(), 0xE800);
  EXPECT_EQ(itc16.SingleReading(3), 4 | 0x40);
  // 0xF800 is no DAC (0x3800) together with the end marker (0xC000), since a single reading is a
  // list of one word.
  EXPECT_EQ(itc18.SingleReading(3), 0x180 | 0xF800);
  EXPECT_EQ(itc16.SingleDacWrite(2), 8 | 7);
  EXPECT_EQ(itc18.SingleDacWrite(2), 0x1000 | 0xC000);
}

// ---------------------------------------------------------------- opening

TEST(ItcBackend, OpensThroughTheLayerWithEveryLineLowAndReadsWithoutError) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind);
    rig.sim.digitalOutput();
    SettingsRecord settings;
    EXPECT_TRUE(InitializeInterfaceAtStartup(rig.adda, rig.host, static_cast<int>(kind), true, settings));
    EXPECT_TRUE(rig.host.Reports().empty());
    EXPECT_EQ(rig.adda.DigitalLineCount(), 16);
    EXPECT_EQ(rig.sim.digitalOutput(), 0);
    std::string name;
    EXPECT_TRUE(rig.adda.GetDeviceName(name));
    EXPECT_EQ(name, kind == InterfaceKind::Itc16 ? "Itc16" : "Itc18");
    // 0.005 ms is the 5 µs that is the shortest time per channel on the ITC-16; both kinds report
    // it.
    EXPECT_DOUBLE_EQ(rig.adda.GetMinimumSampleIntervalInMilliseconds(), 0.005);
    EXPECT_EQ(rig.adda.GetDACRange(), 32768);
    EXPECT_EQ(rig.adda.NDac(), 4);
  }
}

TEST(ItcBackend, AFailedOpeningShowsThePartsBoxAndLeavesTheLayerOffline) {
  struct Case {
    const char* failing;  // device function that fails, or null for an occupied device
    FakeHost::ReportKind kind;
    std::string caption;  // of the number box, or the alert text
  };
  for (InterfaceKind kind : kBothKinds) {
    const std::string device = kind == InterfaceKind::Itc16 ? "ITC16" : "ITC18";
    const Case cases[] = {
        {"Open", FakeHost::ReportKind::NumberBox, "Error opening the " + device + ": Device failure"},
        {"Initialize", FakeHost::ReportKind::NumberBox, "Error initializing the " + device + ": Device failure"},
        {nullptr, FakeHost::ReportKind::Alert, device + " is occupied"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(Trace(kind) + " " + c.caption);
      ItcLayerRig rig(kind);
      // failNext is used up by the one call it hits, while the occupied state lasts until it is
      // cleared; that is why only the latter is undone before the device is opened again.
      if (c.failing != nullptr)
        rig.sim.failNext(c.failing, 77);
      else
        rig.sim.setOccupied(1);
      EXPECT_FALSE(rig.Initialize());
      ASSERT_EQ(rig.host.Reports().size(), 1u);
      const FakeHost::Report report = rig.host.Reports()[0];
      EXPECT_EQ(report.kind, c.kind);
      EXPECT_EQ(c.kind == FakeHost::ReportKind::NumberBox ? report.caption : report.text, c.caption);
      if (c.kind == FakeHost::ReportKind::NumberBox) {
        // The number is the code given to failNext; the words in the caption come from the
        // device's error text.
        EXPECT_EQ(report.text, "77");
      }
      EXPECT_FALSE(rig.adda.IsInitialized());
      EXPECT_TRUE(rig.adda.ErrorOccured());
      // The layer is offline by now, yet the reason for the failed start must still be available
      // for the kind that was asked for.
      EXPECT_NE(InterfaceStartProblem(rig.adda, kind), "");
      // Offline: the emulation answers.
      EXPECT_GE(rig.adda.read(0), 0);
      // Once the fault has gone, the menu's re-initialisation opens the device.
      rig.sim.setOccupied(0);
      // Emptied so that the check below covers only the second opening, which must succeed without
      // a report.
      rig.host.ClearReports();
      EXPECT_TRUE(rig.Backend().ReinitializeItc());
      EXPECT_TRUE(rig.host.Reports().empty());
      EXPECT_TRUE(rig.Backend().Initialized());
    }
  }
}

TEST(ItcBackend, ALibraryLackingAFunctionIsNamedAndGivenBack) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    FakeHost host;
    // The C library loads but exports no ITC function, so the opening fails at the lookup of Open
    // and not at loading.
    host.WriteProfileString(kVendorLibrarySection, kind == InterfaceKind::Itc16 ? "Itc16Library" : "Itc18Library",
                            "libc.so.6");
    std::atomic<bool> clipping{false};
    AdDaInterface adda(host, clipping);
    kind == InterfaceKind::Itc16 ? AdDaItc16::Register(adda, host) : AdDaItc18::Register(adda, host);
    EXPECT_FALSE(adda.Initialize(static_cast<int>(kind)));
    const std::vector<std::string> alerts = host.Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    const std::string prefix = kind == InterfaceKind::Itc16 ? "ITC16_" : "ITC18_";
    EXPECT_EQ(alerts[0].rfind("Error in getting address of " + prefix + "Open; error: ", 0), 0u) << alerts[0];
    // Both back-ends share this base class, so one cast serves either kind.
    EXPECT_FALSE(static_cast<VendorLibraryBackend*>(adda.Backend(kind))->LibraryLoaded());
    EXPECT_NE(InterfaceStartProblem(adda, kind).find("lacks a function"), std::string::npos);
  }
}

// ---------------------------------------------------------------- pulsed sweeps

// Polls until the sweep ends, moving the device's clock by stepUs between polls; the counts of every poll.
std::vector<std::int32_t> PollToEnd(ItcLayerRig& rig, double stepUs, int maximumPolls = 100000) {
  std::vector<std::int32_t> counts;
  std::int32_t available = -1;
  bool running = true;
  // The poll limit ends the loop even if a sweep never does; the last count then falls short and
  // the caller's check fails.
  for (int poll = 0; running && poll < maximumPolls; ++poll) {
    running = rig.adda.ScanProgress(available);
    // Stored after the poll that ends the sweep too, so back() is the final count.
    counts.push_back(available);
    rig.sim.advance(stepUs);
  }
  return counts;
}

std::vector<std::int16_t> Channel(const std::vector<std::int16_t>& output, int channels, int channel) {
  std::vector<std::int16_t> samples;
  // Frames are interleaved: with 4 channels, channel 1 lies at 1, 5, 9 and so on.
  for (std::size_t i = static_cast<std::size_t>(channel); i < output.size(); i += static_cast<std::size_t>(channels))
    samples.push_back(output[i]);
  return samples;
}

// The output FIFO is smaller than the sweep, so the template reaches the device through the top-ups; ADC 1
// records DAC 0 itself.
TEST(ItcBackend, ASweepOfNPointsDeliversExactlyNAndTheOutputHoldsItsLastValue) {
  for (InterfaceKind kind : kBothKinds) {
    for (int channels : {1, 2, 4}) {
      SCOPED_TRACE(Trace(kind) + ", " + std::to_string(channels) + " channels");
      ItcLayerRig rig(kind, 0.0);
      // 1024 places for input and 64 for output, against a template of 300 points, so the sweep
      // cannot be loaded in one go.
      rig.sim.setFifoDepths(1024, 64);
      ASSERT_TRUE(rig.Initialize());
      constexpr int kPoints = 300;
      std::vector<std::int16_t> stimulus(kPoints);
      // The ramp runs from -900 to 1193 without repeating a value, so a lost, doubled or shifted
      // point shows up in the comparison.
      for (int i = 0; i < kPoints; ++i) stimulus[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(7 * i - 900);
      std::vector<std::int16_t> inputs{1, 3, 1, 0};
      const std::vector<std::int16_t> sentinel(static_cast<std::size_t>((kPoints + 3) * channels), 0x5555);
      std::vector<std::int16_t> output = sentinel;
      std::vector<std::int16_t> scratch(kPoints);
      // The interval grows with the channels, so each word takes 20 µs in all three cases. A poll
      // step of 100 µs then uses up 5 words, far fewer than the 64 the output FIFO holds.
      ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(channels, std::span(inputs).first(channels), 0, kPoints,
                                                        20e-6 * channels, output, stimulus, scratch));
      const std::vector<std::int32_t> counts = PollToEnd(rig, 100.0);
      ASSERT_FALSE(counts.empty());
      EXPECT_EQ(counts.back(), kPoints);
      // Counts may stand still between polls but must not go back, since a caller treats the
      // points below the count as final.
      for (std::size_t i = 1; i < counts.size(); ++i) ASSERT_LE(counts[i - 1], counts[i]);
      EXPECT_FALSE(rig.adda.ErrorOccured());
      output.resize(static_cast<std::size_t>(kPoints * channels));
      EXPECT_EQ(Channel(output, channels, 0), stimulus) << "ADC 1: the first frames dropped, the rest in order";
      if (channels > 1) {
        // ADC 3 counts the frames of the run from 1: the first point is the first frame sampled.
        const std::vector<std::int16_t> frames = Channel(output, channels, 1);
        // The expected value is i + 1 because the counter starts at 1; a frame kept or dropped in
        // excess would shift the whole column.
        for (int i = 0; i < kPoints; ++i) ASSERT_EQ(frames[static_cast<std::size_t>(i)], i + 1) << i;
      }
      EXPECT_EQ(rig.sim.underruns(), 0);
      // The output must stay at the last template value, 1193, and not return to zero or to an
      // earlier point.
      EXPECT_EQ(rig.sim.dacOutput(0), stimulus.back());
      EXPECT_EQ(rig.sim.running(), 0) << "the completing poll stops the device";
      std::int32_t after = -1;
      // A further poll after the end must again report that nothing runs.
      EXPECT_FALSE(rig.adda.ScanProgress(after));
    }
  }
}

TEST(ItcBackend, ThePointsBehindTheSweepAreLeftAlone) {
  ItcLayerRig rig(InterfaceKind::Itc18, 0.0);
  ASSERT_TRUE(rig.Initialize());
  const std::vector<std::int16_t> stimulus(50, 1000), inputs{1, 1};
  // 50 points on 2 channels fill 100 of the 120 values; the filler shows whether anything was
  // written to the last 20.
  std::vector<std::int16_t> output(120, 0x5555), scratch(50);
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(2, inputs, 0, 50, 0.1e-3, output, stimulus, scratch));
  PollToEnd(rig, 1000.0);
  EXPECT_EQ(std::vector<std::int16_t>(output.begin() + 100, output.end()), std::vector<std::int16_t>(20, 0x5555));
}

// DAC 0 steps from 0 to 5 V at point 100; ADC 0 sees it through 10 MOhm charging 100 pF (1 ms). With two
// inputs the instruction of ADC 0 comes half a sample interval after the step.
TEST(ItcBackend, TheLoopbackCellsStepResponseIsRecorded) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind, 0.0);
    ASSERT_TRUE(rig.Initialize());
    constexpr int kPoints = 600, kStep = 100;
    constexpr std::int16_t kLevel = 16000;
    std::vector<std::int16_t> stimulus(kPoints, 0);
    // Points 0 to 99 stay at zero, which also gives a baseline that must be flat.
    std::fill(stimulus.begin() + kStep, stimulus.end(), kLevel);
    const std::vector<std::int16_t> inputs{0, 1};
    std::vector<std::int16_t> output(kPoints * 2), scratch(kPoints);
    ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(2, inputs, 0, kPoints, 0.1e-3, output, stimulus, scratch));
    const std::vector<std::int32_t> counts = PollToEnd(rig, 1000.0);
    ASSERT_EQ(counts.back(), kPoints);
    const std::vector<std::int16_t> cell = Channel(output, 2, 0);
    // ADC 1 sees the DAC without the cell, so it must match the template exactly; this ties the
    // time axis of the curve to the step.
    EXPECT_EQ(Channel(output, 2, 1), stimulus);
    for (int i = 0; i < kPoints; ++i) {
      // With a time constant of 1 ms and points 0.1 ms apart the exponent grows by 0.1 per point,
      // the 0.5 being the half interval. Point 100 is expected at 16000 * (1 - exp(-0.05)), about
      // 780, and point 110 at about 10401.
      const double expected = i < kStep ? 0.0 : kLevel * (1.0 - std::exp(-(i - kStep + 0.5) * 0.1));
      ASSERT_NEAR(cell[static_cast<std::size_t>(i)], expected, 1.0) << "point " << i;
    }
  }
}

TEST(ItcBackend, SweepsRefuseTooManyChannelsAndIntervalsOutOfRange) {
  struct Case {
    InterfaceKind kind;
    int channels;
    double intervalS;
    const char* alert;
  };
  // 8 µs over 2 channels is 4 µs, too short for the ITC-16 alone. The limit above holds for the
  // microseconds and not the ticks: 0.07 s would be 56000 ticks on the ITC-18 and is still
  // refused.
  const Case cases[] = {
      {InterfaceKind::Itc16, 5, 1e-3, "ERROR in ITC16: cannot stim/sample more than 4 channels"},
      {InterfaceKind::Itc18, 5, 1e-3, "ERROR in ITC18: cannot stim/sample more than 4 channels"},
      {InterfaceKind::Itc16, 2, 8e-6, "sample time to small"},
      {InterfaceKind::Itc18, 1, 0.07, "sample time to large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert);
    ItcLayerRig rig(c.kind, 0.0);
    ASSERT_TRUE(rig.Initialize());
    const std::vector<std::int16_t> stimulus(10, 0), inputs(5, 0);
    std::vector<std::int16_t> output(50), scratch(10);
    EXPECT_FALSE(rig.adda.StimAndSampleSeveralChannels(c.channels, std::span(inputs).first(c.channels), 0, 10,
                                                       c.intervalS, output, stimulus, scratch));
    EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{c.alert});
    // A refused sweep must leave nothing half started, or later writes would be turned down as if
    // a sweep were active.
    EXPECT_FALSE(rig.Backend().PulsedAcquisitionActive());
    EXPECT_EQ(rig.sim.running(), 0);
  }
}

// The ITC-18 also alerts; both report the error once and end the sweep, the unread points cleared.
TEST(ItcBackend, AnInputFifoOverflowEndsTheSweepAndIsReportedOnce) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind, 0.0);
    // Set before the device is opened; at 0.1 ms per point, 64 places fill in 6.4 ms.
    rig.sim.setFifoDepths(64, 64);
    ASSERT_TRUE(rig.Initialize());
    const std::vector<std::int16_t> stimulus(500, 1234), inputs{1};
    std::vector<std::int16_t> output(500, 0x5555), scratch(500);
    ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 500, 0.1e-3, output, stimulus, scratch));
    std::int32_t available = -1;
    rig.sim.advance(2000.0);  // 20 samples
    ASSERT_TRUE(rig.adda.ScanProgress(available));
    EXPECT_EQ(available, 14);   // one sample stays, five frames dropped
    // This makes 1000 more samples for a FIFO of 64.
    rig.sim.advance(100000.0);  // far more than the FIFO holds
    EXPECT_FALSE(rig.adda.ScanProgress(available));
    // The points read before the overflow still count; nothing is added from the FIFO that ran
    // over.
    EXPECT_EQ(available, 14);
    EXPECT_TRUE(rig.adda.ErrorOccured());
    EXPECT_EQ(rig.Backend().LastErrorText(), "ERROR IN PULSED ACQUISITION: FIFO OVERFLOW");
    // The sweep stays ended on later polls. The error flag belongs to the poll that found the
    // overflow and is not raised again.
    EXPECT_FALSE(rig.adda.ScanProgress(available));
    EXPECT_FALSE(rig.adda.ErrorOccured()) << "reported once";
    const std::vector<std::string> expected =
        kind == InterfaceKind::Itc18 ? std::vector<std::string>{"ERROR IN PULSED ACQUISITION: FIFO OVERFLOW"}
                                     : std::vector<std::string>{};
    EXPECT_EQ(rig.host.Alerts(), expected);
    // The ITC-16 shows no alert: the message line is the only trace of the sweep's lost rest.
    ASSERT_FALSE(rig.host.Lines().empty());
    EXPECT_EQ(rig.host.Lines().back(),
              "ERROR IN PULSED ACQUISITION: FIFO OVERFLOW (sweep ended after 14 of 500 points)");
    EXPECT_EQ(std::vector<std::int16_t>(output.begin(), output.begin() + 14), std::vector<std::int16_t>(14, 1234));
    // The filler 0x5555 is gone: the remaining 486 points are set to zero, so old buffer contents
    // cannot pass for data.
    EXPECT_EQ(std::vector<std::int16_t>(output.begin() + 14, output.end()), std::vector<std::int16_t>(486, 0));
    // The caller still ends the sweep itself, and this must work on one that has already stopped
    // with an error.
    rig.adda.BreakStimAndSample();
    EXPECT_FALSE(rig.Backend().PulsedAcquisitionActive());
  }
}

// The pulsed series does not ask the layer for errors: a sweep that a failing device call ends must say so in the
// message window, or its zeroed rest is stored as if it had been recorded.
TEST(ItcBackend, ADeviceCallFailingDuringASweepIsReportedOnTheMessageLine) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind, 0.0);
    ASSERT_TRUE(rig.Initialize());
    const std::vector<std::int16_t> stimulus(500, 1234), inputs{1};
    std::vector<std::int16_t> output(500, 0x5555), scratch(500);
    ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 500, 0.1e-3, output, stimulus, scratch));
    std::int32_t available = -1;
    rig.sim.advance(2000.0);
    ASSERT_TRUE(rig.adda.ScanProgress(available));
    // Lines may already be there from the opening, so the test counts from here.
    const std::size_t linesBefore = rig.host.Lines().size();
    rig.sim.advance(2000.0);
    // Applies to the next ReadFIFO call, which is the one made by the poll below; 20 new samples
    // are waiting by then.
    rig.sim.failNext("ReadFIFO", 99);
    EXPECT_FALSE(rig.adda.ScanProgress(available));
    // The waiting samples were not read, so the count stays at 14, the 20 samples of the first
    // poll less 1 held back and 5 dropped.
    EXPECT_EQ(available, 14);
    const std::vector<std::string> lines = rig.host.Lines();
    ASSERT_EQ(lines.size(), linesBefore + 1);
    EXPECT_EQ(lines.back(), "ERROR IN PULSED ACQUISITION: Device failure (sweep ended after 14 of 500 points)");
    // A failed read must also stop the device, or it would go on sampling for a sweep that has
    // ended.
    EXPECT_EQ(rig.sim.running(), 0);
  }
}

TEST(ItcBackend, DigitalWordsAreRefusedDuringASweepAndWrittenOtherwise) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind);
    ASSERT_TRUE(rig.Initialize());
    EXPECT_TRUE(rig.adda.SetState(0xA5C3));
    EXPECT_EQ(rig.sim.digitalOutput(), 0xA5C3);
    // read returns a signed count, and 0xA5C3 has its top bit set, so the value is brought back to
    // 16 unsigned bits before it is compared.
    EXPECT_EQ(static_cast<std::uint16_t>(rig.adda.read(2)), 0xA5C3) << "the port read back on ADC 2";
    EXPECT_TRUE(rig.adda.SetDigIOLow(0));
    EXPECT_TRUE(rig.adda.SetDigIOHigh(2));
    // Single lines change the stored word: clearing bit 0 of 0xA5C3 gives 0xA5C2, and setting bit
    // 2 gives 0xA5C6.
    EXPECT_EQ(rig.sim.digitalOutput(), 0xA5C6);
    EXPECT_EQ(rig.adda.DigitalOutputWord(), 0xA5C6);

    const std::vector<std::int16_t> stimulus(100, 0), inputs{0};
    std::vector<std::int16_t> output(100), scratch(100);
    ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 100, 0.1e-3, output, stimulus, scratch));
    const std::string device = kind == InterfaceKind::Itc16 ? "ITC16" : "ITC18";
    EXPECT_FALSE(rig.adda.SetState(0x0001));
    EXPECT_FALSE(rig.adda.SetDigIOHigh(5));
    EXPECT_FALSE(rig.adda.write(0, 100)) << "nor DAC writes";
    // Both digital calls are refused but only one line is written, and the refused DAC write adds
    // none.
    EXPECT_EQ(rig.host.Lines(),
              std::vector<std::string>{"Could not set digital output because pulsed acqusition active in " + device});
    EXPECT_EQ(rig.sim.digitalOutput(), 0xA5C6);
    // The layer's copy must not take over a refused word, because later changes of single lines
    // start from it.
    EXPECT_EQ(rig.adda.DigitalOutputWord(), 0xA5C6);
    PollToEnd(rig, 1000.0);
    EXPECT_EQ(rig.sim.digitalOutput(), 0xA5C6) << "the sweep leaves the port alone";
    // Polling the sweep to its end is enough to lift the refusal; no break call is needed.
    EXPECT_TRUE(rig.adda.SetState(0));
    EXPECT_EQ(rig.sim.digitalOutput(), 0);
  }
}

TEST(ItcBackend, SingleReadingsAndWrites) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind);
    ASSERT_TRUE(rig.Initialize());
    EXPECT_TRUE(rig.adda.write(0, -12345));
    EXPECT_EQ(rig.sim.dacOutput(0), -12345);
    EXPECT_EQ(rig.adda.read(1), -12345);
    // 40000 does not fit in 16 bits; wrapped it would come out as -25536, a full swing to the
    // wrong side.
    EXPECT_TRUE(rig.adda.write(3, 40000)) << "saturated, not wrapped";
    EXPECT_EQ(rig.sim.dacOutput(3), 32767);
    // Writing DAC 3 must leave the other outputs as they were.
    EXPECT_EQ(rig.sim.dacOutput(0), -12345);
    EXPECT_EQ(rig.adda.read(5), 0);
    EXPECT_FALSE(rig.adda.ErrorOccured());
    EXPECT_TRUE(rig.host.Reports().empty());
    // A reading during a sweep would stop it: the last reading of that input stands in.
    const std::vector<std::int16_t> stimulus(100, 300), inputs{1};
    std::vector<std::int16_t> output(100), scratch(100);
    ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 100, 0.1e-3, output, stimulus, scratch));
    // DAC 0 was last set to -12345 and read back once above; that stored value is returned
    // although the sweep now puts out 300.
    EXPECT_EQ(rig.adda.read(1), -12345);
    EXPECT_EQ(PollToEnd(rig, 1000.0).back(), 100);
    EXPECT_EQ(std::vector<std::int16_t>(output.begin(), output.end()), std::vector<std::int16_t>(100, 300));
    // After the sweep the reading is a real one again: DAC 0 holds the last template value, and
    // ADC 1 returns it.
    EXPECT_EQ(rig.adda.read(1), 300);
  }
}

// Most of the output FIFO is taken: the write puts in what fits and says how much that was.
TEST(ItcBackend, AWriteWithFewerThanFiveFreePlacesSaysAvailableLessThan10) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind);
    ASSERT_TRUE(rig.Initialize());
    rig.sim.setFifoDepths(1024, 64);
    // 64 places less 61 taken leaves 3, the number in the box. The write still reports success.
    rig.sim.setOutputFifoHeld(61);
    rig.host.ClearReports();
    EXPECT_TRUE(rig.adda.write(0, 2222));
    ASSERT_EQ(rig.host.Reports().size(), 1u);
    EXPECT_EQ(rig.host.Reports()[0].kind, FakeHost::ReportKind::NumberBox);
    EXPECT_EQ(rig.host.Reports()[0].caption, "available less than 10");
    EXPECT_EQ(rig.host.Reports()[0].text, "3");
  }
}

// ---------------------------------------------------------------- gap-free recording

// Gap-free on ADC 3, the device's frame counter: every point shows where it was sampled.
class GapFreeReader {
 public:
  // Keeps a reference to the rig, so the rig must outlive the reader.
  explicit GapFreeReader(ItcLayerRig& rig, int channels = 1) : rig_(rig), channels_(channels) {}
  // The samples of the points delivered by one scan into room points.
  std::vector<std::int16_t> Scan(std::size_t room = 4096) {
    std::vector<std::int16_t> destination(room * static_cast<std::size_t>(channels_));
    std::int32_t delivered = -1;
    rig_.adda.ScanGapFreeProgress(destination, delivered);
    // The count is in points, so it is multiplied by the channels; the returned size is in
    // samples.
    destination.resize(static_cast<std::size_t>(delivered) * static_cast<std::size_t>(channels_));
    return destination;
  }

 private:
  ItcLayerRig& rig_;
  int channels_;
};

// The frame counter's stream of a run from position `from` to `to`: five frames without conversion, then the
// frames from 1.
std::int16_t CounterAt(int position) { return static_cast<std::int16_t>(position < 5 ? 0 : position - 4); }

// Counting(0, 7) gives 0, 0, 0, 0, 0, 1, 2: a run of zeros therefore marks the start of a run.
std::vector<std::int16_t> Counting(int from, int to) {
  std::vector<std::int16_t> values;
  for (int i = from; i < to; ++i) values.push_back(CounterAt(i));
  return values;
}

TEST(ItcBackend, AWriteDuringGapFreeDeliversThePendingPointsFirst) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind, 0.0);
    ASSERT_TRUE(rig.Initialize());
    const std::vector<std::int16_t> inputs{3};
    ASSERT_TRUE(rig.adda.GapFreeSeveralChannels(1, inputs, 1000, 0.1e-3));
    GapFreeReader reader(rig);
    rig.sim.advance(10000.0);  // 100 points
    // Nothing is cut from the start here, unlike in a sweep, so the five frames without conversion
    // are delivered as zeros.
    EXPECT_EQ(reader.Scan(), Counting(0, 99)) << "one sample stays in the FIFO; nothing dropped";
    rig.sim.advance(5000.0);  // 50 more
    // The write waits for samples of its own run and would time out on a clock that stands still,
    // so time runs by itself just for this call.
    rig.sim.useManualClock(10.0);
    EXPECT_TRUE(rig.adda.write(0, 4321));
    rig.sim.useManualClock(0.0);
    EXPECT_EQ(rig.sim.dacOutput(0), 4321);
    EXPECT_TRUE(rig.sim.running()) << "the recording goes on";
    rig.sim.advance(3000.0);  // 30 points of the resumed run
    const std::vector<std::int16_t> after = reader.Scan();
    // The points waiting at the write (at least the 51 sampled before it), in order; then the resumed run,
    // without what the write's own run took.
    const auto restart = std::find(after.begin() + 1, after.end(), std::int16_t{0});
    const auto pending = static_cast<int>(restart - after.begin());
    // 50 new points and the one held back make 51; the clock also moved during the write, so there
    // may be more.
    EXPECT_GE(pending, 51);
    EXPECT_EQ(std::vector<std::int16_t>(after.begin(), restart), Counting(99, 99 + pending));
    EXPECT_EQ(std::vector<std::int16_t>(restart, after.end()), Counting(0, static_cast<int>(after.end() - restart)));
    // 30 points of time passed; a few may be missing for the sample held back and the restart, but
    // not more than five.
    EXPECT_GE(after.end() - restart, 25);
    EXPECT_FALSE(rig.adda.ErrorOccured());
    rig.adda.StopGapFreeScan();
    EXPECT_EQ(rig.sim.running(), 0);
    EXPECT_TRUE(reader.Scan().empty());
  }
}

TEST(ItcBackend, PendingPointsThatDoNotFitWaitForTheNextScan) {
  ItcLayerRig rig(InterfaceKind::Itc18, 0.0);
  ASSERT_TRUE(rig.Initialize());
  const std::vector<std::int16_t> inputs{3, 3};
  ASSERT_TRUE(rig.adda.GapFreeSeveralChannels(2, inputs, 1000, 0.2e-3));
  GapFreeReader reader(rig, 2);
  rig.sim.advance(20000.0);  // 100 frames
  rig.sim.useManualClock(10.0);
  // Setting the port interrupts the recording as a DAC write does, and here no scan has yet
  // fetched any of the 100 frames.
  EXPECT_TRUE(rig.adda.DoSetDigIO(0x00FF));
  rig.sim.useManualClock(0.0);
  EXPECT_EQ(rig.sim.digitalOutput(), 0x00FF);
  std::vector<std::int16_t> joined;
  for (int scan = 0; scan < 5; ++scan) {
    // Room for 30 points on 2 channels is 60 values, so 200 waiting values need four scans; five
    // offer 300 places.
    const std::vector<std::int16_t> part = reader.Scan(30);
    EXPECT_LE(part.size(), 60u);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  ASSERT_GE(joined.size(), 200u);
  // Both channels record the counter, so the two values of a frame are equal and value i belongs
  // to frame i / 2.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(joined[static_cast<std::size_t>(i)], CounterAt(i / 2)) << i;
}

TEST(ItcBackend, AnInputFifoOverflowDuringGapFreeIsReportedOnceAndDeliversNothing) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind, 0.0);
    rig.sim.setFifoDepths(256, 64);
    ASSERT_TRUE(rig.Initialize());
    const std::vector<std::int16_t> inputs{3};
    ASSERT_TRUE(rig.adda.GapFreeSeveralChannels(1, inputs, 1000, 0.1e-3));
    GapFreeReader reader(rig);
    rig.sim.advance(10000.0);
    EXPECT_EQ(reader.Scan().size(), 99u);
    // 1000 more samples run over the FIFO of 256.
    rig.sim.advance(100000.0);
    EXPECT_TRUE(reader.Scan().empty());
    EXPECT_TRUE(rig.adda.ErrorOccured());
    // The second scan still delivers nothing but must not raise the flag again, as the check after
    // it shows.
    EXPECT_TRUE(reader.Scan().empty());
    EXPECT_FALSE(rig.adda.ErrorOccured());
    EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{"ERROR IN CONTINUOUS ACQUISITION: FIFO OVERFLOW"});
    // A new recording starts clean.
    rig.adda.StopGapFreeScan();
    ASSERT_TRUE(rig.adda.GapFreeSeveralChannels(1, inputs, 1000, 0.1e-3));
    rig.sim.advance(1000.0);
    // 1 ms gives 10 points, of which 9 are delivered. They start with the zeros of a new run, so
    // nothing is left over from before the overflow.
    EXPECT_EQ(reader.Scan(), Counting(0, 9));
  }
}

// The recording only raises a flag for the layer's errors: a failing device call is written to the message line,
// once per run, so that a recording that stops growing says why.
TEST(ItcBackend, ADeviceCallFailingDuringGapFreeIsWrittenOnceToTheMessageLine) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind, 0.0);
    ASSERT_TRUE(rig.Initialize());
    const std::vector<std::int16_t> inputs{3};
    ASSERT_TRUE(rig.adda.GapFreeSeveralChannels(1, inputs, 1000, 0.1e-3));
    GapFreeReader reader(rig);
    const std::size_t linesBefore = rig.host.Lines().size();
    rig.sim.advance(1000.0);
    rig.sim.failNext("ReadFIFO", 99);
    EXPECT_TRUE(reader.Scan().empty());
    EXPECT_TRUE(rig.adda.ErrorOccured());
    // A second failure, in another device call, shows that the message is limited per run and not
    // per function.
    rig.sim.failNext("GetFIFOReadAvailable", 99);
    EXPECT_TRUE(reader.Scan().empty());
    const std::vector<std::string> lines = rig.host.Lines();
    ASSERT_EQ(lines.size(), linesBefore + 1);
    EXPECT_EQ(lines.back(), "ERROR IN CONTINUOUS ACQUISITION: Device failure");
    // 10 points were sampled and one is held back; the failed read took nothing out of the FIFO.
    EXPECT_EQ(reader.Scan().size(), 9u) << "the points that waited are still delivered";
  }
}

TEST(ItcBackend, ReadingsDuringGapFreeAreZeroAndTimeOutsAreErrors) {
  ItcLayerRig rig(InterfaceKind::Itc16, 0.0);
  ASSERT_TRUE(rig.Initialize());
  const std::vector<std::int16_t> inputs{1};
  ASSERT_TRUE(rig.adda.GapFreeSeveralChannels(1, inputs, 1000, 0.1e-3));
  // In contrast to a sweep, no earlier reading stands in here: the value is simply 0.
  EXPECT_EQ(rig.adda.read(1), 0);
  rig.adda.StopGapFreeScan();
  // A device whose clock stands still delivers no sample: the write gives up with an error.
  rig.Backend().SetSampleWaitLimit(0.05);
  EXPECT_FALSE(rig.adda.write(0, 5));
  EXPECT_TRUE(rig.adda.ErrorOccured());
  // The text names the class of the back-end, so this test is tied to the ITC-16.
  EXPECT_EQ(rig.Backend().LastErrorText(), "Time-out in AdDaItc16::write");
}

TEST(ItcBackend, ReinitializingAnOpenDeviceStopsWhatRuns) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcLayerRig rig(kind, 0.0);
    ASSERT_TRUE(rig.Initialize());
    const std::vector<std::int16_t> inputs{1};
    ASSERT_TRUE(rig.adda.GapFreeSeveralChannels(1, inputs, 1000, 0.1e-3));
    // Called on the layer while the recording runs; the device must be stopped first and then
    // opened without a report.
    rig.adda.ReinitializeItc();
    EXPECT_EQ(rig.sim.running(), 0);
    EXPECT_TRUE(rig.host.Reports().empty());
    rig.sim.failNext("Initialize", 5);
    rig.adda.ReinitializeItc();
    // The first call was silent, so the single report belongs to the second one, whose Initialize
    // fails.
    ASSERT_EQ(rig.host.Reports().size(), 1u);
    EXPECT_EQ(
        rig.host.Reports()[0].caption,
        "Error initializing the " + std::string(kind == InterfaceKind::Itc16 ? "ITC16" : "ITC18") + ": Device failure");
  }
}

}  // namespace
