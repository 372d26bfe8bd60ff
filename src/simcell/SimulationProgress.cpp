/*
 * Words the progress and the final message of a simulated sweep from counts handed in by the
 * caller; both functions keep no state and just return text.
 */
#include "simcell/SimulationProgress.h"

#include <algorithm>
#include <cmath>

std::string SimulationProgressLine(const SimulationProgress& progress) {
  const std::string elapsed = std::to_string(std::llround(progress.elapsedS)) + " s";
  std::string line = progress.computed > 0 ? "Simulated cell: sample " + std::to_string(progress.computed) + " of " +
                                                 std::to_string(progress.samples) + " after " + elapsed
                                           : "Simulated cell: still preparing the sweep of " +
                                                 std::to_string(progress.samples) + " samples after " + elapsed;
  // The divisor is at least 1, as no sample may be finished yet. The quotient is truncated: 12050
  // steps over 120 samples give 100, which does not exceed kStiffStepsPerSample, so the line does
  // not call the model stiff.
  const std::int64_t perSample = progress.integrationSteps / std::max<std::int64_t>(progress.computed, 1);
  if (perSample > kStiffStepsPerSample)
    line += ", " + std::to_string(perSample) + " integration steps per sample (the model is stiff)";
  if (progress.unfinishedIntervals > 0)
    line += ", " + std::to_string(progress.unfinishedIntervals) +
            " sample interval(s) could not be integrated and kept the values before them";
  return line;
}

std::string UnfinishedIntervalsLine(std::int32_t unfinished, std::int32_t samples) {
  // An empty text means there is nothing to report, so the caller can test for it instead of the
  // count.
  if (unfinished <= 0) return {};
  return "Simulated cell: " + std::to_string(unfinished) + " of " + std::to_string(samples) +
         " sample intervals of the sweep could not be integrated and kept the values before them (the model is too "
         "stiff for the integrator at this sample interval)";
}
