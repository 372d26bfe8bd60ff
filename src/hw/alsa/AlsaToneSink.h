#pragma once

#include <memory>
#include <string>

#include "hw/alsa/PlaybackPacer.h"
#include "hw/alsa/ToneSink.h"

class HostPort;
struct _snd_pcm;

// The tone on an ALSA playback device: 16-bit mono at 44100 Hz in periods of one block, a ring of four of them.
// ALSA's own messages are kept off the terminal: a machine without sound just plays nothing.
class AlsaToneSink : public ToneSink {
 public:
  static constexpr const char* kProfileSection = "SoundSection";
  static constexpr const char* kDeviceEntry = "AudioDevice";
  static constexpr const char* kDefaultDevice = "default";

  // The device named in the profile.
  static std::string ProfileDevice(HostPort& host);

  explicit AlsaToneSink(std::string device);
  ~AlsaToneSink() override;

  bool Open() override;
  bool Write(std::span<const std::int16_t> samples) override;
  void Drain() override;
  void Close() override;

 private:
  struct PcmCloser {
    void operator()(_snd_pcm* pcm) const;
  };

  bool Configure();

  std::string device_;
  std::unique_ptr<_snd_pcm, PcmCloser> pcm_;
  PlaybackPacer pacer_;
};
