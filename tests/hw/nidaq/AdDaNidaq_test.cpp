#include "hw/nidaq/AdDaNidaq.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "SimulatedNidaqBench.h"
#include "acq/AdDaInterface.h"

namespace {

// The layer with the traditional NI-DAQ back-end on the simulated board.
struct NidaqRig {
  explicit NidaqRig(std::int16_t boardCode = 273) : bench(host, boardCode) { AdDaNidaq::Register(adda, host); }
  AdDaNidaq& Board() { return *static_cast<AdDaNidaq*>(adda.Backend(InterfaceKind::Nidaq)); }

  FakeHost host;
  SimulatedNidaqBench bench;
  std::atomic<bool> clipping{false};
  AdDaInterface adda{host, clipping};
};

struct BoardCase {
  std::int16_t code;
  const char* name;
  int dacRange;
  double minimumIntervalMs;
  bool thin;
};

TEST(AdDaNidaq, TheBoardTableGivesNameRangeAndRate) {
  const BoardCase cases[] = {
      {316, "PCI-6035E", 2048, 0.005, true},  {201, "PCI-1200", 2048, 0.01, true},
      {348, "PCI-6036E", 32768, 0.005, true}, {273, "PCI-6052E", 32768, 1000.0 / 333000.0, false},
      {269, "PCI-6024E", 2048, 0.005, true},  {999, "unknown device", 32768, 0.005, false},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.code);
    NidaqRig rig(c.code);
    ASSERT_TRUE(rig.adda.Initialize(1));
    std::string name;
    EXPECT_TRUE(rig.adda.GetDeviceName(name));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(rig.adda.GetDACRange(), c.dacRange);
    EXPECT_EQ(rig.adda.GetADCRange(), 32768);
    EXPECT_DOUBLE_EQ(rig.adda.GetMinimumSampleIntervalInMilliseconds(), c.minimumIntervalMs);
    EXPECT_EQ(rig.adda.NDac(), 2);
    EXPECT_EQ(rig.adda.DigitalLineCount(), 8);
    EXPECT_EQ(rig.adda.GetADCSampleBytes(), 2);
    EXPECT_EQ(rig.adda.GetDACSampleBytes(), 2);
    EXPECT_EQ(rig.Board().ThinsWaveform(), c.thin);
    EXPECT_FALSE(rig.adda.ErrorOccured());
    EXPECT_TRUE(rig.host.Reports().empty());
    // Port 0 is an output port, every line low.
    for (int line = 0; line < 8; ++line) EXPECT_EQ(QuarbelSimNidaq_OutputLine(0, line), 0) << line;
  }
}

TEST(AdDaNidaq, ANegativeDeviceCodeFailsTheOpening) {
  NidaqRig rig(-3);
  EXPECT_FALSE(rig.adda.Initialize(1));
  EXPECT_FALSE(rig.adda.IsInitialized());
  EXPECT_EQ(rig.adda.GetInterfaceKind(), InterfaceKind::Nidaq);
  EXPECT_EQ(rig.Board().GetDeviceName(), "invalid device");
  EXPECT_EQ(rig.Board().ErrorText(), "Device number not valid");
  EXPECT_FALSE(rig.Board().LibraryLoaded());
  EXPECT_TRUE(rig.adda.ErrorOccured());
  EXPECT_FALSE(rig.adda.ErrorOccured());  // reading the flag clears it
  EXPECT_TRUE(rig.host.Reports().empty());
}

TEST(AdDaNidaq, AFailingInitialisationCallIsNotActedUpon) {
  NidaqRig rig;
  QuarbelSimNidaq_FailCall("DIG_Prt_Config", 0, kSimNidaqBadParameter);
  EXPECT_TRUE(rig.adda.Initialize(1));
}

