#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FakeHost.h"
#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/InterfaceConversions.h"
#include "data/QrSeries.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "settings/SettingsRecord.h"
#include "simcell/SimulatedCellBackend.h"
#include "stim/StimMath.h"

// Model texts for the tests; rates in 1/s, currents in pA.
namespace test_models {

// Two states that both carry A[0] pA, so every occupancy carries exactly that current.
inline std::string ConstantCurrent(double currentPa) {
  return "STATES:\n"
         "#0;A; i=A[0]; sigma =0; initprob =1; x = 0.2; y = 0.5\n"
         "#1;B; i=A[0]; sigma =0; initprob =0; x = 0.8; y = 0.5\n"
         "RATES:\n"
         "FROM 0 TO 1:100\n"
         "FROM 1 TO 0:100\n"
         "PARAMETERS:\n"
         "a[0]=" +
         std::to_string(currentPa) + "\n";
}

// Closed <-> open with opening 1000 exp(V/25) and closing 1000 exp(-V/25); the open state carries V + 90 pA.
inline const char* const kGatedTwoState =
    "STATES:\n"
    "#0;C; i=0; sigma =0; initprob =1; x = 0.2; y = 0.5\n"
    "#1;O; i=V+90; sigma =0; initprob =0; x = 0.8; y = 0.5\n"
    "RATES:\n"
    "FROM 0 TO 1:1000*EXP(V/25)\n"
    "FROM 1 TO 0:1000*EXP(-V/25)\n";

inline const char* const kOneState =
    "STATES:\n"
    "#0;C; i=0; sigma =0; initprob =1; x = 0.5; y = 0.5\n"
    "RATES:\n";

}  // namespace test_models

inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

inline std::string ExampleFile(const std::string& name) {
  return std::string(QUARBEL_RESOURCES_DIR) + "/examples/" + name;
}

// The lines of an example text file; none when it cannot be read.
inline std::vector<std::string> ExampleLines(const std::string& name) {
  std::ifstream input(ExampleFile(name), std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return TextLines(text.str());
}

// Kind 6 behind the AD/DA layer with the application's model and simulator, and one sweep at a time driven
// as the pulsed-series thread drives it.
class SimulatedCellRig {
 public:
  static constexpr double kDtS = 1e-4;

  SimulatedCellRig() {
    adda.SetSettingsSource([this] { return &settings; });
    SimulatedCellBackend::Register(host, adda, simulator, state, [this] { return &settings; });
    adda.Initialize(static_cast<int>(InterfaceKind::MarkovModel));
    settings.modelIncludesRsCmLeak = 0;
    settings.modelNumberOfChannels = 1;
    series.ScaleFactor[0] = 1e-12;  // 1 count per pA
    series.ScaleFactor[1] = 1e-4;   // 10 counts per mV
    state.seriesTemplate = &series;
    state.holdingForInterface = -80.0;
  }

  SimulatedCellBackend& Backend() {
    return *static_cast<SimulatedCellBackend*>(adda.Backend(InterfaceKind::MarkovModel));
  }

  bool LoadModel(const std::string& text) { return ModelText::ApplyModelText(model, TextLines(text)).success; }

  // The 32-bit template of a command given in mV, as the stimulation builds it.
  std::vector<std::int32_t> Template(const std::vector<double>& commandMv) {
    const double countsPerMv = DacCountsPerMillivolt(adda, settings);
    std::vector<std::int32_t> counts;
    for (double mv : commandMv) counts.push_back(TruncateSaturated<std::int32_t>(mv * countsPerMv));
    return counts;
  }

  bool Start(int channels, const std::vector<std::int32_t>& stimulus, std::size_t spareSamples = 0, double dtS = kDtS) {
    const std::vector<std::int16_t> inputs(static_cast<std::size_t>(channels), 0);
    output.assign(stimulus.size() * static_cast<std::size_t>(channels) + spareSamples, kUntouched);
    scratch.assign(stimulus.size(), 0);
    return adda.StimAndSampleSeveralChannels(channels, inputs, 0, static_cast<int>(stimulus.size()), dtS, output,
                                             std::span<const std::int32_t>(stimulus), std::span<std::int32_t>(scratch));
  }

  // Polls until the sweep has ended (bounded in real time); the counts of every poll that went on.
  std::vector<std::int32_t> PollToEnd() {
    std::vector<std::int32_t> counts;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::int32_t available = -1;
    while (adda.ScanProgress(available)) {
      counts.push_back(available);
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::yield();
    }
    lastAvailable = available;
    return counts;
  }

  // Waits (bounded in real time) until the worker of the sweep has given up.
  bool WaitUntilFailed() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Backend().SimulationFailed() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return Backend().SimulationFailed();
  }

  bool Run(int channels, const std::vector<double>& commandMv, std::size_t spareSamples = 0) {
    if (!Start(channels, Template(commandMv), spareSamples)) return false;
    PollToEnd();
    return lastAvailable == static_cast<std::int32_t>(commandMv.size());
  }

  std::int16_t Sample(int channels, int point, int channel) const {
    return output[static_cast<std::size_t>(point) * static_cast<std::size_t>(channels) + channel];
  }

  static constexpr std::int16_t kUntouched = 0x7777;

  FakeHost host;
  AcquisitionState state;
  SettingsRecord settings;
  QrSeries series;
  Model model{host};
  MarkovSimulator simulator{model, host};
  AdDaInterface adda{host, state.clippingDetected};
  std::vector<std::int16_t> output;
  std::vector<std::int32_t> scratch;
  std::int32_t lastAvailable = -1;
};
