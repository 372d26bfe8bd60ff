#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "acq/ToneOutput.h"
#include "acq/WorkerThread.h"
#include "hw/alsa/ToneSink.h"

class HostPort;

// The seal test's tone: a worker that synthesises the sine block by block and streams it to a sink, retuned at
// any moment with the phase running on. InitSineTone opens the device once as a test; when it does not open
// there is no audio device and every later call does nothing. Called on the user-interface thread; stopping
// and destruction join the workers.
class AudioSineOutThread : public ToneOutput {
 public:
  // The workers' names, as the system lists its threads.
  static constexpr const char* kSineThreadName = "quarbel-tone";
  static constexpr const char* kBeepThreadName = "quarbel-beep";

  // A new, closed sink for each stream (the sine, a beep, the test open).
  using SinkMaker = std::function<std::unique_ptr<ToneSink>()>;

  explicit AudioSineOutThread(SinkMaker makeSink);
  ~AudioSineOutThread() override;
  AudioSineOutThread(const AudioSineOutThread&) = delete;
  AudioSineOutThread& operator=(const AudioSineOutThread&) = delete;

  // The tone on the ALSA device the profile names, initialised.
  static std::unique_ptr<AudioSineOutThread> OnProfileDevice(HostPort& host);

  void InitSineTone();
  bool AudioPresent() const { return audioPresent_; }

  void StartSineTone() override;
  void StopSineTone() override;
  void SetSineToneFrequency(double hz) override;
  bool SineToneRunning() const override;
  // From a stop on; the worker ends after the block it is writing.
  bool StopRequested() const { return stop_; }
  // Plays on a stream of its own beside the sine; ignored while the previous beep still plays.
  void Beep(double hz, int milliseconds) override;

 private:
  void Run(ToneSink& sink);
  static void PlayBeep(ToneSink& sink, double hz, int milliseconds);
  void JoinSine();

  SinkMaker makeSink_;
  bool initialised_ = false;
  bool audioPresent_ = true;
  // Serialises start, stop and retuning.
  mutable std::mutex busy_;
  bool running_ = false;
  double requestedHz_ = 0.0;
  std::atomic<double> currentHz_{0.0};
  std::atomic<bool> stop_{false};
  std::unique_ptr<WorkerThread> sine_;
  std::unique_ptr<WorkerThread> beep_;
};
