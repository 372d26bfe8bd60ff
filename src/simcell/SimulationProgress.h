#pragma once

#include <cstdint>
#include <string>

// The message line that tells how a slow simulated sweep goes on, so that a sweep that takes minutes (a stiff
// model, many channels) does not look frozen.

// A sweep reports once it has been simulated for this long, and again at this interval.
inline constexpr double kSimulationProgressAfterS = 5.0;
// More integration steps per sample than this mark a stiff model.
inline constexpr std::int64_t kStiffStepsPerSample = 100;

struct SimulationProgress {
  std::int32_t computed = 0;  // samples finished
  std::int32_t samples = 0;   // of the sweep
  double elapsedS = 0.0;
  std::int64_t integrationSteps = 0;
  std::int32_t unfinishedIntervals = 0;  // left as they were by the integrator
};

// "Simulated cell: sample 120 of 800 after 15 s, 50000 integration steps per sample (the model is stiff)" and,
// when there are any, the intervals the integrator could not finish.
std::string SimulationProgressLine(const SimulationProgress& progress);

// At the end of a sweep with intervals the integrator could not finish (their samples repeat the values before
// them): "Simulated cell: 37 of 800 sample intervals ..."; empty when there were none.
std::string UnfinishedIntervalsLine(std::int32_t unfinished, std::int32_t samples);
