#pragma once

// The command voltage (mV) of an integration job as a function of the time (s) since its start: a constant,
// or samples one dt apart, linearly interpolated. The samples are not copied and must outlive the function.
class StimulusFunction {
 public:
  StimulusFunction() = default;
  static StimulusFunction Constant(double voltageMv);
  static StimulusFunction Sampled(const double* samplesMv, int count, double dtS);

  // At sample index k = integer part of t / dt limited to 0 ... n-1: s[k] + (t/dt - k) (s[k+1] - s[k]),
  // with k+1 limited to n-1.
  double At(double timeS) const;
  // True, with the value, when At gives exactly that value for every time in [startS, endS].
  bool ConstantOver(double startS, double endS, double& voltageMv) const;

 private:
  int IndexAt(double position) const;

  double constantMv_ = 0.0;
  const double* samples_ = nullptr;
  int count_ = 0;
  double dtS_ = 1.0;
};
