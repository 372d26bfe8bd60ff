/*
 * Checks how a channel descriptor turns a telegraph voltage into a value through an equation.
 * Prepare compiles the equation text into the descriptor, and CurrentValue then evaluates it with
 * the voltage its reader supplies, so a changed text needs another Prepare.
 */
#include "model/DescriptorFormula.h"

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "settings/SettingsSets.h"

namespace {

TEST(DescriptorFormula, AnEquationDescriptorMapsTheTelegraphVoltage) {
  FakeHost host;
  ChannelDescriptor gain;
  gain.sourceKind = ChannelDescriptor::kSourceEquation;
  gain.sourceAdc = 3;
  gain.defaultValue = 1e9;
  gain.tableOrEquation = "1e8*exp10(v/2)";  // 0.1 mV/pA per telegraph step of 2 V
  DescriptorFormula::Prepare(gain, host);
  ASSERT_TRUE(gain.HasEquation());
  double volts = 4.0;
  const AdcVoltageReader read = [&volts](int adc) { return adc == 3 ? volts : 0.0; };
  // 1e8 * 10^(4/2) = 1e10. An ADC other than 3 would read 0 V and give 1e8.
  EXPECT_DOUBLE_EQ(gain.CurrentValue(read), 1e10);
  // References into vectors a descriptor has not read as 0; a result that is no number keeps the last value.
  gain.tableOrEquation = "A[2]+W[1]+LOG(V)";
  DescriptorFormula::Prepare(gain, host);
  volts = -1.0;
  // The logarithm of -1 is no number, so the 1e10 of the earlier equation stays, even across
  // Prepare.
  EXPECT_DOUBLE_EQ(gain.CurrentValue(read), 1e10);
  volts = 1.0;
  // 0 + 0 + LOG(1) = 0, a valid result that replaces the kept value.
  EXPECT_DOUBLE_EQ(gain.CurrentValue(read), 0.0);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(DescriptorFormula, AnEquationThatDoesNotCompileIsRefused) {
  FakeHost host;
  ChannelDescriptor temperature = ChannelDescriptor::DefaultForParameter("C");
  temperature.sourceKind = ChannelDescriptor::kSourceEquation;
  temperature.defaultValue = 21.0;
  temperature.tableOrEquation = "FOO(V)";
  DescriptorFormula::Prepare(temperature, host);
  EXPECT_FALSE(temperature.HasEquation());
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR IN FUNCTION STRING"});
  // Without a compiled equation the default value is returned, whatever the voltage.
  EXPECT_EQ(temperature.CurrentValue([](int) { return 2.0; }), 21.0);
}

TEST(DescriptorFormula, SettingsSetsPrepareEditedDescriptorsWithTheirPreparer) {
  FakeHost host;
  SettingsSets sets(host);
  sets.SetDescriptorPreparer(DescriptorFormula::Prepare);
  ChannelDescriptor& bandwidth = sets.Current().bandwidth;
  bandwidth.sourceKind = ChannelDescriptor::kSourceEquation;
  bandwidth.tableOrEquation = "1000*V";
  sets.PrepareDescriptor(bandwidth);
  EXPECT_DOUBLE_EQ(bandwidth.CurrentValue([](int) { return 10.0; }), 10000.0);
}

}  // namespace
