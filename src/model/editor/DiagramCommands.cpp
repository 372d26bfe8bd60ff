/*
 * Turns mouse events and menu choices of the state diagram into edits of the model. A right click
 * stores the state, pair or point it hits, and the menu commands work on that stored context
 * later; a left press stores the state that the release then moves. Commands that change more than
 * a position ask the guard before they prompt, so a locked model brings up no questions. A
 * cancelled prompt ends the command.
 */
#include "model/editor/DiagramCommands.h"

#include <tuple>

#include "base/HostPort.h"
#include "model/Model.h"
#include "model/ModelEditGuard.h"

DiagramCommands::DiagramCommands(Model& model, HostPort& host, const ModelEditGuard& guard)
    : model_(model), host_(host), guard_(guard) {}

// The result is the inverse of done: true means the model said no and the message was shown. The
// callers here ignore it, so EditState goes on to its next prompt after a refusal.
bool DiagramCommands::Refused(bool done, const char* message) {
  if (!done) host_.Sorry(message);
  return !done;
}

// --- mouse

void DiagramCommands::LeftButtonDown(PixelPoint point) {
  const int state = geometry_.StateAt(model_, point);
  if (state < 0) return;
  moving_ = true;
  movingState_ = state;
}

void DiagramCommands::LeftButtonUp(PixelPoint point) {
  // movingState_ keeps its old index after a move, so moving_ alone tells whether a press on a
  // state came before this release.
  if (!moving_) return;
  moving_ = false;
  // The position is only drawn, never read by a simulation, so a move needs no guard.
  const auto [x, y] = geometry_.PositionAt(point);
  Refused(model_.SetStatePosition(movingState_, x, y), "failed changing position");
}

void DiagramCommands::DoubleClick(PixelPoint point) {
  const int state = geometry_.StateAt(model_, point);
  // States are tested before pairs because a pair's band runs from centre to centre and so covers
  // part of both boxes.
  if (state >= 0) {
    EditState(state);
    return;
  }
  // A band counts as occupied even when the pair has no transition, since PairAt looks at
  // positions only; no state is created there.
  if (geometry_.PairAt(model_, point)) return;
  NewStateAt(point);
}

DiagramCommands::Menu DiagramCommands::RightButtonDown(PixelPoint point) {
  const int state = geometry_.StateAt(model_, point);
  if (state >= 0) {
    contextState_ = state;
    return Menu::State;
  }
  if (const auto pair = geometry_.PairAt(model_, point)) {
    contextPair_ = *pair;
    return Menu::Transition;
  }
  // Just one of the three contexts is set per click; the other two keep their earlier values.
  contextPoint_ = point;
  return Menu::EmptyArea;
}

// --- states

void DiagramCommands::NewStateAt(PixelPoint point) {
  if (!guard_.Allows()) return;
  State state;
  std::tie(state.x, state.y) = geometry_.PositionAt(point);
  // All four answers are collected before the model is touched, so cancelling any of them leaves
  // no half-made state.
  const auto label = host_.PromptText("label", "0");
  if (!label) return;
  const auto current = host_.PromptText("current", "0");
  if (!current) return;
  const auto sigma = host_.PromptText("sigma", "0");
  if (!sigma) return;
  const auto initial = host_.PromptText("Initial probability function", "1");
  if (!initial) return;
  state.label = *label;
  state.current.text = *current;
  state.sigma.text = *sigma;
  state.initialProbability.text = *initial;
  Refused(model_.AddState(state) >= 0, "Creation of state failed; probably bad function string");
}

void DiagramCommands::EditState(int k) {
  if (!guard_.Allows()) return;
  const auto state = model_.GetState(k);
  if (!state) {
    host_.Sorry("could not get state");
    return;
  }
  const auto label = host_.PromptText("label", state->label);
  if (!label) return;
  // Unlike in NewStateAt, each answer is stored before the next prompt: cancelling at sigma keeps
  // the new label and current.
  Refused(model_.SetStateLabel(k, *label), "failed changing label");
  const auto current = host_.PromptText("current", state->current.text);
  if (!current) return;
  Refused(model_.SetStateCurrent(k, *current), "failed changing current");
  const auto sigma = host_.PromptText("sigma", state->sigma.text);
  if (!sigma) return;
  Refused(model_.SetStateSigma(k, *sigma), "failed changing sigma");
  const auto initial = host_.PromptText("Initial popen function", state->initialProbability.text);
  if (!initial) return;
  Refused(model_.SetStateInitialProbability(k, *initial), "failed changing Initial popen function");
}

