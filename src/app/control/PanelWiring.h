#pragma once

#include <functional>

class FrontPanelCore;
class MainViewCore;

// The front panel on the main view, as every program with both wires them: the panel reads the view's holding
// potential, and its seal test, break and own acquisitions (the zap) go through the view's commands.
struct PanelWiring {
  // showValues: the panel shows its values again (its widget, or nothing without one).
  static void Attach(FrontPanelCore& panel, MainViewCore& view, std::function<void()> showValues);
};
