/*
 * Checks the NI-DAQmx back-end through the acquisition layer, on a simulated library whose time
 * moves only when the fake host's clock is advanced. A test describes the board first, then opens
 * the layer, starts an acquisition, advances the clock and polls for progress. Results are judged
 * by the samples returned, by the library's log of timing, trigger and write calls, and by the
 * lines written to the host. The number of tasks still alive shows whether a run was cleaned up;
 * with digital ports, one digital input task stays for as long as the board is open.
 */
#include "hw/nidaqmx/AdDaNidaqmx.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "SimulatedNidaqmx.h"
#include "acq/AdDaInterface.h"
#include "hw/sim/nidaqmx/LoopbackCell.h"

namespace {

// The back-end behind the layer as kind 4, on the simulated library and the fake host's clock.
class NidaqmxTest : public ::testing::Test {
 protected:
  // Boards and the chooser must be set before this call, because Initialize selects the device.
  // Register already creates the back-end, so the chooser can be installed between the two steps.
  bool Open() {
    AdDaNidaqmx::Register(adda, host);
    backend = static_cast<AdDaNidaqmx*>(adda.Backend(InterfaceKind::Nidaqmx));
    if (chooser) backend->SetDeviceChooser(chooser);
    return adda.Initialize(static_cast<int>(InterfaceKind::Nidaqmx));
  }
  bool HasLine(const std::string& line) const { return host.HasReport(FakeHost::ReportKind::Line, line); }

  FakeHost host;
  SimulatedNidaqmx sim{host};
  std::atomic<bool> clipping{false};
  AdDaInterface adda{host, clipping};
  // Null until Open() has registered the back-end; the layer is asked for it by kind.
  AdDaNidaqmx* backend = nullptr;
  AdDaNidaqmx::DeviceChooser chooser;
};

// One board per row: the first five fields set up the simulation, the others are what the back-end
// must make of it.
struct ModelCase {
  const char* productType;
  int flags;
  int outputs;
  double reportedAiHz;
  double reportedAoHz;
  std::int32_t adcRange;
  std::int32_t dacRange;
  double dacVolts;
  double maximumAiHz;
  std::int32_t dacCount;
  bool digitalPort1;
  bool defaultTerminal;
};

TEST_F(NidaqmxTest, TheModelTableOverridesWhatTheBoardReports) {
  constexpr int kNotReported = 1;
  constexpr int kNoPorts = 2;
  const ModelCase cases[] = {
      // product, flags, outputs, reported AI/AO; ADC/DAC range, DAC volts, max AI, NDac, port 1, default terminal
      {"PCI-6035E", 0, 2, 150000, 150000, 32768, 2048, 10, 200000, 2, false, false},  // rates always
      {"USB-6008", kNotReported | kNoPorts, 0, 0, 0, 32768, 32768, 5, 10000, 1000, false, false},
      {"USB-6009", kNotReported, 2, 0, 0, 32768, 32768, 5, 48000, 2, false, false},
      {"USB-6009", 0, 2, 40000, 40000, 32768, 32768, 5, 40000, 2, false, false},  // reported rates stay
      {"PCI-6110", 0, 2, 2500000, 2500000, 2048, 32768, 10, 5000000, 2, false, true},
      {"USB-6211", kNotReported | 4, 2, 0, 0, 32768, 32768, 10, 250000, 2, true, false},
      {"PCI-6251", 0, 2, 1250000, 2800000, 32768, 32768, 10, 1250000, 2, false, false},
      {"PXI-4461", kNotReported, 2, 0, 0, 32768, 32768, 10, 10000, 2, false, false},  // not in the table
  };
  // Each row gets its own host, simulation and layer, so no board or error flag carries over from
  // the row before.
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.productType);
    FakeHost caseHost;
    SimulatedNidaqmx caseSim(caseHost);
    caseSim.UseBoard(c.productType, c.reportedAiHz, c.reportedAoHz, c.outputs, c.flags);
    std::atomic<bool> caseClipping{false};
    AdDaInterface caseAdda(caseHost, caseClipping);
    AdDaNidaqmx::Register(caseAdda, caseHost);
    ASSERT_TRUE(caseAdda.Initialize(static_cast<int>(InterfaceKind::Nidaqmx)));
    const auto& device = static_cast<AdDaNidaqmx*>(caseAdda.Backend(InterfaceKind::Nidaqmx))->Device();
    std::string name;
    EXPECT_TRUE(caseAdda.GetDeviceName(name));
    EXPECT_EQ(name, c.productType);
    EXPECT_EQ(caseAdda.GetADCRange(), c.adcRange);
    EXPECT_EQ(caseAdda.GetDACRange(), c.dacRange);
    EXPECT_DOUBLE_EQ(caseAdda.GetADCVoltageRange(), 10.0);
    EXPECT_DOUBLE_EQ(caseAdda.GetDAVoltageCRange(), c.dacVolts);
    // The shortest interval follows from the input rate in the table: 200000 Hz gives 1000 /
    // 200000 = 0.005 ms, although that board reports 150000 Hz.
    EXPECT_DOUBLE_EQ(caseAdda.GetMinimumSampleIntervalInMilliseconds(), 1000.0 / c.maximumAiHz);
    EXPECT_EQ(caseAdda.NDac(), c.dacCount);
    EXPECT_EQ(device.digitalPort1, c.digitalPort1);
    EXPECT_EQ(device.defaultTerminalConfiguration, c.defaultTerminal);
    // The output rate may not exceed the input rate, and a 200 kHz board is held to 10 kHz. The
    // PCI-6251 row reports 2.8 MHz for its outputs and must come down to 1.25 MHz.
    EXPECT_LE(device.maximumAoRateHz, device.maximumAiRateHz == 200000 ? 10000 : device.maximumAiRateHz);
    EXPECT_FALSE(caseAdda.ErrorOccured());
  }
}

