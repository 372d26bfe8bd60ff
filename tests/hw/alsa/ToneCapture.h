#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "hw/alsa/AudioSineOutThread.h"

// The streams a tone wrote, in memory, behind the sinks it makes. A gate can hold the writer after a block
// until the test lets it on, so a retune lands between known blocks. Waits give up after a few seconds, so a
// fault fails a test instead of hanging it.
class ToneCapture {
 public:
  static constexpr std::size_t kKeptSamples = 64 * 1024;

  struct Stream {
    bool opened = false;
    bool drained = false;
    bool closed = false;
    int writes = 0;
    std::vector<std::int16_t> samples;  // the first kKeptSamples
  };

  // Sinks that record here; with failOpen their devices never open.
  AudioSineOutThread::SinkMaker Maker(bool failOpen = false) {
    return [this, failOpen] { return std::make_unique<Sink>(*this, failOpen); };
  }

  // From now on a writer waits after each block until Allow lets it on.
  void Hold() {
    std::lock_guard lock(mutex_);
    allowed_ = 0;
    held_ = true;
  }
  void Allow(int writes) {
    std::lock_guard lock(mutex_);
    allowed_ += writes;
    changed_.notify_all();
  }
  void Free() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // A held writer is also let on once release says so.
  void ReleaseWhen(std::function<bool()> release) {
    std::lock_guard lock(mutex_);
    release_ = std::move(release);
  }

  bool WaitForWrites(std::size_t stream, int writes) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return stream < streams_.size() && streams_[stream].writes >= writes; });
  }
  bool WaitForClosed(std::size_t stream) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return stream < streams_.size() && streams_[stream].closed; });
  }

  std::vector<Stream> Streams() const {
    std::lock_guard lock(mutex_);
    return streams_;
  }

 private:
  class Sink : public ToneSink {
   public:
    Sink(ToneCapture& capture, bool failOpen) : capture_(capture), failOpen_(failOpen) {}
    bool Open() override {
      std::lock_guard lock(capture_.mutex_);
      index_ = capture_.streams_.size();
      capture_.streams_.push_back({});
      capture_.streams_[index_].opened = !failOpen_;
      return !failOpen_;
    }
    bool Write(std::span<const std::int16_t> samples) override {
      std::unique_lock lock(capture_.mutex_);
      Stream& stream = capture_.streams_[index_];
      const std::size_t room = kKeptSamples - std::min(kKeptSamples, stream.samples.size());
      stream.samples.insert(stream.samples.end(), samples.begin(), samples.begin() + std::min(room, samples.size()));
      ++stream.writes;
      capture_.changed_.notify_all();
      while (capture_.held_ && capture_.allowed_ == 0 && !(capture_.release_ && capture_.release_()))
        capture_.changed_.wait_for(lock, std::chrono::milliseconds(1));
      if (capture_.held_ && capture_.allowed_ > 0) --capture_.allowed_;
      return true;
    }
    void Drain() override {
      Update([](Stream& stream) { stream.drained = true; });
    }
    void Close() override {
      if (index_ != kNone) Update([](Stream& stream) { stream.closed = true; });
    }

   private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    template <class Change>
    void Update(Change change) {
      std::lock_guard lock(capture_.mutex_);
      change(capture_.streams_[index_]);
      capture_.changed_.notify_all();
    }

    ToneCapture& capture_;
    bool failOpen_;
    std::size_t index_ = kNone;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Stream> streams_;
  bool held_ = false;
  int allowed_ = 0;
  std::function<bool()> release_;
};
