/*
 * Copies a model into plain records and rebuilds a model from such records. From reads the model
 * without changing it and keeps formulas as their texts. ApplyTo clears the model's structure,
 * then adds states before the transitions that refer to them by index, with updates deferred until
 * all the content is in.
 */
#include "model/ModelFileContent.h"

#include <algorithm>
#include <map>
#include <utility>

ModelFileContent ModelFileContent::From(const Model& model) {
  ModelFileContent content;
  content.rateVoltageDivisor = model.RateVoltageDivisor();
  content.stateVoltageDivisor = model.StateVoltageDivisor();
  content.currentDivisor = model.CurrentDivisor();
  content.parameters = model.Parameters();
  content.fitFlags = model.FitFlags();
  content.alternativeFlags = model.AlternativeFlags();
  for (int k = 0; k < model.NumberOfStates(); ++k) {
    const State& state = model.StateAt(k);
    StateRecord record;
    record.label = state.label;
    record.current = state.current.text;
    record.sigmaValue = state.sigmaValue;
    record.index = state.index;
    record.reserved1 = state.reserved1;
    record.x = state.x;
    record.y = state.y;
    record.sigma = state.sigma.text;
    record.reserved2 = state.reserved2;
    record.initialProbability = state.initialProbability.text;
    content.states.push_back(std::move(record));
  }
  // Walking from in the outer loop and to in the inner one yields the order by from, then to. A
  // null entry means no transition and is skipped, while an inactive rate is kept along with its
  // flag.
  for (int from = 0; from < model.NumberOfStates(); ++from) {
    for (int to = 0; to < model.NumberOfStates(); ++to) {
      const Rate* rate = model.RateEntry(from, to);
      if (rate) content.transitions.push_back({from, to, rate->formula.text, rate->fast, rate->active});
    }
  }
  for (int k = 0; k < model.NumberOfVariables(); ++k) content.variables.push_back(model.Variable(k).text);
  for (int k = 0; k < model.NumberOfFunctions(); ++k) content.functions.push_back(model.Function(k).text);
  content.currentFunction = model.CurrentFunction().text;
  content.calculateCurrentFunction = model.CalculateCurrentFunction();
  content.automaticCurrent = model.AutomaticCurrent();
  content.useChannelCurrent = model.UseChannelCurrent();
  content.reserve = model.FileReserve();
  content.initialProbabilityValues = model.InitialProbabilityValues();
  content.initialProbabilityFitFlags = model.InitialProbabilityFitFlags();
  return content;
}

void ModelFileContent::ApplyTo(Model& model) const {
  // Deferral spans all the setters below, so the model is not updated from a half-filled
  // structure.
  model.SetUpdatesDeferred(true);
  model.ResetStructure();
  model.SetRateVoltageDivisor(rateVoltageDivisor);
  model.SetStateVoltageDivisor(stateVoltageDivisor);
  model.SetCurrentDivisor(currentDivisor);
  model.Parameters() = parameters;
  model.FitFlags() = fitFlags;
  model.AlternativeFlags() = alternativeFlags;
  model.FileReserve() = reserve;
  model.InitialProbabilityValues() = initialProbabilityValues;
  model.InitialProbabilityFitFlags() = initialProbabilityFitFlags;

  for (const StateRecord& record : states) {
    State state;
    state.label = record.label;
    state.current.text = record.current;
    state.sigma.text = record.sigma;
    state.initialProbability.text = record.initialProbability;
    state.x = record.x;
    state.y = record.y;
    state.reserved1 = record.reserved1;
    state.reserved2 = record.reserved2;
    const int k = model.AddState(state);
    // A negative index means the model refused the state, so there is no place for its values. The
    // record carries the current only as text, hence the 0.0, while sigma comes with its stored
    // number.
    if (k >= 0) model.SetStateValues(k, 0.0, record.sigmaValue);
  }
  // The model keeps one fast flag per pair of directions; a pair stored with two is fast when either is.
  std::map<std::pair<int, int>, bool> fastPairs;
  // minmax gives both directions the same key, and a new map entry starts as false. With 2 to 0
  // fast and 0 to 2 not, both use key (0, 2): the flag becomes true and both rates are set as
  // fast.
  for (const TransitionRecord& transition : transitions)
    fastPairs[std::minmax(transition.from, transition.to)] |= transition.fast;
  // This needs a second pass, because the flag of a pair is known only once both of its directions
  // have been seen.
  for (const TransitionRecord& transition : transitions)
    model.SetRate(transition.from, transition.to, transition.text,
                  fastPairs[std::minmax(transition.from, transition.to)], transition.active);
  for (const std::string& text : variables) model.AddVariable(text);
  for (const std::string& text : functions) model.AddFunction(text);
  model.SetCurrentFunction(currentFunction);
  model.SetCalculateCurrentFunction(calculateCurrentFunction);
  model.SetUseChannelCurrent(useChannelCurrent);
  model.SetUpdatesDeferred(false);
  // The single update comes last, when states, transitions, variables and functions are all in
  // place.
  model.Update();
}