TEST_F(NidaqmxTest, SeveralBoardsAreChosenAmongAndNoBoardLeavesTheLayerOffline) {
  sim.ClearBoards();
  sim.AddBoard("Dev1", "PCI-6221");
  sim.AddBoard("Dev2", "USB-6251");
  std::vector<AdDaNidaqmx::DeviceEntry> offered;
  chooser = [&offered](const std::vector<AdDaNidaqmx::DeviceEntry>& devices) {
    offered = devices;
    // The answer is an index into the offered list, counted from zero, so 1 selects Dev2.
    return 1;
  };
  ASSERT_TRUE(Open());
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].name, "Dev1");
  EXPECT_EQ(offered[1].productType, "USB-6251");
  EXPECT_EQ(backend->Device().name, "Dev2");
  EXPECT_TRUE(backend->Device().usbDevice);

  FakeHost emptyHost;
  SimulatedNidaqmx emptySim(emptyHost);
  emptySim.ClearBoards();
  std::atomic<bool> emptyClipping{false};
  AdDaInterface empty(emptyHost, emptyClipping);
  AdDaNidaqmx::Register(empty, emptyHost);
  EXPECT_FALSE(empty.Initialize(static_cast<int>(InterfaceKind::Nidaqmx)));
  EXPECT_FALSE(empty.IsInitialized());
  EXPECT_TRUE(empty.Backend(InterfaceKind::Nidaqmx)->ErrorOccured());
}

TEST_F(NidaqmxTest, ARateAboveTheBoardsIsLoweredToItsMaximumOverTheChannels) {
  sim.UseBoard("PCI-6221", 250000, 250000);
  ASSERT_TRUE(Open());
  const std::array<std::int16_t, 2> inputs{0, 1};
  std::vector<std::int16_t> output(2 * 100), stimulus(100, 0), scratch(100);
  // 4 us per point asks for 250 kHz on each of two channels, but the board has 250 kHz for both
  // together, which leaves 125 kHz each. The output is slowed by the same amount, so stimulus and
  // recording stay aligned, and both tasks wait for the same trigger line.
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(2, inputs, 0, 100, 4e-6, output, stimulus, scratch));
  EXPECT_TRUE(HasLine("Sample rate too large"));
  EXPECT_TRUE(sim.Logged("Timing 125000 Hz finite 100 Dev1/ai0, Dev1/ai1"));
  EXPECT_TRUE(sim.Logged("Timing 125000 Hz finite 100 Dev1/ao0"));
  EXPECT_TRUE(sim.Logged("Trigger PFI0 Dev1/ai0, Dev1/ai1"));
  EXPECT_TRUE(sim.Logged("Trigger PFI0 Dev1/ao0"));
}

