#pragma once

#include "acq/ToneOutput.h"

// The tone output of a machine without sound: it keeps what it was asked, and plays nothing.
class SilentToneOutput : public ToneOutput {
 public:
  void StartSineTone() override { running_ = true; }
  void StopSineTone() override { running_ = false; }
  void SetSineToneFrequency(double hz) override { frequencyHz_ = hz; }
  bool SineToneRunning() const override { return running_; }
  void Beep(double hz, int milliseconds) override {
    lastBeepHz_ = hz;
    lastBeepMs_ = milliseconds;
    ++beeps_;
  }

  double FrequencyHz() const { return frequencyHz_; }
  int Beeps() const { return beeps_; }
  double LastBeepHz() const { return lastBeepHz_; }
  int LastBeepMs() const { return lastBeepMs_; }

 private:
  bool running_ = false;
  double frequencyHz_ = 0.0;
  int beeps_ = 0;
  double lastBeepHz_ = 0.0;
  int lastBeepMs_ = 0;
};