TEST(AdDaNidaq, ALibraryWithoutTheDriversFunctionsIsNamedAndGivenBack) {
  FakeHost host;
  host.WriteProfileString(kVendorLibrarySection, AdDaNidaq::kLibraryEntry, "libc.so.6");
  AdDaNidaq board(host);
  EXPECT_FALSE(board.Open());
  EXPECT_FALSE(board.LibraryLoaded());
  const auto alerts = host.Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].rfind("Error in getting address of DIG_Line_Config; error: ", 0), 0u) << alerts[0];
}

TEST(AdDaNidaq, AnOpenBoardOpensOnce) {
  NidaqRig rig;
  AdDaNidaq& board = rig.Board();
  ASSERT_TRUE(board.Open());
  QuarbelSimNidaq_SetBoardCode(-1);
  EXPECT_TRUE(board.Open());
  board.Close();
  EXPECT_FALSE(board.LibraryLoaded());
  EXPECT_EQ(board.Library(), nullptr);
}

// Lines above 7 are port 1: line 9 is line 1 there.
TEST(AdDaNidaq, DigitalLinesAboveSevenArePortOne) {
  NidaqRig rig;
  AdDaNidaq& board = rig.Board();
  ASSERT_TRUE(board.Open());
  EXPECT_TRUE(board.SetDigIOHigh(9, 0));
  EXPECT_EQ(QuarbelSimNidaq_OutputLine(1, 1), 1);
  EXPECT_EQ(QuarbelSimNidaq_OutputLine(0, 1), 0);
  EXPECT_TRUE(board.SetDigIOHigh(3, 0));
  EXPECT_EQ(QuarbelSimNidaq_OutputLine(0, 3), 1);
  EXPECT_TRUE(board.SetDigIOLow(9, 0));
  EXPECT_EQ(QuarbelSimNidaq_OutputLine(1, 1), 0);

  // Through the layer, which offers lines 0..7.
  ASSERT_TRUE(rig.adda.Initialize(1));
  EXPECT_TRUE(rig.adda.SetDigIOHigh(5));
  EXPECT_EQ(QuarbelSimNidaq_OutputLine(0, 5), 1);
  EXPECT_EQ(rig.adda.LineState(5), 1);
  EXPECT_FALSE(rig.adda.SetDigIOHigh(9));
}