TEST_F(NidaqmxTest, AUsb6009ThinsTheTemplateToItsOutputRate) {
  sim.UseBoard("USB-6009", 48000, 150, 2, 1);
  ASSERT_TRUE(Open());
  constexpr int kPoints = 2000;
  const std::array<std::int16_t, 1> inputs{1};
  // The -1 marks entries the back-end never wrote, which shows where the thinned template ends.
  std::vector<std::int16_t> output(kPoints), stimulus(kPoints), scratch(kPoints, -1);
  // In this ramp each sample equals its own index, so the thinned values tell directly which
  // template points were picked.
  for (int i = 0; i < kPoints; ++i) stimulus[i] = static_cast<std::int16_t>(i);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(1, inputs, 0, kPoints, 50e-6, output, stimulus, scratch));
  // 2000 points at 20000 Hz become 2000 / 133.33 = 15 points at 150 Hz.
  EXPECT_TRUE(sim.Logged("Timing 20000 Hz finite 2000 Dev1/ai1"));
  EXPECT_TRUE(sim.Logged("Timing 150 Hz finite 15 Dev1/ao0"));
  EXPECT_TRUE(sim.Logged("Write 15 Dev1/ao0"));
  const double step = 20000.0 / 150.0;
  // Adding 0.9 before the cut moves a fractional position up to the next sample: 133.33 becomes
  // 134, 266.67 becomes 267, while 400 stays 400.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(scratch[i], static_cast<int>(step * i + 0.9)) << i;
  EXPECT_EQ(scratch[15], -1);
}

TEST_F(NidaqmxTest, AUsb6008RecordsWithoutStimulusOrTrigger) {
  sim.UseBoard("USB-6008", 10000, 150, 0, 1 | 2);
  ASSERT_TRUE(Open());
  // The board has no outputs, yet 1000 are announced and a write reports success without creating
  // a task or changing a level.
  EXPECT_EQ(adda.NDac(), 1000);
  EXPECT_TRUE(adda.write(0, 1000));
  // Zero rather than one, as this board has no digital ports and so no digital input task either.
  EXPECT_EQ(sim.TaskCount(), 0);
  EXPECT_DOUBLE_EQ(sim.OutputLevel(0), 0.0);

  const std::array<std::int16_t, 1> inputs{0};
  std::vector<std::int16_t> output(50), stimulus(50, 100), scratch(50);
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(1, inputs, 0, 50, 1e-4, output, stimulus, scratch));
  EXPECT_TRUE(sim.Logged("No trigger Dev1/ai0"));
  for (const std::string& line : sim.Log()) EXPECT_EQ(line.find("ao0"), std::string::npos) << line;
  // The 50 points take 5 ms, so the run is over by now; ScanProgress then returns false and still
  // reports the full count.
  host.AdvanceMs(10.0);
  std::int32_t points = 0;
  EXPECT_FALSE(adda.ScanProgress(points));
  EXPECT_EQ(points, 50);
}

TEST_F(NidaqmxTest, SingleValuesGoThroughTheirOwnTasksAndReadAtNineTenthsOfATenKilohertzLimit) {
  sim.UseBoard("PCI-6036E", 10000, 10000);
  ASSERT_TRUE(Open());
  // Half of the 32768 counts over a 10 V range is 5 V.
  ASSERT_TRUE(adda.write(0, 16384));
  EXPECT_NEAR(sim.OutputLevel(0), 5.0, 1e-9);
  EXPECT_TRUE(sim.Logged("Timing 5000 Hz finite 2 Dev1/ao0"));
  // Input 1 reads the output back.
  EXPECT_EQ(adda.read(1), 16384);
  EXPECT_TRUE(sim.Logged("Timing 9000 Hz finite 2 Dev1/ai1"));
  EXPECT_EQ(sim.TaskCount(), 1);  // the digital input task only
  // The most negative count has no positive counterpart in 16 bits, so it must come back without
  // wrapping.
  EXPECT_TRUE(adda.write(0, -32768));
  EXPECT_EQ(adda.read(1), -32768);
}

