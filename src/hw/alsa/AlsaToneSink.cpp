/*
 * Streams 16-bit mono samples to an ALSA playback device through one owned PCM handle. Open
 * acquires and configures the handle, Write feeds it in blocking calls and reports each accepted
 * piece to the pacer, and Close drops whatever is still queued. A caller that wants the tail heard
 * must therefore call Drain before Close.
 */
#include "hw/alsa/AlsaToneSink.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "base/HostPort.h"
#include "hw/alsa/SineToneGenerator.h"

namespace {
// An empty function is installed because a null handler would bring back ALSA's default one, which
// prints to stderr.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The handler is process-wide, so it is set once, however many sinks are opened.
void SilenceAlsaMessages() {
  static std::once_flag silenced;
  std::call_once(silenced, [] { snd_lib_error_set_handler(IgnoreAlsaMessage); });
}
}  // namespace

std::string AlsaToneSink::ProfileDevice(HostPort& host) {
  const std::string device = host.ProfileString(kProfileSection, kDeviceEntry, kDefaultDevice);
  return device.empty() ? kDefaultDevice : device;
}

AlsaToneSink::AlsaToneSink(std::string device) : device_(std::move(device)) {}

AlsaToneSink::~AlsaToneSink() { Close(); }

// Dropping first discards the queued frames, so closing does not wait for them. The unique_ptr
// calls this only for a non-null handle.
void AlsaToneSink::PcmCloser::operator()(_snd_pcm* pcm) const {
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
}

bool AlsaToneSink::Open() {
  Close();
  SilenceAlsaMessages();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  // Ownership passes to pcm_ before Configure, which works on pcm_ and whose failure is undone by
  // the reset below.
  pcm_.reset(pcm);
  if (!Configure()) {
    pcm_.reset();
    return false;
  }
  pacer_.Restart();
  return true;
}

bool AlsaToneSink::Configure() {
  snd_pcm_t* pcm = pcm_.get();
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_uframes_t period = SineToneGenerator::kBlockSamples;
  // 1024 * 4 = 4096 frames. The "near" calls below write back what the device really grants, and
  // the start threshold and wake-up level use those values.
  snd_pcm_uframes_t buffer = period * SineToneGenerator::kRingBlocks;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 || snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 || snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
      snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, SineToneGenerator::kSampleRate, 0) < 0 ||
      snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr) < 0 ||
      snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) < 0 || snd_pcm_hw_params(pcm, hw) < 0)
    return false;
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  // Sound starts once the ring is full, so the first blocks do not run dry.
  return snd_pcm_sw_params_current(pcm, sw) >= 0 && snd_pcm_sw_params_set_start_threshold(pcm, sw, buffer) >= 0 &&
         snd_pcm_sw_params_set_avail_min(pcm, sw, period) >= 0 && snd_pcm_sw_params(pcm, sw) >= 0 &&
         snd_pcm_prepare(pcm) >= 0;
}

bool AlsaToneSink::Write(std::span<const std::int16_t> samples) {
  if (!pcm_) return false;
  while (!samples.empty()) {
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm_.get(), samples.data(), samples.size());
    if (written < 0) {
      // An underrun (the writer was held up) or a suspend: the stream is restarted and the block written again.
      if (snd_pcm_recover(pcm_.get(), static_cast<int>(written), 1) < 0) return false;
      continue;
    }
    // ALSA may accept only part of the samples, so the loop goes on with the rest. With one
    // channel, a frame is one sample.
    samples = samples.subspan(static_cast<std::size_t>(written));
    pacer_.Played(static_cast<std::size_t>(written));
  }
  return true;
}

void AlsaToneSink::Drain() {
  if (pcm_) snd_pcm_drain(pcm_.get());
}

void AlsaToneSink::Close() { pcm_.reset(); }
