#pragma once

#include <optional>
#include <string>
#include <utility>

#include "model/editor/DiagramGeometry.h"

class HostPort;
class Model;
class ModelEditGuard;

// What the mouse and the three context menus of the state diagram do to the model. Values are asked for
// with the host's prompts; refusals are "Sorry" boxes, confirmations "Please confirm" boxes.
class DiagramCommands {
 public:
  enum class Menu { State, Transition, EmptyArea };
  // Transition 1 runs from the first state of the context pair to the second, transition 2 back.
  enum class Transition { First = 0, Second = 1 };
  struct TransitionMenuState {
    bool exists[2] = {false, false};  // enables delete, edit and activation, disables new
    bool fastSlowEnabled = false;
  };

  DiagramCommands(Model& model, HostPort& host, const ModelEditGuard& guard);

  // The drawing area, taken at every drawing.
  void SetSize(int width, int height) { geometry_ = DiagramGeometry(width, height); }
  const DiagramGeometry& Geometry() const { return geometry_; }

  // --- mouse
  void LeftButtonDown(PixelPoint point);
  bool Moving() const { return moving_; }
  // Ends a move: the state is centred on the point.
  void LeftButtonUp(PixelPoint point);
  void DoubleClick(PixelPoint point);
  // Sets the context of the menu to open.
  Menu RightButtonDown(PixelPoint point);

  // --- empty-area and state menus
  void NewStateAt(PixelPoint point);
  void NewStateAtContextPoint() { NewStateAt(contextPoint_); }
  void EditState(int k);
  void EditContextState() { EditState(contextState_); }
  void DuplicateContextState();
  void RemoveContextState();
  int ContextState() const { return contextState_; }

  // --- transition menu, on the context pair
  std::pair<int, int> ContextPair() const { return contextPair_; }
  TransitionMenuState TransitionMenu() const;
  void NewTransition(Transition which);
  void EditTransition(Transition which);
  void DeleteTransition(Transition which);
  void ToggleActivation(Transition which);
  void ToggleFastSlow();

 private:
  std::pair<int, int> Ends(Transition which) const;
  std::optional<std::string> AskTransitionText(int from, int to, const std::string& initial);
  bool Refused(bool done, const char* message);

  Model& model_;
  HostPort& host_;
  const ModelEditGuard& guard_;
  DiagramGeometry geometry_{0, 0};
  int contextState_ = 0;
  std::pair<int, int> contextPair_{0, 1};
  PixelPoint contextPoint_;
  bool moving_ = false;
  int movingState_ = 0;
};
