#include "model/StochasticSimulation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "model/MarkovRandomSource.h"
#include "model/Model.h"
#include "model/ModelKinetics.h"

namespace {
constexpr double kElementaryChargeC = 1.60218e-19;
// Relative margin below exp(-T dt) under which a uniform draw certainly gives -ln(u)/T >= dt, whatever the
// rounding of the logarithm and the division.
constexpr double kStayMargin = 1e-7;
}  // namespace

StochasticSimulation::StochasticSimulation(ModelKinetics& kinetics, MarkovRandomSource& random)
    : kinetics_(kinetics), random_(random) {}

bool StochasticSimulation::PrepareStochastic(double voltageMv, int channelCount, double dtS) {
  prepared_ = false;
  if (!(dtS > 0.0) || channelCount < 1 || !kinetics_.GetModel().IsReady()) return false;
  try {
    channelStates_.resize(static_cast<std::size_t>(channelCount));
  } catch (const std::bad_alloc&) {
    return false;
  }
  stepCounter_ = -1;
  dtS_ = dtS;
  channelCount_ = channelCount;
  tableVoltage_ = voltageMv;
  prepared_ = true;
  // Everything evaluated afresh once per preparation; the table rebuilds during the run reuse it.
  kinetics_.SetVoltage(voltageMv, true);
  BuildStochasticTables(voltageMv);

  ModelKinetics::SteadyState steady;
  kinetics_.SteadyStateCurrent(steady);
  const int last = stateCount_ - 1;
  for (std::int32_t& state : channelStates_) {
    const double u = random_.Uniform();
    int chosen = last;
    double sum = 0.0;
    for (int s = 0; s < stateCount_; ++s) {
      sum += steady.probabilities[static_cast<std::size_t>(s)];
      if (u <= sum) {
        chosen = s;
        break;
      }
    }
    state = chosen;
  }
  counts_.assign(static_cast<std::size_t>(stateCount_), 0);
  for (const std::int32_t state : channelStates_) ++counts_[static_cast<std::size_t>(state)];
  return true;
}

void StochasticSimulation::BuildStochasticTables(double voltageMv) {
  tableVoltage_ = voltageMv;
  // The tables need no steady state; the preparation solves the one it draws from.
  kinetics_.EnsureVoltage(voltageMv, false);
  const Model& model = kinetics_.GetModel();
  const int n = kinetics_.StateCount();
  if (n != stateCount_) {
    stateCount_ = n;
    const auto count = static_cast<std::size_t>(n);
    rates_.assign(count * count, 0.0);
    jumpDistribution_.assign(count * count, 0.0);
    jumpCurrent_.assign(count * count, 0.0);
    exitRate_.assign(count, 0.0);
    stateCurrent_.assign(count, 0.0);
    stateSigma_.assign(count, 0.0);
    sigmaSquared_.assign(count, 0.0);
    noisy_.assign(count, 0);
    certainStay_.assign(count, 0);
  }
  useChannelCurrent_ = model.UseChannelCurrent();
  gatingOn_ = model.CalculateCurrentFunction();
  for (int i = 0; i < n; ++i) {
    const auto s = static_cast<std::size_t>(i);
    stateCurrent_[s] = useChannelCurrent_ ? kinetics_.StateCurrentValue(i) : 0.0;
    stateSigma_[s] = useChannelCurrent_ ? kinetics_.StateSigmaValue(i) : 0.0;
    sigmaSquared_[s] = stateSigma_[s] * stateSigma_[s];
    noisy_[s] = stateSigma_[s] != 0.0;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Charge over time, turned from A into pA: one elementary charge in 1e-5 s gives 1.60218e-14
      // A, about 0.016 pA.
      jumpCurrent_[Index(i, j)] = gatingOn_ ? kinetics_.Charge(i, j) * kElementaryChargeC / dtS_ * 1e12 : 0.0;
      rates_[Index(i, j)] = kinetics_.RateAt(voltageMv, i, j);
    }
  }
  for (int i = 0; i < n; ++i) {
    double total = 0.0;
    for (int j = 0; j < n; ++j) total += rates_[Index(i, j)];
    exitRate_[static_cast<std::size_t>(i)] = total;
    double running = 0.0;
    for (int j = 0; j < n; ++j) {
      running += rates_[Index(i, j)];
      // With a total of 0 this quotient has no meaning, but StochasticStep stops at its exit rate
      // test before NextState could read the row.
      jumpDistribution_[Index(i, j)] = running / total;
    }
    // A state without a positive exit rate never leaves; every draw then counts as a stay.
    std::uint32_t stay = UINT32_MAX;
    if (total > 0.0) {
      // For T = 100 per s and dt = 1e-4 s, exp(-0.01) is about 0.990, so roughly 99% of the draws
      // need no logarithm. A threshold below 1 becomes 0, which no draw meets because
      // StochasticStep discards raw zeros.
      const double threshold = std::exp(-total * dtS_) * (1.0 - kStayMargin) * MarkovRandomSource::kRawMax;
      stay = threshold >= 1.0 ? static_cast<std::uint32_t>(threshold) : 0;
    }
    certainStay_[static_cast<std::size_t>(i)] = stay;
  }
}