TEST(AdDaNidaq, AFailedDigitalWriteIsRecorded) {
  const struct {
    const char* function;
    const char* text;
  } cases[] = {{"DIG_Line_Config", "Error in DIG_Line_Config"}, {"DIG_Out_Line", "Error in DIG_Out_Line"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    NidaqRig rig;
    ASSERT_TRUE(rig.adda.Initialize(1));
    QuarbelSimNidaq_FailCall(c.function, 0, kSimNidaqBadParameter);
    EXPECT_FALSE(rig.adda.SetDigIOHigh(2));
    EXPECT_EQ(rig.adda.LineState(2), 0);
    EXPECT_EQ(rig.Board().ErrorText(), c.text);
    EXPECT_TRUE(rig.adda.ErrorOccured());
  }
}

// Lines 1..7 of port 0 are read; line 0 is the trigger output and its element is not written.
TEST(AdDaNidaq, DigitalInputsAreLinesOneToSevenOfPortZero) {
  NidaqRig rig;
  ASSERT_TRUE(rig.adda.Initialize(1));
  QuarbelSimNidaq_SetInputLine(0, 2, 1);
  QuarbelSimNidaq_SetInputLine(0, 7, 1);
  QuarbelSimNidaq_SetInputLine(1, 1, 1);
  AdDaInterface::LineStates lines;
  lines.fill(-5);
  rig.adda.ReadDigitalInput(lines);
  EXPECT_EQ(lines[0], -5);
  EXPECT_EQ((std::vector<int>(lines.begin() + 1, lines.begin() + 8)), (std::vector<int>{0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(lines[9], -5);
}

TEST(AdDaNidaq, SingleValuesGoThroughTheLoopback) {
  NidaqRig rig(316);  // 12-bit outputs: 16 input counts per output count
  ASSERT_TRUE(rig.adda.Initialize(1));
  EXPECT_TRUE(rig.adda.write(1, 100));
  EXPECT_EQ(QuarbelSimNidaq_DacValue(1), 100);
  EXPECT_EQ(rig.adda.read(1), 1600);
  EXPECT_EQ(rig.adda.read(3), 1600);
  EXPECT_EQ(rig.adda.read(0), 0);
  // Beyond the board's range the driver refuses; beyond 16 bits nothing wraps to the other sign.
  EXPECT_FALSE(rig.adda.write(0, 5000));
  EXPECT_FALSE(rig.adda.write(0, 70000));
  EXPECT_EQ(QuarbelSimNidaq_DacValue(0), 0);
}

struct SweepFailure {
  const char* function;
  int skippedCalls;
  int channels;
  const char* text;
  bool alert;
};

// Every step of a sweep's start that fails records its text, stops the board and answers false; only the two
// scan calls also show an alert.
TEST(AdDaNidaq, AFailedSweepStepIsRecordedAndStopsTheBoard) {
  // The board is stopped first (DAQ_Clear, WFM_Group_Control) before the steps begin.
  const SweepFailure cases[] = {
      {"DIG_Out_Line", 0, 1, "Error in DIG_Out_Line", false},
      {"Select_Signal", 0, 1, "Error in 2nd Select_Signal", false},
      {"DAQ_Config", 0, 1, "Error in DAQ_Config", false},
      {"DAQ_DB_Config", 0, 1, "Error in DAQ_DB_Config", false},
      {"DAQ_Start", 0, 1, "Error in DAQ_Start", false},
      {"SCAN_Setup", 0, 2, "Error in SCAN_Setup", true},
      {"SCAN_Start", 0, 2, "Error in SCAN_Start", true},
      {"WFM_Load", 0, 1, "Error in WFM_Load", false},
      {"WFM_Group_Control", 1, 1, "Error in WFM_Group_Control", false},
      {"WFM_ClockRate", 0, 1, "Error in WFM_ClockRate", false},
      {"DIG_Out_Line", 1, 1, "Error in 2nd DIG_Out_Line", false},
  };
  for (const SweepFailure& c : cases) {
    SCOPED_TRACE(c.text);
    NidaqRig rig;
    ASSERT_TRUE(rig.adda.Initialize(1));
    std::vector<std::int16_t> output(20), stimulus(10, 500), scratch(10);
    const std::vector<std::int16_t> inputs{0, 1};
    QuarbelSimNidaq_FailCall(c.function, c.skippedCalls, kSimNidaqBadParameter);
    EXPECT_FALSE(rig.adda.StimAndSampleSeveralChannels(c.channels, inputs, 0, 10, 1e-4, output, stimulus, scratch));
    EXPECT_EQ(rig.Board().ErrorText(), c.text);
    EXPECT_EQ(rig.host.Alerts(), c.alert ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    EXPECT_TRUE(rig.adda.ErrorOccured());
    // Nothing runs: the output holds, and a falling edge starts nothing.
    rig.host.AdvanceMs(5);
    std::int32_t points = -1;
    EXPECT_FALSE(rig.adda.ScanProgress(points));
    EXPECT_EQ(points, 0);
    EXPECT_EQ(QuarbelSimNidaq_DacValue(0), 0);
  }
}

TEST(AdDaNidaq, AFailedCheckOfTheSweepIsRecorded) {
  NidaqRig rig;
  ASSERT_TRUE(rig.adda.Initialize(1));
  std::vector<std::int16_t> output(10), stimulus(10, 500), scratch(10);
  const std::vector<std::int16_t> inputs{0};
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 10, 1e-4, output, stimulus, scratch));
  QuarbelSimNidaq_FailCall("DAQ_Check", 0, kSimNidaqBadParameter);
  std::int32_t points = -1;
  EXPECT_FALSE(rig.adda.ScanProgress(points));
  EXPECT_EQ(rig.Board().ErrorText(), "Error in DAQ_Check");
}

// The series asks for no errors: the points after a failed check must not keep the previous sweep's samples, and
// the message window says why the sweep ended early.
TEST(AdDaNidaq, ASweepEndedByAFailedCheckKeepsNoStaleSamplesAndSaysSo) {
  NidaqRig rig;
  ASSERT_TRUE(rig.adda.Initialize(1));
  std::vector<std::int16_t> output(10, 0x5555), stimulus(10, 500), scratch(10);
  const std::vector<std::int16_t> inputs{0};
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 10, 1e-4, output, stimulus, scratch));
  std::int32_t points = -1;
  rig.host.AdvanceMs(0.55);
  ASSERT_TRUE(rig.adda.ScanProgress(points));
  ASSERT_EQ(points, 5);
  QuarbelSimNidaq_FailCall("DAQ_Check", 0, kSimNidaqBadParameter);
  EXPECT_FALSE(rig.adda.ScanProgress(points));
  EXPECT_EQ(points, 5);
  EXPECT_EQ(std::vector<std::int16_t>(output.begin(), output.begin() + 5), std::vector<std::int16_t>(5, 500));
  EXPECT_EQ(std::vector<std::int16_t>(output.begin() + 5, output.end()), std::vector<std::int16_t>(5, 0));
  ASSERT_FALSE(rig.host.Lines().empty());
  EXPECT_EQ(rig.host.Lines().back(),
            "ERROR IN PULSED ACQUISITION: Error in DAQ_Check (sweep ended after 5 of 10 points)");
}

// Input and output start together on the falling edge of line 0 and take as long as the sweep does.
TEST(AdDaNidaq, ASweepRunsFromTheTriggerEdgeForItsDuration) {
  NidaqRig rig;
  ASSERT_TRUE(rig.adda.Initialize(1));
  std::vector<std::int16_t> output(30), stimulus(10), scratch(10);
  for (int i = 0; i < 10; ++i) stimulus[i] = static_cast<std::int16_t>(100 * i);
  const std::vector<std::int16_t> inputs{0, 1, 2};
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(3, inputs, 0, 10, 1e-4, output, stimulus, scratch));
  EXPECT_EQ(QuarbelSimNidaq_OutputLine(0, 0), 0);
  std::int32_t points = -1;
  EXPECT_TRUE(rig.adda.ScanProgress(points));
  EXPECT_EQ(points, 0);
  rig.host.AdvanceMs(0.55);
  EXPECT_TRUE(rig.adda.ScanProgress(points));
  EXPECT_EQ(points, 5);
  rig.host.AdvanceMs(0.5);
  EXPECT_FALSE(rig.adda.ScanProgress(points));
  EXPECT_EQ(points, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(output[i * 3], 100 * i) << i;      // input 0 reads output 0
    EXPECT_EQ(output[i * 3 + 1], 0) << i;        // input 1 reads output 1
    EXPECT_EQ(output[i * 3 + 2], 100 * i) << i;  // input 2 reads output 0 again
  }
  EXPECT_EQ(QuarbelSimNidaq_DacValue(0), 900);  // the output keeps the last sample
  EXPECT_FALSE(rig.adda.ErrorOccured());
}