TEST_F(NidaqmxTest, APulsedSweepPlaysTheTemplateThroughTheLoopbackCell) {
  ASSERT_TRUE(Open());
  constexpr int kPoints = 400;
  const std::array<std::int16_t, 2> inputs{0, 1};
  // Samples are interleaved by channel: point i of input 0 is at 2 * i, and of input 1 at 2 * i +
  // 1.
  std::vector<std::int16_t> output(2 * kPoints, 7), stimulus(kPoints, 0), scratch(kPoints);
  for (int i = 100; i < 300; ++i) stimulus[i] = 33;  // 10 mV: a 1 mV step into the cell
  ASSERT_TRUE(adda.StimAndSampleSeveralChannels(2, inputs, 0, kPoints, 1e-5, output, stimulus, scratch));
  std::int32_t points = -1;
  EXPECT_TRUE(adda.ScanProgress(points));
  EXPECT_EQ(points, 0);
  // 2 ms at 10 us per point is 200 of the 400 points. ScanProgress returns true while the run goes
  // on and false once it is complete.
  host.AdvanceMs(2.0);
  EXPECT_TRUE(adda.ScanProgress(points));
  EXPECT_EQ(points, 200);
  host.AdvanceMs(2.0);
  EXPECT_FALSE(adda.ScanProgress(points));
  EXPECT_EQ(points, kPoints);
  // The poll that sees the end also clears the input and output tasks.
  EXPECT_EQ(sim.TaskCount(), 1);
  for (int i = 0; i < kPoints; ++i) EXPECT_NEAR(output[2 * i + 1], stimulus[i], 1) << i;
  // The current jumps by the step over the series resistance and decays onto the membrane resistance.
  const double countsPerAmp = LoopbackCell::kCurrentGainVoltsPerAmp * 32768.0 / 10.0;
  const double stepVolts = 33.0 / 32768.0 * 10.0 * LoopbackCell::kCommandVoltsPerOutputVolt;
  // The first point after the step has seen one sample interval of the membrane charging.
  const double peak = stepVolts / LoopbackCell::kSeriesResistanceOhm * countsPerAmp;
  EXPECT_GT(output[2 * 100], 0.9 * peak);
  EXPECT_LT(output[2 * 100], peak);
  EXPECT_LT(output[2 * 120], 0.5 * peak);
  // Once the membrane is charged, the current flows through both resistances in series; point 299
  // is the last one inside the step.
  const double settled =
      stepVolts / (LoopbackCell::kSeriesResistanceOhm + LoopbackCell::kMembraneResistanceOhm) * countsPerAmp;
  EXPECT_NEAR(output[2 * 299], settled, 2);
  EXPECT_NEAR(output[2 * 50], 0, 1);
}

TEST_F(NidaqmxTest, GapFreeBuffersLastAtMostATenthOfASecondAndAPollReadsHalfOfOne) {
  ASSERT_TRUE(Open());
  const std::array<std::int16_t, 1> inputs{1};
  // 100000 points are asked for, but at 100 kHz a tenth of a second is only 10000, and that
  // becomes the buffer.
  ASSERT_TRUE(adda.GapFreeSeveralChannels(1, inputs, 100000, 1e-5));
  EXPECT_TRUE(sim.Logged("Timing 100000 Hz continuous 10000 Dev1/ai1"));
  EXPECT_TRUE(sim.Logged("No trigger Dev1/ai1"));
  // 80 ms leave 8000 points waiting. A poll takes at most 5000, half the buffer, so the second
  // gets the remaining 3000 and the third nothing.
  host.AdvanceMs(80.0);
  std::vector<std::int16_t> destination(100000);
  std::int32_t delivered = 0;
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 5000);
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 3000);
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 0);
  adda.StopGapFreeScan();
  EXPECT_EQ(sim.TaskCount(), 1);
}

TEST_F(NidaqmxTest, FailedCallsWriteTheStatusItsTextAndTheCall) {
  ASSERT_TRUE(Open());
  sim.FailNextCall("DAQmxCfgSampClkTiming", kErrorRateTooHigh);
  const std::array<std::int16_t, 1> inputs{0};
  std::vector<std::int16_t> output(10), stimulus(10), scratch(10);
  EXPECT_FALSE(adda.StimAndSampleSeveralChannels(1, inputs, 0, 10, 1e-4, output, stimulus, scratch));
  const std::vector<std::string> lines = host.Lines();
  const std::vector<std::string> expected = {
      "A Nidaq function returned with error with status code: -200332",
      "The sample rate exceeds the maximum rate of the device.",
      "Error in n.DAQmxCfgSampClkTiming",
  };
  ASSERT_GE(lines.size(), expected.size());
  // Opening the board may write lines of its own, so only the last three are compared.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), expected);
  EXPECT_TRUE(adda.ErrorOccured());
  // Reading the error flag clears it, so a second query finds nothing.
  EXPECT_FALSE(adda.ErrorOccured());

  sim.FailNextCall("DAQmxWriteBinaryI16");
  EXPECT_FALSE(adda.write(0, 5));
  EXPECT_TRUE(HasLine("Error in n.DAQmxWriteBinaryI16 -HELLO"));
  EXPECT_TRUE(HasLine("Simulated failure."));

  // The failed start left its input task until the next clear.
  EXPECT_EQ(sim.TaskCount(), 2);
  adda.BreakStimAndSample();
  EXPECT_EQ(sim.TaskCount(), 1);
  std::int32_t points = 0;
  EXPECT_FALSE(adda.ScanProgress(points));
  EXPECT_TRUE(HasLine("No sample handle"));
}

