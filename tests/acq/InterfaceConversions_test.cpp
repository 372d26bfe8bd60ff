/*
 * Checks how millivolts become DAC counts, how ADC counts become volts, and what the user is told
 * about the chosen interface, at start-up and on request. The tests open the offline interface or
 * a fake backend, set its range, sample width or reading, then compare the returned value with
 * what the backend recorded and what the host reported. Settings, clipping flag and host come from
 * the shared fixture, so a test sets the fields its numbers depend on before the call. The last
 * test needs no fixture, since it passes kind and device name directly.
 */
#include "acq/InterfaceConversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdDaTestFixture.h"
#include "acq/InterfaceStartup.h"

namespace {

TEST_F(AdDaTest, DacCountsPerMillivoltFollowsTheScaleAndTheRecordingMode) {
  ASSERT_TRUE(adda.Initialize(0));
  settings.stimulusScale = 0.1;
  settings.alternativeOutputScale = 1.0;
  struct Row {
    int mode;
    double stimulus, alternative;
  };
  // The offline interface has 32768 counts over 10 V, so at scale 0.1 one millivolt is 32768 / 0.1
  // / 10 / 1000 = 32.768 counts, and at scale 1.0 it is 3.2768. Modes 0 and 1 negate the stimulus
  // output but leave the alternative output positive.
  const Row rows[] = {{0, -32.768, 3.2768}, {1, -32.768, 3.2768}, {2, 32.768, 3.2768},
                      {3, 32.768, 3.2768},  {4, 32.768, 3.2768},  {9, 32.768, 3.2768}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    settings.recordingMode = row.mode;
    EXPECT_DOUBLE_EQ(DacCountsPerMillivolt(adda, settings), row.stimulus);
    EXPECT_DOUBLE_EQ(DacCountsPerMillivolt(adda, settings, DacOutput::Alternative), row.alternative);
  }
}

TEST_F(AdDaTest, ReadVoltsScalesOneCheckedReading) {
  EXPECT_EQ(ReadVolts(adda, settings, 0), 0.0);
  FakeBackend& backend = Open(InterfaceKind::Itc16);
  backend.reading = 16384;
  // Full scale here is 10.24 V, not 10 V: 16384 / 32768 * 10.24 = 5.12.
  EXPECT_DOUBLE_EQ(ReadVolts(adda, settings, 0), 5.12);
  backend.reading = -32767;
  // The unchecked reading has to come first: the flag stays raised once set, so the opposite order
  // would make the EXPECT_FALSE fail.
  settings.noClippingCheck = 1;
  ReadVolts(adda, settings, 0);
  EXPECT_FALSE(clipping.load());
  settings.noClippingCheck = 0;
  EXPECT_DOUBLE_EQ(ReadVolts(adda, settings, 0), 10.24 * -32767 / 32768);
  EXPECT_TRUE(clipping.load());
}

TEST_F(AdDaTest, TheHoldingPotentialGoesThroughTheWriteOfTheDacSampleWidth) {
  FakeBackend& backend = Open(InterfaceKind::Itc18);
  backend.dacRange = 32768;
  settings.stimulusDac = 2;
  settings.stimulusScale = 0.1;
  settings.recordingMode = 3;
  // 32768 / 0.1 / 10.24 / 1000 = 32 counts per mV
  EXPECT_TRUE(WriteHoldingPotential(adda, settings, -60.03));
  // An ASSERT, because the next line indexes the vector and must not run when nothing was written.
  ASSERT_EQ(backend.writes.size(), 1u);
  // -60.03 mV * 32 = -1920.96, cut toward zero to -1920; rounding to nearest would give -1921. The
  // first member of the pair is the DAC number.
  EXPECT_EQ(backend.writes[0], std::make_pair(2, std::int32_t{-1920}));
  settings.stimulusScale = 0.0;  // infinitely many counts: the write is limited to the DAC's largest count
  EXPECT_TRUE(WriteHoldingPotential(adda, settings, 10.0));
  // The largest count is one below the range of 32768, which is also the most a signed 16-bit
  // sample holds.
  EXPECT_EQ(backend.writes[1].second, 32767);
  EXPECT_FALSE(WriteHoldingPotential(adda, settings, 0.0));  // 0 x infinity is not a number
  EXPECT_EQ(backend.writes.size(), 2u);
}

TEST_F(AdDaTest, TheSimulatedCellTakesTheHoldingPotentialThroughTheThirtyTwoBitWrite) {
  FakeBackend& cell = Open(InterfaceKind::MarkovModel);
  settings.stimulusDac = 0;
  // 1 mV is 2.047 counts, cut to 2. The 16-bit list must stay empty, which shows that the sample
  // width picks the write.
  EXPECT_TRUE(WriteHoldingPotential(adda, settings, 1.0));
  EXPECT_TRUE(cell.writes.empty());
  ASSERT_EQ(cell.writes32.size(), 1u);
  // the fake's DAC range 2047 / 0.1 / 10 V / 1000
  EXPECT_EQ(cell.writes32[0].second, 2);
}

TEST_F(AdDaTest, AnUnusualDacSampleWidthWritesNothing) {
  auto& backend = Register(InterfaceKind::Nidaqmx);
  // Three bytes match neither the 16-bit nor the 32-bit write, so the call returns false and both
  // lists stay empty.
  backend.dacBytes = 3;
  ASSERT_TRUE(adda.Initialize(4));
  EXPECT_FALSE(WriteHoldingPotential(adda, settings, -70.0));
  EXPECT_TRUE(backend.writes.empty());
  EXPECT_TRUE(backend.writes32.empty());
}

TEST_F(AdDaTest, TheInterfaceInfoBoxListsTheKindsTable) {
  ASSERT_TRUE(adda.Initialize(0));
  ShowInterfaceSpecifications(adda, host);
  const auto reports = host.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, FakeHost::ReportKind::MessageBox);
  EXPECT_EQ(reports[0].caption, "Interface info");
  EXPECT_EQ(reports[0].text,
            "Device: offline\r\nADC range: \t32768\r\nDAC range: \t32768\r\nADC Volts: \t10\r\nDAC Volts: \t10\r\n"
            "Max Sample freq: \t1000000\r\n");
}

