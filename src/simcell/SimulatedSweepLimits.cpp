/*
 * Estimates what one simulated sweep allocates and words the reason when its settings cannot be
 * simulated. The refusal tests the channel count before the size, so a stochastic count that is
 * out of range is reported as such and does not reach the byte estimate.
 */
#include "simcell/SimulatedSweepLimits.h"

#include "base/SystemMemory.h"

namespace {
constexpr std::uint64_t kArraysPerSample = 4;  // command, current, voltage, membrane current
}  // namespace

std::uint64_t SimulatedSweepBytes(const MarkovSimulator::SweepSettings& settings, std::int32_t points) {
  // A negative point count becomes 0 before the cast, which would otherwise wrap it to a huge
  // unsigned number. With 8-byte doubles, 800 points take 4 * 8 * 800 = 25600 bytes.
  std::uint64_t bytes = kArraysPerSample * sizeof(double) * static_cast<std::uint64_t>(points > 0 ? points : 0);
  if (settings.stochastic && settings.channelCount > 0)
    bytes += sizeof(std::int32_t) * static_cast<std::uint64_t>(settings.channelCount);
  return bytes;
}

std::string SimulatedSweepRefusal(const MarkovSimulator::SweepSettings& settings, std::int32_t points,
                                  std::uint64_t availableBytes) {
  const std::string channels = "\"No. Channels\" is " + std::to_string(settings.channelCount);
  if (settings.channelCount < 0) return channels + ": a cell cannot hold a negative number of channels";
  if (settings.stochastic && settings.channelCount < 1)
    return channels + ": the stochastic simulation needs at least one channel";
  // A count equal to the limit still passes. The deterministic simulation has no upper limit here
  // because its memory does not depend on the channel count.
  if (settings.stochastic && settings.channelCount > kMaxStochasticChannels)
    return channels + ": the stochastic simulation follows at most " + std::to_string(kMaxStochasticChannels) +
           " channels one by one (their states alone would take " +
           ByteSizeText(sizeof(std::int32_t) * static_cast<std::uint64_t>(settings.channelCount)) +
           "); use the deterministic simulation for more";
  const std::uint64_t bytes = SimulatedSweepBytes(settings, points);
  if (!FitsInAvailableMemory(bytes, MemoryFigures{0, availableBytes}))
    return "The simulated sweep of " + std::to_string(points) + " points" +
           (settings.stochastic ? " with " + channels : std::string()) + " needs " + ByteSizeText(bytes) +
           " of memory, more than the " + ByteSizeText(availableBytes) + " this machine has available";
  return {};
}