TEST_F(NidaqmxTest, DigitalLinesAreReadBackOnTheInputs) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(adda.SetDigIOHigh(3));
  AdDaInterface::LineStates lines{};
  // Entries the back-end leaves alone keep -1. That tells a line that is not read, such as 8, from
  // one that reads low.
  lines.fill(-1);
  adda.ReadDigitalInput(lines);
  EXPECT_EQ(lines[3], 1);
  EXPECT_EQ(lines[2], 0);
  EXPECT_EQ(lines[8], -1);
  ASSERT_TRUE(adda.SetDigIOLow(3));
  adda.ReadDigitalInput(lines);
  EXPECT_EQ(lines[3], 0);
  EXPECT_FALSE(adda.SetDigIOHigh(8));
}

// Pulses of L points with E extra points: the back-end delivers exactly the L - E points behind the extra ones,
// pulse after pulse, whatever the reads cut.
TEST_F(NidaqmxTest, TheSealTestTrainDeliversEveryPulseBehindItsExtraPoints) {
  ASSERT_TRUE(Open());
  constexpr int kLength = 300;
  constexpr int kExtra = 40;
  const std::array<std::int16_t, 1> inputs{1};
  std::vector<std::int16_t> stimulus(kLength), scratch(kLength);
  // The highest value is 100 * 299 = 29900, which still fits 16 bits. The steps of 100 make a
  // shift by a single point stand out against the tolerance of 1.
  for (int i = 0; i < kLength; ++i) stimulus[i] = static_cast<std::int16_t>(100 * i);
  ASSERT_TRUE(adda.ContinuousSealTestSeveralChannels(1, inputs, 0, stimulus, scratch, kLength, 1e-5));
  // The input buffer is half a pulse long, while the output buffer holds one whole pulse and
  // repeats it.
  EXPECT_TRUE(sim.Logged("Timing 100000 Hz continuous 150 Dev1/ai1"));
  EXPECT_TRUE(sim.Logged("Timing 100000 Hz continuous 300 Dev1/ao0"));
  std::vector<std::int16_t> pulse;
  std::vector<std::vector<std::int16_t>> pulses;
  std::vector<std::int16_t> destination(kLength);
  // The step limit ends the loop if pulses stop arriving, so the test fails instead of hanging.
  for (int step = 0; step < 200 && pulses.size() < 5; ++step) {
    // 0.37 ms is 37 points, which does not divide the 300 of a pulse, so the reads cut successive
    // pulses at different places.
    host.AdvanceMs(0.37);
    for (int again = 0; again < 3; ++again) {
      std::int32_t count = 0, delivered = 0;
      bool newPulse = false;
      adda.ContinuousSealTestProgress(count, destination, delivered, kExtra, newPulse);
      // The points of this call are added before newPulse is looked at, because they still belong
      // to the pulse that the flag closes.
      pulse.insert(pulse.end(), destination.begin(), destination.begin() + delivered);
      if (newPulse) {
        pulses.push_back(pulse);
        pulse.clear();
      }
    }
  }
  ASSERT_EQ(pulses.size(), 5u);
  for (const auto& delivered : pulses) {
    ASSERT_EQ(delivered.size(), static_cast<std::size_t>(kLength - kExtra));
    // Point 0 delivered is template point 40, so it reads about 4000; the 40 extra points before
    // it must not appear.
    for (int i = 0; i < kLength - kExtra; ++i) ASSERT_NEAR(delivered[i], stimulus[kExtra + i], 1) << i;
  }
  adda.BreakContinuousSealTestProgress();
  EXPECT_EQ(sim.TaskCount(), 1);
}

}  // namespace