void DiagramCommands::DuplicateContextState() {
  if (!guard_.Allows()) return;
  Refused(model_.DuplicateState(contextState_), "Duplication failed");
}

void DiagramCommands::RemoveContextState() {
  if (!guard_.Allows() || !host_.Confirm("remove state")) return;
  Refused(model_.RemoveState(contextState_), "Removal failed");
}

// --- transitions

std::pair<int, int> DiagramCommands::Ends(Transition which) const {
  // With the context pair (2, 5), First gives 2 to 5 and Second gives 5 to 2.
  return which == Transition::First ? contextPair_ : std::make_pair(contextPair_.second, contextPair_.first);
}

DiagramCommands::TransitionMenuState DiagramCommands::TransitionMenu() const {
  TransitionMenuState menu;
  for (Transition which : {Transition::First, Transition::Second}) {
    const auto [from, to] = Ends(which);
    menu.exists[static_cast<int>(which)] = model_.GetRate(from, to).has_value();
  }
  menu.fastSlowEnabled = menu.exists[0] || menu.exists[1];
  return menu;
}

std::optional<std::string> DiagramCommands::AskTransitionText(int from, int to, const std::string& initial) {
  return host_.PromptText("Function from state " + std::to_string(from) + " to " + std::to_string(to), initial);
}

void DiagramCommands::NewTransition(Transition which) {
  if (!guard_.Allows()) return;
  const auto [from, to] = Ends(which);
  const auto text = AskTransitionText(from, to, "");
  if (!text) return;
  // A new transition takes over the flags of the opposite direction if there is one; otherwise it
  // starts slow and active.
  const auto reverse = model_.GetRate(to, from);
  const bool fast = reverse ? reverse->fast : false;
  const bool active = reverse ? reverse->active : true;
  Refused(model_.SetRate(from, to, *text, fast, active), "Failed");
}

void DiagramCommands::EditTransition(Transition which) {
  if (!guard_.Allows()) return;
  const auto [from, to] = Ends(which);
  const auto rate = model_.GetRate(from, to);
  if (!rate) return;
  const auto text = AskTransitionText(from, to, rate->text);
  if (!text) return;
  // SetRate takes the text and both flags together, so the flags that stay the same are passed
  // back as read.
  Refused(model_.SetRate(from, to, *text, rate->fast, rate->active), "Failed");
}

void DiagramCommands::DeleteTransition(Transition which) {
  if (!guard_.Allows()) return;
  const auto [from, to] = Ends(which);
  if (!model_.GetRate(from, to)) return;
  if (!host_.Confirm("delete transition from state " + std::to_string(from) + " to " + std::to_string(to))) return;
  model_.RemoveRate(from, to);
}

void DiagramCommands::ToggleActivation(Transition which) {
  if (!guard_.Allows()) return;
  const auto [from, to] = Ends(which);
  const auto rate = model_.GetRate(from, to);
  if (!rate) return;
  Refused(model_.SetRate(from, to, rate->text, rate->fast, !rate->active), "Failed");
}

void DiagramCommands::ToggleFastSlow() {
  if (!guard_.Allows()) return;
  // Only the first direction that exists is passed to SetRate. If the pair is (2, 5) and just 5 to
  // 2 exists, the first pass is skipped and the second flips that rate's flag.
  for (Transition which : {Transition::First, Transition::Second}) {
    const auto [from, to] = Ends(which);
    const auto rate = model_.GetRate(from, to);
    if (!rate) continue;
    Refused(model_.SetRate(from, to, rate->text, !rate->fast, rate->active), "Failed");
    return;
  }
}
