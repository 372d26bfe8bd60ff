/*
 * Plays a continuous sine and short beeps, each on its own worker thread with its own sink.
 * InitSineTone must come first, because starting and beeping do nothing until it has found a
 * device. The sine worker shares only two atomics with its controller, the current frequency and
 * the stop flag, and looks at both once per block.
 */
#include "hw/alsa/AudioSineOutThread.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "hw/alsa/AlsaToneSink.h"
#include "hw/alsa/SineToneGenerator.h"

namespace {
constexpr int kLongestBeepMs = 5000;
}

AudioSineOutThread::AudioSineOutThread(SinkMaker makeSink) : makeSink_(std::move(makeSink)) {}

AudioSineOutThread::~AudioSineOutThread() {
  JoinSine();
  beep_.reset();
}

std::unique_ptr<AudioSineOutThread> AudioSineOutThread::OnProfileDevice(HostPort& host) {
  // The device name is copied into the closure, so later streams need neither the host nor the
  // profile.
  auto tone = std::make_unique<AudioSineOutThread>(
      [device = AlsaToneSink::ProfileDevice(host)] { return std::make_unique<AlsaToneSink>(device); });
  tone->InitSineTone();
  return tone;
}

void AudioSineOutThread::InitSineTone() {
  if (initialised_) return;
  std::unique_ptr<ToneSink> sink = makeSink_();
  audioPresent_ = sink->Open();
  sink->Close();
  initialised_ = true;
}

void AudioSineOutThread::StartSineTone() {
  if (!initialised_ || !audioPresent_) return;
  std::lock_guard lock(busy_);
  if (running_) return;
  // A finished or stopped worker is joined before stop_ is cleared; otherwise it could miss its
  // stop. The frequency is set before the start because Run tunes its generator from it.
  JoinSine();
  stop_ = false;
  currentHz_ = requestedHz_;
  sine_ = std::make_unique<WorkerThread>();
  running_ = sine_->Start([this, sink = std::shared_ptr<ToneSink>(makeSink_())] { Run(*sink); });
}

void AudioSineOutThread::StopSineTone() {
  if (!initialised_ || !audioPresent_) return;
  std::lock_guard lock(busy_);
  if (!running_) return;
  JoinSine();
  running_ = false;
}

void AudioSineOutThread::SetSineToneFrequency(double hz) {
  if (!audioPresent_) return;
  std::lock_guard lock(busy_);
  if (hz == requestedHz_) return;
  // While no tone runs, only the request changes, and the next StartSineTone picks it up.
  requestedHz_ = hz;
  if (initialised_ && running_) currentHz_ = hz;
}

bool AudioSineOutThread::SineToneRunning() const {
  std::lock_guard lock(busy_);
  return running_;
}

void AudioSineOutThread::Beep(double hz, int milliseconds) {
  if (!initialised_ || !audioPresent_ || milliseconds <= 0) return;
  milliseconds = std::min(milliseconds, kLongestBeepMs);
  if (beep_ && !beep_->Ended()) return;
  beep_ = std::make_unique<WorkerThread>();
  beep_->Start(
      [sink = std::shared_ptr<ToneSink>(makeSink_()), hz, milliseconds] { PlayBeep(*sink, hz, milliseconds); });
}

void AudioSineOutThread::JoinSine() {
  // The flag must be set before the worker is destroyed, since the block loop ends on it or on a
  // failed write.
  stop_ = true;
  sine_.reset();
}

void AudioSineOutThread::Run(ToneSink& sink) {
  pthread_setname_np(pthread_self(), kSineThreadName);
  if (!sink.Open()) return;
  double tunedHz = currentHz_;
  SineToneGenerator generator(tunedHz);
  std::array<std::int16_t, SineToneGenerator::kBlockSamples> block{};
  while (!stop_) {
    // One read per block, so the comparison and the tuning use the same value.
    const double hz = currentHz_;
    if (hz != tunedHz) {
      generator.Tune(hz);
      tunedHz = hz;
    }
    generator.Fill(block);
    if (!sink.Write(block)) break;
  }
  sink.Close();
}

void AudioSineOutThread::PlayBeep(ToneSink& sink, double hz, int milliseconds) {
  pthread_setname_np(pthread_self(), kBeepThreadName);
  if (!sink.Open()) return;
  SineToneGenerator generator(hz);
  // 200 ms gives 200 * 44100 / 1000 = 8820 samples; the longest beep, 5000 ms, gives 220500.
  std::vector<std::int16_t> samples(
      static_cast<std::size_t>(static_cast<long long>(milliseconds) * SineToneGenerator::kSampleRate / 1000));
  generator.Fill(samples);
  // Close discards queued sound, so the end of the beep is heard only if it is drained first.
  if (sink.Write(samples)) sink.Drain();
  sink.Close();
}
