#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One task of the simulated driver: its channels (all of one kind, on one device), its timing and trigger, and
// what it has acquired or is generating.
struct SimulatedTask {
  enum class Kind { None, AnalogInput, AnalogOutput, DigitalOutput, DigitalInput };
  enum class Run { Idle, Armed, Running, Done };

  std::string name;
  Kind kind = Kind::None;
  int device = -1;
  std::vector<int> channels;  // input or output numbers, or line numbers
  std::string channelText;    // the channel names as given, joined with ", "
  double rangeVolts = 10.0;

  bool timed = false;
  double rateHz = 0.0;
  bool continuous = false;
  std::uint64_t samplesPerChannel = 0;
  bool triggeredByPfi0 = false;
  bool readAllAvailable = false;
  std::uint32_t outputBufferSamples = 0;

  Run run = Run::Idle;
  double startS = 0.0;

  // analog input: a ring of `capacity` points, every channel of a point together
  std::vector<double> ring;
  std::uint64_t capacity = 0;
  std::uint64_t produced = 0;
  std::uint64_t consumed = 0;

  // analog output: the written points in volts, every channel of a point together
  std::vector<double> output;
  std::uint64_t outputPoints = 0;

  int ChannelCount() const { return static_cast<int>(channels.size()); }
  double EndS() const { return startS + static_cast<double>(samplesPerChannel) / rateHz; }
};
