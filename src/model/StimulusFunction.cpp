#include "model/StimulusFunction.h"

StimulusFunction StimulusFunction::Constant(double voltageMv) {
  StimulusFunction function;
  function.constantMv_ = voltageMv;
  return function;
}

StimulusFunction StimulusFunction::Sampled(const double* samplesMv, int count, double dtS) {
  StimulusFunction function;
  if (samplesMv && count > 0) {
    function.samples_ = samplesMv;
    function.count_ = count;
    function.dtS_ = dtS;
  }
  return function;
}

int StimulusFunction::IndexAt(double position) const {
  if (!(position > 0.0)) return 0;
  return position < count_ - 1 ? static_cast<int>(position) : count_ - 1;
}

double StimulusFunction::At(double timeS) const {
  if (!samples_) return constantMv_;
  const double position = timeS / dtS_;
  const int k = IndexAt(position);
  const int next = k + 1 < count_ ? k + 1 : count_ - 1;
  return samples_[k] + (position - k) * (samples_[next] - samples_[k]);
}

bool StimulusFunction::ConstantOver(double startS, double endS, double& voltageMv) const {
  if (!samples_) {
    voltageMv = constantMv_;
    return true;
  }
  // Every time in the range reads samples first ... last; one more on either side covers rounding at the
  // ends of the range.
  int first = IndexAt(startS / dtS_) - 1;
  int last = IndexAt(endS / dtS_) + 2;
  if (first < 0) first = 0;
  if (last > count_ - 1) last = count_ - 1;
  const double value = samples_[first];
  for (int k = first + 1; k <= last; ++k)
    if (!(samples_[k] == value)) return false;
  voltageMv = value + 0.0;  // as At gives it: a -0 sample reads as +0
  return true;
}