// Without the wire from line 0 to PFI0 a sweep never starts: that is what the trigger help is about.
TEST(AdDaNidaq, WithoutTheTriggerWireTheSweepWaits) {
  NidaqRig rig;
  QuarbelSimNidaq_SetTriggerWired(0);
  ASSERT_TRUE(rig.adda.Initialize(1));
  std::vector<std::int16_t> output(10), stimulus(10, 7), scratch(10);
  const std::vector<std::int16_t> inputs{0};
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 10, 1e-4, output, stimulus, scratch));
  rig.host.AdvanceMs(100);
  std::int32_t points = -1;
  EXPECT_TRUE(rig.adda.ScanProgress(points));
  EXPECT_EQ(points, 0);
  rig.adda.BreakStimAndSample();
  EXPECT_FALSE(rig.adda.ScanProgress(points));
}

// A PCI-6035E at 100 us per point: 2000 ticks, so every second sample is played, one every 200 us.
TEST(AdDaNidaq, AFastWaveformIsThinnedOnBoardsThatNeedIt) {
  NidaqRig rig(316);
  ASSERT_TRUE(rig.adda.Initialize(1));
  std::vector<std::int16_t> output(11), stimulus(11), scratch(11, -1);
  for (int i = 0; i < 11; ++i) stimulus[i] = static_cast<std::int16_t>(10 * i);
  const std::vector<std::int16_t> inputs{0};
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 11, 1e-4, output, stimulus, scratch));
  EXPECT_EQ(SimulatedNidaqBench::WaveformLength(), 5u);
  EXPECT_EQ(SimulatedNidaqBench::WaveformInterval(), 4000u);
  EXPECT_EQ((std::vector<std::int16_t>(scratch.begin(), scratch.begin() + 6)),
            (std::vector<std::int16_t>{0, 20, 40, 60, 80, -1}));
  rig.host.AdvanceMs(2);
  std::int32_t points = 0;
  EXPECT_FALSE(rig.adda.ScanProgress(points));
  // Point i records sample 2 (i / 2), 16 input counts per output count; the last holds the last one played.
  EXPECT_EQ(output, (std::vector<std::int16_t>{0, 0, 320, 320, 640, 640, 960, 960, 1280, 1280, 1280}));
}