TEST_F(AdDaTest, TheInterfaceInfoPrintsTenSignificantDigits) {
  FakeBackend& backend = Open(InterfaceKind::Nidaqmx);
  backend.adcVolts = 1.0 / 3.0;
  // The maximum frequency is derived from the shortest interval: 1000 / 0.003 ms = 333333.3333 Hz
  // at ten digits.
  backend.minimumIntervalMs = 0.003;
  EXPECT_EQ(InterfaceInfoText(adda),
            "Device: PCI-6221\r\nADC range: \t4095\r\nDAC range: \t2047\r\nADC Volts: \t0.3333333333\r\n"
            "DAC Volts: \t2.5\r\nMax Sample freq: \t333333.3333\r\n");
}

// ---------------------------------------------------------------- start-up

TEST_F(AdDaTest, AtStartupTheChosenKindIsInitialisedAndTestRead) {
  EXPECT_TRUE(InitializeInterfaceAtStartup(adda, host, 0, true, settings));
  EXPECT_TRUE(adda.IsInitialized());
  WriteInterfaceLines(adda, host, true);
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"Working offline.", " "}));
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(AdDaTest, WithoutAChoiceTheInterfaceIsOffEvenThoughItInitialises) {
  // The returned value, not IsInitialized(), says whether the interface is to be used; the two
  // differ here.
  EXPECT_FALSE(InitializeInterfaceAtStartup(adda, host, 0, false, settings));
  EXPECT_TRUE(adda.IsInitialized());
  EXPECT_EQ(InterfaceLine(adda, false), "Could not initialize interface: will work offline.");
}

TEST_F(AdDaTest, AFailedInitialisationTurnsTheInterfaceOffSilently) {
  // No backend is registered for kind 4, so initialisation fails before any test read and no alert
  // appears.
  EXPECT_FALSE(InitializeInterfaceAtStartup(adda, host, 4, true, settings));
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(AdDaTest, AnErrorAfterTheTestReadTurnsTheInterfaceOffWithAnAlert) {
  FakeBackend& backend = Register(InterfaceKind::Nidaq);
  backend.errorFlag = true;
  backend.reading = -32767;
  EXPECT_FALSE(InitializeInterfaceAtStartup(adda, host, 1, true, settings));
  EXPECT_EQ(host.Alerts(),
            std::vector<std::string>{"Error occured in trying to read from ADC0. ERROR IN INITIALIZING INTERFACE"});
  EXPECT_TRUE(clipping.load());  // the test read is clipping-checked
}

TEST_F(AdDaTest, AnOpenedElementsDeviceGivesTheUndefinedInterfaceLine) {
  Register(InterfaceKind::ElementsUsb);
  // Its error query alerts and answers true, so the start-up test read turns it off again.
  EXPECT_FALSE(InitializeInterfaceAtStartup(adda, host, 5, true, settings));
  EXPECT_EQ(InterfaceLine(adda, true), "Undefined interface.");
}

TEST(InterfaceLine, NamesTheKindAndItsDevice) {
  struct Row {
    InterfaceKind kind;
    const char* line;
  };
  // Lines are compared exactly, including the double space in the Nidaqmx text and the trailing
  // space in the Markov one.
  const Row rows[] = {
      {InterfaceKind::Offline, "Working offline."},
      {InterfaceKind::Nidaq, "National Instruments interface PCI-6035E (traditional Nidaq) initialized."},
      {InterfaceKind::Itc16, "ITC16 interface initialized."},
      {InterfaceKind::Itc18, "ITC18 interface initialized."},
      {InterfaceKind::Nidaqmx, "National Instruments interface  PCI-6035E (Nidaqmx) initialized."},
      {InterfaceKind::ElementsUsb, "Undefined interface."},
      {InterfaceKind::MarkovModel, "Markov Model interface "},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(InterfaceLine(row.kind, true, "PCI-6035E"), row.line);
    EXPECT_EQ(InterfaceLine(row.kind, false, "PCI-6035E"), "Could not initialize interface: will work offline.");
  }
}

}  // namespace
