#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What differs between the ITC-16 and the ITC-18 as the back-ends drive them: the instruction words, the tick
// length, the calls' names and the size of the transfer buffer. Everything else the twins share.
class ItcDeviceModel {
 public:
  static constexpr int kMaximumChannels = 4;

  static const ItcDeviceModel& Itc16();
  static const ItcDeviceModel& Itc18();

  bool IsItc18() const { return itc18_; }
  // "ITC16" or "ITC18", as the messages name the device.
  const std::string& Name() const { return name_; }
  // The prefix of the device library's function names.
  std::string FunctionName(const char* operation) const { return name_ + "_" + operation; }
  // "AdDaItc16" or "AdDaItc18", as the time-out messages name the back-end.
  std::string BackendName() const { return "AdDa" + std::string(itc18_ ? "Itc18" : "Itc16"); }
  std::size_t ScratchSamples() const { return itc18_ ? 1048576 : 32768; }
  // Ticks of the single readings and writes: 10 µs per instruction.
  int SingleValueTicks() const { return itc18_ ? 8 : 10; }
  std::string TooManyChannelsAlert() const { return "ERROR in " + name_ + ": cannot stim/sample more than 4 channels"; }

  // --- instruction words
  std::int32_t AdcSelect(int input) const;
  std::int32_t DacSelect(int output) const;
  std::int32_t NoDac() const { return itc18_ ? 0x3800 : 0x40; }
  std::int32_t DigitalOutputInstruction() const { return AdcSelect(0) | (itc18_ ? 0xE800 : 0x40); }
  std::int32_t SingleReading(int input) const { return AdcSelect(input) | (itc18_ ? 0xF800 : 0x40); }
  std::int32_t SingleDacWrite(int output) const { return DacSelect(output) | AdcSelect(0) | (itc18_ ? 0xC000 : 0); }
  // The list of one frame: the word at m - 1 - i samples inputs[i]; with a DAC, the word at 0 drives it.
  static constexpr int kNoDac = -1;
  std::vector<std::int32_t> AcquisitionList(std::span<const std::int16_t> inputs, int dacOutput) const;

  // The device's tick count for one instruction of an m-input frame, or the alert that refuses the interval.
  struct Ticks {
    int ticks = 0;
    const char* alert = nullptr;  // "sample time to small" or "sample time to large"; null when accepted
  };
  Ticks TicksFor(double sampleIntervalS, int channels) const;

 private:
  ItcDeviceModel(bool itc18, std::string name) : itc18_(itc18), name_(std::move(name)) {}

  bool itc18_;
  std::string name_;
};