struct ThinningCase {
  std::int16_t code;
  double periodS;
  std::uint32_t length;
  std::uint32_t interval;
};

// Only a board that thins, only on the 20 MHz timebase below 200 us; the updates keep the sweep's timing.
TEST(AdDaNidaq, ThinningKeepsTheWaveformsTiming) {
  const ThinningCase cases[] = {
      {273, 1e-4, 100, 2000},    // the PCI-6052E plays every sample
      {316, 1e-4, 50, 4000},     // every second sample
      {316, 5e-5, 25, 4000},     // every fourth
      {316, 7.5e-5, 50, 3000},   // every second, 150 us apart
      {316, 1.5e-4, 100, 3000},  // a third of a factor is no thinning
      {316, 5e-3, 100, 25000},   // another timebase
  };
  for (const ThinningCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " at " << c.periodS);
    NidaqRig rig(c.code);
    ASSERT_TRUE(rig.adda.Initialize(1));
    std::vector<std::int16_t> output(100), stimulus(100, 3), scratch(100);
    const std::vector<std::int16_t> inputs{0};
    ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 100, c.periodS, output, stimulus, scratch));
    EXPECT_EQ(SimulatedNidaqBench::WaveformLength(), c.length);
    EXPECT_EQ(SimulatedNidaqBench::WaveformInterval(), c.interval);
  }
}

TEST(AdDaNidaq, TheBoardIsStoppedBeforeEverySweep) {
  NidaqRig rig;
  ASSERT_TRUE(rig.adda.Initialize(1));
  std::vector<std::int16_t> output(100), stimulus(100, 40), scratch(100);
  const std::vector<std::int16_t> inputs{0};
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 100, 1e-4, output, stimulus, scratch));
  rig.host.AdvanceMs(1);
  stimulus.assign(100, 80);
  ASSERT_TRUE(rig.adda.StimAndSampleSeveralChannels(1, inputs, 0, 100, 1e-4, output, stimulus, scratch));
  rig.host.AdvanceMs(11);
  std::int32_t points = 0;
  EXPECT_FALSE(rig.adda.ScanProgress(points));
  EXPECT_EQ(points, 100);
  EXPECT_EQ(output[0], 80);
  EXPECT_EQ(output[99], 80);
}

}  // namespace