int StochasticSimulation::NextState(int from) {
  const double u = random_.Uniform();
  const double* row = jumpDistribution_.data() + Index(from, 0);
  for (int j = 0; j < stateCount_; ++j)
    if (u <= row[j]) return j;
  return stateCount_ - 1;
}

int StochasticSimulation::EndState(int s, double& jumps) {
  const double dt = dtS_;
  double tau = 0.0;
  for (;;) {
    std::uint32_t raw = random_.NextRaw();
    while (raw == 0) raw = random_.NextRaw();
    // Most channels stay put for the whole interval: a draw below exp(-T dt), with margin, decides that
    // without the logarithm.
    const auto state = static_cast<std::size_t>(s);
    if (tau == 0.0 && raw <= certainStay_[state]) return s;
    const double exitRate = exitRate_[state];
    if (!(exitRate > 0.0)) return s;
    const double next = tau - std::log(MarkovRandomSource::ToUniform(raw)) / exitRate;
    if (next >= dt) return s;
    tau = next;
    const int j = NextState(s);
    if (gatingOn_) jumps += jumpCurrent_[Index(s, j)];
    s = j;
  }
}

double StochasticSimulation::StochasticStep(double voltageMv) {
  if (!prepared_) return 0.0;
  if (voltageMv != tableVoltage_) BuildStochasticTables(voltageMv);
  double sample = 0.0;
  double variance = 0.0;
  if (stateCounts_) {
    // The channels only move between states: the currents follow from how many are in each.
    double jumps = 0.0;
    std::int32_t* counts = counts_.data();
    std::int32_t* states = channelStates_.data();
    const std::uint32_t* stay = certainStay_.data();
    const int n = static_cast<int>(channelStates_.size());
    int c = 0;
    while (c < n) {
      // The channels that certainly stay take one draw each, read straight from the generator's buffer.
      const std::uint32_t* words = nullptr;
      const int limit = std::min(n - c, random_.Window(words));
      int k = 0;
      while (k < limit) {
        const std::uint32_t raw = words[k];
        if (raw == 0 || raw > stay[states[c + k]]) break;
        ++k;
      }
      random_.Consume(k);
      c += k;
      if (k == limit) continue;
      // This one may move: its whole event loop, from its first draw.
      const int s = states[c];
      const int end = EndState(s, jumps);
      --counts[s];
      ++counts[end];
      states[c] = end;
      ++c;
    }
    sample = jumps;
    if (useChannelCurrent_) {
      for (int s = 0; s < stateCount_; ++s) {
        const double count = counts[s];
        sample += count * stateCurrent_[static_cast<std::size_t>(s)];
        if (noisy_[static_cast<std::size_t>(s)]) variance += count * sigmaSquared_[static_cast<std::size_t>(s)];
      }
    }
  } else {
    for (std::int32_t& channel : channelStates_) {
      const int s = EndState(channel, sample);
      if (useChannelCurrent_) {
        const auto state = static_cast<std::size_t>(s);
        sample += stateCurrent_[state];
        if (noisy_[state]) variance += sigmaSquared_[state];
      }
      channel = s;
    }
  }
  sample += std::sqrt(variance) * random_.StandardNormal();
  ++stepCounter_;
  return sample;
}
