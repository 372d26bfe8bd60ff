/*
 * Hands the front panel callbacks into the main view; they capture references to the view's
 * commands and holding potential, so the view must outlive the panel's use of them.
 */
#include "app/control/PanelWiring.h"

#include "analysis/FrontPanelCore.h"
#include "app/mainview/MainViewCore.h"

void PanelWiring::Attach(FrontPanelCore& panel, MainViewCore& view, std::function<void()> showValues) {
  AcquisitionCommands& commands = view.Commands();
  HoldingPotential& holding = view.Holding();
  // Value() is called at each request, so the panel gets the holding potential of that moment, not
  // of the wiring.
  panel.SetHoldingSource([&holding] { return holding.Value(); });
  FrontPanelCore::Hooks hooks;
  hooks.showValues = std::move(showValues);
  hooks.sealTestCommand = [&commands] { commands.SealTest(); };
  hooks.breakAcquisition = [&commands] { commands.Break(); };
  hooks.acquisitionStarted = [&commands] { commands.KillRefreshTimer(); };
  panel.SetHooks(std::move(hooks));
  panel.SetContinuousSealTestStarter(
      [&commands](QrStimulation* testPulse) { return commands.StartContinuousSealTest(testPulse); });
}
