#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "base/ScreenPoint.h"

// The sample buffers shared by template building, the acquisition threads and the trace display.
// They are sized for the largest request so far and only grow; a growth discards their contents
// (new buffers are zero-filled). Not synchronised: the acquisition protocol decides who writes when.
class WorkingBuffers {
 public:
  static constexpr int kChannels = 4;

  WorkingBuffers() = default;
  WorkingBuffers(const WorkingBuffers&) = delete;
  WorkingBuffers& operator=(const WorkingBuffers&) = delete;

  // Makes every buffer large enough for a request of `bytes`; false (and capacity 0) when memory is short or
  // the growth would take more than the machine's physical memory.
  bool Ensure(std::size_t bytes);
  // What a growth for a request of `bytes` allocates over all buffers (only what is used is ever mapped).
  static std::uint64_t GrowthBytes(std::uint64_t bytes);
  // Whether the growth for `bytes` fits into physical memory of totalBytes (0: unknown, fits).
  static bool GrowthFits(std::uint64_t bytes, std::uint64_t totalBytes);
  // Bytes + 1 of the last successful growth; 0 before it or after a failed one.
  std::size_t Capacity() const { return capacity_; }

  // Per channel 0..3.
  std::span<std::int16_t> Display(int channel) const { return Typed<std::int16_t>(channels_[channel].display); }
  std::span<ScreenPoint> Points(int channel) const { return Typed<ScreenPoint>(channels_[channel].points); }
  std::span<ScreenPoint> KeptPoints(int channel) const { return Typed<ScreenPoint>(channels_[channel].keptPoints); }
  std::span<std::int32_t> TestAccumulator(int channel) const {
    return Typed<std::int32_t>(channels_[channel].testAccumulator);
  }
  std::span<std::int32_t> LeakAccumulator(int channel) const {
    return Typed<std::int32_t>(channels_[channel].leakAccumulator);
  }

  // Interleaved as the interface delivers them.
  std::span<std::int16_t> Recording() const { return Typed<std::int16_t>(recording_); }
  std::span<std::int16_t> LeakRecording() const { return Typed<std::int16_t>(leakRecording_); }
  // Templates hold one DAC value per point in the interface's DAC sample width.
  std::span<std::byte> StimulusTemplate() const { return Bytes(stimulusTemplate_); }
  std::span<std::byte> LeakTemplate() const { return Bytes(leakTemplate_); }
  std::span<std::byte> AlternateLeakTemplate() const { return Bytes(alternateLeakTemplate_); }
  std::span<std::byte> Scratch() const { return Bytes(scratch_); }

  // Sizes in bytes, as allocated.
  std::size_t DisplayBytes() const { return channels_[0].display.bytes; }
  std::size_t PointsBytes() const { return channels_[0].points.bytes; }
  std::size_t TestAccumulatorBytes() const { return channels_[0].testAccumulator.bytes; }
  std::size_t LeakAccumulatorBytes() const { return channels_[0].leakAccumulator.bytes; }
  std::size_t RecordingBytes() const { return recording_.bytes; }
  std::size_t TemplateBytes() const { return stimulusTemplate_.bytes; }

 private:
  struct FreeMemory {
    void operator()(std::byte* memory) const { std::free(memory); }
  };
  struct Buffer {
    std::unique_ptr<std::byte, FreeMemory> memory;
    std::size_t bytes = 0;
    bool Allocate(std::size_t size);
    void Release();
  };
  struct ChannelBuffers {
    Buffer display, points, keptPoints, testAccumulator, leakAccumulator;
  };

  template <typename T>
  static std::span<T> Typed(const Buffer& buffer) {
    return {reinterpret_cast<T*>(buffer.memory.get()), buffer.bytes / sizeof(T)};
  }
  static std::span<std::byte> Bytes(const Buffer& buffer) { return {buffer.memory.get(), buffer.bytes}; }
  void ReleaseAll();

  ChannelBuffers channels_[kChannels];
  Buffer recording_, leakRecording_, stimulusTemplate_, leakTemplate_, alternateLeakTemplate_, scratch_;
  std::size_t capacity_ = 0;
};
