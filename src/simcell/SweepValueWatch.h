#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/Formula.h"
#include "model/MarkovSimulator.h"

class Model;

// Watches one simulated sweep for values the simulation cannot go on with, sample by sample: outputs that are
// no finite number, occupancies that leave 0 ... 1, and, at the holding potential and every voltage the sweep
// reaches (in 1 mV steps), a rate, state current, noise amplitude or leak that is no finite number or a rate
// below 0. Each finding says
// which formula, at which voltage and time, so that the sweep stops with that message instead of going on
// with numbers that mean nothing.
class SweepValueWatch {
 public:
  SweepValueWatch(const Model& model, const MarkovSimulator::SweepSettings& settings, double dtS, HostPort& host);

  // Before the preparation (which integrates at the holding potential with the circuit): the model there.
  std::optional<std::string> BeforePreparation(double holdingMv);
  // After it: the occupancies the cell settled to.
  std::optional<std::string> AfterPreparation(double holdingMv, const std::vector<double>& integrated);
  // After sample i (cheap while nothing is wrong and the voltage stays within 1 mV of the last one checked).
  std::optional<std::string> AfterSample(std::int32_t i, const MarkovSimulator::SampleOutputs& outputs,
                                         const std::vector<double>& integrated);

 private:
  // The model's values at voltageMv; a finding is described as happening at sample i.
  std::optional<std::string> CheckModelAt(double voltageMv, std::int32_t i);
  // The first occupancy that is no number or leaves 0 ... 1 (by more than the integration's slack), described.
  std::string BadOccupancy(const std::vector<double>& integrated) const;
  std::string Where(std::int32_t i, double voltageMv) const;

  const Model& model_;
  bool stochastic_;
  int clusters_;
  double dtS_;
  Formula leak_;
  bool leakUsed_;
  double occupancySlack_;
  double checkedVoltageMv_ = std::numeric_limits<double>::quiet_NaN();
  double lastVoltageMv_ = std::numeric_limits<double>::quiet_NaN();
};
