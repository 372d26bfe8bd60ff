#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/Model.h"
#include "model/ModelFileReserve.h"

// Everything a model file holds, as plain texts and numbers. A file is read into a copy of the model's own
// content, so that what an older layout lacks keeps its present value, and the model takes the content in one
// step only when the whole file has been read.
struct ModelFileContent {
  struct StateRecord {
    std::string label = "0";
    std::string current = "0";
    double sigmaValue = 0.0;
    int index = -1;
    int reserved1 = 0;
    double x = 0.5;
    double y = 0.5;
    std::string sigma = "0";
    int reserved2 = 0;
    std::string initialProbability = "1";
  };
  struct TransitionRecord {
    int from = 0;
    int to = 0;
    std::string text;
    bool fast = false;
    bool active = true;
  };

  double rateVoltageDivisor = 1.0;
  double stateVoltageDivisor = 1.0;
  double currentDivisor = 1.0;
  std::array<double, Model::kParameterCount> parameters{};
  std::array<int, Model::kParameterCount> fitFlags{};
  std::array<int, Model::kParameterCount> alternativeFlags{};
  std::vector<StateRecord> states;
  std::vector<TransitionRecord> transitions;  // ordered by from, then to
  std::vector<std::string> variables;
  std::vector<std::string> functions;
  std::string currentFunction;
  bool calculateCurrentFunction = false;
  bool automaticCurrent = false;
  bool useChannelCurrent = true;
  ModelFileReserve reserve;
  std::array<double, Model::kMaxStates> initialProbabilityValues{};
  std::array<int, Model::kMaxStates> initialProbabilityFitFlags{};

  static ModelFileContent From(const Model& model);
  // Replaces the model's structure and values with this content and updates the model once. Every formula
  // must parse (the reader checks them); a state or transition the model refuses is left out.
  void ApplyTo(Model& model) const;
};
