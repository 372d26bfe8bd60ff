/*
 * Prepares one sweep of a sequence as DAC counts in the shared working buffers. BuildTemplate asks
 * the sequence for its point count, turns it into a byte request, grows the buffers if the
 * machine's memory allows it, and hands the chosen buffer to MakeTemplate. A growth empties all
 * buffers, so templates built earlier are lost when a later, larger sweep is built.
 */
#include "stim/StimulusTemplates.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/HostPort.h"
#include "base/SystemMemory.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

TemplateKind TemplateFor(bool leak, bool alternate) {
  if (!leak) return TemplateKind::kStimulus;
  return alternate ? TemplateKind::kAlternateLeak : TemplateKind::kLeak;
}

double TemplateCountsPerMv(const QrStimulation& sequence, const TemplateContext& context) {
  return sequence.useAlternativeOutput != 0 && !context.sealTestRunning ? context.alternativeDacCountsPerMv
                                                                        : context.dacCountsPerMv;
}

std::optional<int> BuildTemplate(const QrStimulation& sequence, int k, bool leak, bool alternate, double vHoldMv,
                                 const SettingsRecord& settings, const TemplateContext& context,
                                 WorkingBuffers& buffers, HostPort& host) {
  const auto points = sequence.NumberOfPoints(k, host);
  if (!points) return std::nullopt;

  // The wider of the two sample widths counts, because the same request sizes both the templates
  // and the recording buffers.
  const std::uint64_t sampleBytes =
      static_cast<std::uint64_t>(std::max({context.dacSampleBytes, context.adcSampleBytes, 0}));
  const std::uint64_t channels = static_cast<std::uint64_t>(std::max(settings.numberOfChannels, 1));
  // Two channels with 10000 points of 2 bytes give 40000 bytes; the 64-bit factors keep the
  // product from overflowing int.
  const std::uint64_t sweepBytes = channels * static_cast<std::uint64_t>(*points) * sampleBytes;
  const std::uint64_t sharedBytes =
      channels * static_cast<std::uint64_t>(std::max(context.sharedMaxPoints, 0)) * sampleBytes;
  const std::uint64_t request = std::max(sweepBytes, sharedBytes);
  const std::uint64_t memory = SystemMemory().totalBytes;
  // Checked before Ensure so that the user gets the figures and the existing buffers survive a
  // refusal; Ensure releases them before its own check.
  if (!WorkingBuffers::GrowthFits(request, memory)) {
    host.Alert("Sequence \"" + sequence.name + "\" needs " +
               std::to_string(std::max<std::uint64_t>(request / (channels * sampleBytes), *points)) +
               " points per sweep on " + std::to_string(channels) + " channel(s): its working buffers would take " +
               ByteSizeText(WorkingBuffers::GrowthBytes(request)) + ", more than the " + ByteSizeText(memory) +
               " of memory of this machine");
    return std::nullopt;
  }
  // A failed growth leaves no buffers, which MakeTemplate reports.
  buffers.Ensure(static_cast<std::size_t>(request));

  const double countsPerMv = TemplateCountsPerMv(sequence, context);

  // Fetched after Ensure, since a growth frees the memory that earlier spans point to.
  std::span<std::byte> target;
  switch (TemplateFor(leak, alternate)) {
    case TemplateKind::kStimulus:
      target = buffers.StimulusTemplate();
      break;
    case TemplateKind::kLeak:
      target = buffers.LeakTemplate();
      break;
    case TemplateKind::kAlternateLeak:
      target = buffers.AlternateLeakTemplate();
      break;
  }
  if (!sequence.MakeTemplate(k, leak, alternate, vHoldMv, countsPerMv, target, context.dacSampleBytes, host)) {
    return std::nullopt;
  }
  return points;
}
