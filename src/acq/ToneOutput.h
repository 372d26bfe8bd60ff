#pragma once

// The seal test's tone: a continuous sine whose frequency may change at any moment, and a short beep. Called on
// the user-interface thread. An output without a sound device does nothing and reports nothing.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;

  // Starting a running tone and stopping a stopped one change nothing.
  virtual void StartSineTone() = 0;
  virtual void StopSineTone() = 0;
  virtual void SetSineToneFrequency(double hz) = 0;
  virtual bool SineToneRunning() const = 0;
  // A tone of hz for milliseconds, besides the sine.
  virtual void Beep(double hz, int milliseconds) = 0;
};
