/*
 * Checks that the capability record registered with a kind, rather than the kind itself, decides
 * what AdDaInterface does with a call. A record and a fake back-end are put together, the layer is
 * opened, and the test then compares what reached the fake with what the fake host was told.
 * Operations, constants, refusals, the fallback after a failed opening and the number of digital
 * lines are covered in turn. Most tests open the same arbitrary kind, so a changed outcome can
 * come only from the record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdDaTestFixture.h"

namespace {

// Reports are compared as whole strings, so the spacing and asterisks must match the layer's text
// exactly.
constexpr const char* kDacBelowZero = "ERROR      ********       DAC channel <0  *******************   ERROR";

const std::vector<std::int16_t> kInputs{0, 1, 2, 3};

// A kind that is not the one the design gives these capabilities to, so that only the record decides.
constexpr InterfaceKind kAnyKind = InterfaceKind::Nidaq;

// Builds a record with eight digital lines and the given operations, leaving its other members at
// their defaults. The lines let SetState succeed line by line when the whole-word capability is
// absent.
AdDaCapabilities WithOperations(AdDaCapability operations) {
  AdDaCapabilities record;
  record.digitalOutputLines = 8;
  record.operations = operations;
  return record;
}

// One capability with a call that needs it. The forwarded predicate looks for the trace a
// forwarded call leaves, either in the fake's counters or in the variables the call fills.
struct ForwardingRow {
  const char* name;
  AdDaCapability capability;
  std::function<void(AdDaInterface&)> call;
  std::function<bool(const FakeBackend&)> forwarded;
  // What the layer says when the record lacks the capability.
  std::vector<std::string> alertsWithout;
  std::vector<std::string> linesWithout;
};

// Each row runs twice, with only its own capability and with none. The call must reach the
// back-end in the first pass only, and the layer must report exactly the row's texts in the
// second.
TEST(AdDaCapabilities, AnOperationIsForwardedOnlyToAKindWhoseRecordProvidesIt) {
  std::vector<std::int16_t> buffer(8);
  std::vector<std::int16_t> output(4);
  std::vector<std::int16_t> scratch(4);
  std::vector<std::int32_t> scratch32(4);
  const std::vector<std::int16_t> stimulus(4);
  const std::vector<std::int32_t> stimulus32(4);
  std::int32_t count = 0;
  bool newPulse = false;
  AdDaInterface::LineStates lines{};
  // The lambdas capture the buffers and counters above by reference, so those must be declared
  // first and stay alive while the rows are used.
  const std::vector<ForwardingRow> rows = {
      {"write32",
       AdDaCapability::ThirtyTwoBitDac,
       [&](AdDaInterface& adda) { adda.write32(0, 5); },
       [](const FakeBackend& fake) { return fake.writes32.size() == 1; },
       {"ERROR IN write;"},
       {}},
      {"32-bit sweep",
       AdDaCapability::ThirtyTwoBitDac,
       [&](AdDaInterface& adda) {
         // The 32-bit stimulus and scratch buffers select the 32-bit overload; the recorded output
         // stays 16-bit.
         adda.StimAndSampleSeveralChannels(1, kInputs, 0, 4, 0.001, output, stimulus32, scratch32);
       },
       [](const FakeBackend& fake) { return fake.sweeps32 == 1; },
       {"ERROR IN StimAndSampleSeveralChannels;"},
       {}},
      {"gap-free start",
       AdDaCapability::GapFree,
       [&](AdDaInterface& adda) { adda.GapFreeSeveralChannels(1, kInputs, 100, 0.001); },
       [](const FakeBackend& fake) { return fake.gapFreeStarts == 1; },
       {},
       {}},
      {"gap-free poll",
       AdDaCapability::GapFree,
       [&](AdDaInterface& adda) { adda.ScanGapFreeProgress(buffer, count); },
       [&](const FakeBackend&) { return count == 3; },
       {},
       {}},
      {"seal-test start",
       AdDaCapability::ContinuousSealTest,
       [&](AdDaInterface& adda) { adda.ContinuousSealTestSeveralChannels(1, kInputs, 0, stimulus, scratch, 4, 0.001); },
       [](const FakeBackend& fake) { return fake.sealTestStarts == 1; },
       {" ContinuousSealTest only implemented for Nidaqmx"},
       {}},
      {"seal-test poll",
       AdDaCapability::ContinuousSealTest,
       [&](AdDaInterface& adda) { adda.ContinuousSealTestProgress(count, buffer, count, 0, newPulse); },
       [](const FakeBackend& fake) { return fake.sealTestOptions.size() == 1; },
       {" ContinuousSealTest only implemented for Nidaqmx"},
       {}},
      {"seal-test break",
       AdDaCapability::ContinuousSealTest,
       [](AdDaInterface& adda) { adda.BreakContinuousSealTestProgress(); },
       [](const FakeBackend& fake) { return fake.stops == 1; },
       {},
       {}},
      {"whole-word output",
       AdDaCapability::DigitalWordOutput,
       [](AdDaInterface& adda) { adda.SetState(0x3); },
       [](const FakeBackend& fake) { return fake.words == std::vector<std::uint16_t>{0x3}; },
       {},
       {}},
      {"digital inputs",
       AdDaCapability::DigitalInputs,
       [&](AdDaInterface& adda) { adda.ReadDigitalInput(lines); },
       [&](const FakeBackend&) { return lines[5] == 1; },
       {},
       {}},
      {"re-initialisation",
       AdDaCapability::Reinitialisation,
       [](AdDaInterface& adda) { adda.ReinitializeItc(); },
       [](const FakeBackend& fake) { return fake.reinitialised == 1; },
       {},
       {}},
      {"DAC check by the back-end",
       AdDaCapability::ChecksDacOutputItself,
       [&](AdDaInterface& adda) {
         // DAC -1 tells the two cases apart: with the capability the sweep is forwarded unchecked,
         // without it the layer rejects the number, writes its line and starts no sweep.
         adda.StimAndSampleSeveralChannels(1, kInputs, -1, 4, 0.001, output, stimulus, scratch);
       },
       [](const FakeBackend& fake) { return fake.sweeps == 1; },
       {},
       {kDacBelowZero}},
  };
  for (const ForwardingRow& row : rows) {
    for (bool provided : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (provided ? " provided" : " not provided"));
      LayerWithBackend layer(kAnyKind, WithOperations(provided ? row.capability : AdDaCapability::None));
      layer.backend->gapFreeSamples = {1, 2, 3};
      layer.backend->inputs[5] = 1;
      ASSERT_TRUE(layer.adda.Initialize(static_cast<int>(kAnyKind)));
      EXPECT_EQ(layer.adda.Provides(row.capability), provided);
      layer.host.ClearReports();
      // Some predicates read these shared variables. The provided pass runs first, so a count of 3
      // left over from it could pass for a forwarded call in the second pass.
      count = 0;
      lines.fill(0);
      row.call(layer.adda);
      EXPECT_EQ(row.forwarded(*layer.backend), provided);
      EXPECT_EQ(layer.host.Alerts(), provided ? std::vector<std::string>{} : row.alertsWithout);
      EXPECT_EQ(layer.host.Lines(), provided ? std::vector<std::string>{} : row.linesWithout);
    }
  }
}

TEST(AdDaCapabilities, TheOfflineKindProvidesNoOperation) {
  LayerWithBackend layer(InterfaceKind::Offline);
  ASSERT_TRUE(layer.adda.Initialize(0));
  EXPECT_FALSE(layer.adda.Provides(AdDaCapability::GapFree));
  // The offline kind has no record at all, so callers of Capabilities must expect a null pointer.
  EXPECT_EQ(layer.adda.Capabilities(InterfaceKind::Offline), nullptr);
}

// The same queries go to two layers, one with every constant filled in and one with an empty
// record. The filled values differ from the fake's answers, for example 111 against 4095 for the
// ADC range, so each result shows its source.
TEST(AdDaCapabilities, ARecordsConstantsAreAnsweredWithoutTheBackendAndEmptyOnesByIt) {
  AdDaCapabilities fixed;
  fixed.adcRange = 111;
  fixed.dacRange = 222;
  fixed.adcVolts = 3.5;
  fixed.dacVolts = 4.5;
  fixed.minimumSampleIntervalMs = 0.25;
  fixed.dacCount = 7;
  fixed.deviceName = "Rig";
  LayerWithBackend record(kAnyKind, fixed);
  LayerWithBackend backend(kAnyKind, AdDaCapabilities{});
  for (LayerWithBackend* layer : {&record, &backend}) {
    const bool byRecord = layer == &record;
    SCOPED_TRACE(byRecord ? "record" : "back-end");
    ASSERT_TRUE(layer->adda.Initialize(static_cast<int>(kAnyKind)));
    EXPECT_EQ(layer->adda.GetADCRange(), byRecord ? 111 : 4095);
    EXPECT_EQ(layer->adda.GetDACRange(), byRecord ? 222 : 2047);
    EXPECT_DOUBLE_EQ(layer->adda.GetADCVoltageRange(), byRecord ? 3.5 : 5.0);
    EXPECT_DOUBLE_EQ(layer->adda.GetDAVoltageCRange(), byRecord ? 4.5 : 2.5);
    EXPECT_DOUBLE_EQ(layer->adda.GetMinimumSampleIntervalInMilliseconds(), byRecord ? 0.25 : 0.004);
    EXPECT_EQ(layer->adda.NDac(), byRecord ? 7 : 3);
    std::string name;
    layer->adda.GetDeviceName(name);
    EXPECT_EQ(name, byRecord ? "Rig" : "PCI-6221");
    // Neither record sets a line count, and the back-end isn't asked for one: both layers answer
    // 0.
    EXPECT_EQ(layer->adda.DigitalLineCount(), 0);
  }
}

TEST_F(AdDaTest, ARefusedOperationShowsTheRecordsAlertAndNeverReachesTheBackend) {
  AdDaCapabilities record = WithOperations(AdDaCapability::GapFree);
  record.dacCount = 9;
  record.refusals = {{AdDaOperation::Read, "no reading"},
                     {AdDaOperation::ScanProgress, "no polling"},
                     {AdDaOperation::GapFreeSeveralChannels, "no gap-free"},
                     {AdDaOperation::GetADCRange, "no range"},
                     {AdDaOperation::NDac, "no count"},
                     {AdDaOperation::ErrorOccured, "no flag"}};
  FakeBackend& backend = Open(kAnyKind, record);
  backend.scanAvailable = 5;
  std::int32_t available = -1;
  EXPECT_EQ(adda.read(0), 0);
  EXPECT_FALSE(adda.ScanProgress(available));
  // A refused poll leaves its output argument untouched, which the preset -1 makes visible.
  EXPECT_EQ(available, -1);
  EXPECT_FALSE(adda.GapFreeSeveralChannels(1, kInputs, 10, 0.001));
  EXPECT_EQ(backend.gapFreeStarts, 0);
  // A refused query answers the record's constant, or the offline value when the record has none.
  EXPECT_EQ(adda.GetADCRange(), 32768);
  EXPECT_EQ(adda.NDac(), 9);
  // A refused error query answers true, so the caller sees an error rather than a clean state.
  EXPECT_TRUE(adda.ErrorOccured());
  EXPECT_EQ(host.Alerts(),
            (std::vector<std::string>{"no reading", "no polling", "no gap-free", "no range", "no count", "no flag"}));
  // What is not refused is forwarded.
  host.ClearReports();
  EXPECT_EQ(adda.GetDACRange(), 2047);
  EXPECT_TRUE(host.Reports().empty());
}

// Both passes fail to open. Only the kind reported afterwards differs: Offline when the record
// asks for the fallback, otherwise the kind requested.
TEST(AdDaCapabilities, OnlyARecordThatSaysSoSendsAFailedOpeningBackOffline) {
  for (bool offlineWhenNotOpened : {true, false}) {
    SCOPED_TRACE(offlineWhenNotOpened);
    AdDaCapabilities record;
    record.offlineWhenNotOpened = offlineWhenNotOpened;
    LayerWithBackend layer(kAnyKind, record);
    layer.backend->openAnswer = false;
    EXPECT_FALSE(layer.adda.Initialize(static_cast<int>(kAnyKind)));
    EXPECT_EQ(layer.adda.GetInterfaceKind(), offlineWhenNotOpened ? InterfaceKind::Offline : kAnyKind);
  }
}

TEST_F(AdDaTest, TheRecordsLineCountBoundsTheDigitalLines) {
  AdDaCapabilities record;
  record.digitalOutputLines = 3;
  FakeBackend& backend = Open(kAnyKind, record);
  EXPECT_EQ(adda.DigitalLineCount(), 3);
  EXPECT_EQ(backend.digitalCalls.size(), 3u);
  EXPECT_TRUE(adda.SetDigIOHigh(2));
  EXPECT_FALSE(adda.SetDigIOHigh(3));
  EXPECT_EQ(backend.digitalCalls.size(), 4u);
}

}  // namespace
