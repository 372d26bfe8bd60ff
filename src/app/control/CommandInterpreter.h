#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "app/control/CommandOutcome.h"
#include "app/control/ParsedCommand.h"
#include "settings/SettingsRecord.h"

class DigitalLines;
class FrontPanelCore;
class HostPort;
class MainViewCore;
class PolluxController;

// Carries out one command of the command language on the main view, the front panel, the digital lines and the
// motor controller, after echoing it to the message window. A failing command writes its message and stops the
// string.
class CommandInterpreter {
 public:
  static constexpr int kAnalogOutputs = 8;
  static constexpr int kDisplayChannels = 4;

  struct Parts {
    MainViewCore& view;
    FrontPanelCore* panel = nullptr;  // null: the front panel's commands say it is missing
    DigitalLines& lines;
    std::function<void()> digitalButtonsChanged;
    std::function<PolluxController*()> pollux;  // null or returning null: no controller exists
  };

  explicit CommandInterpreter(Parts parts);

  CommandOutcome Interpret(const ParsedCommand& command);

 private:
  using Handler = CommandOutcome (CommandInterpreter::*)(const ParsedCommand&);
  using DisplayValues = std::array<double, SettingsRecord::kDisplayChannels>;

  CommandOutcome Dispatch(const ParsedCommand& command);
  CommandOutcome Fail(const std::string& message);
  // A real argument that is a finite number, or the message and a stop.
  bool FiniteArgument(const ParsedCommand& command, double& value);
  bool Idle() const;
  bool RecordingRuns() const;
  SettingsRecord& Settings();
  HostPort& Host();
  void RepaintFrontPanel();
  // Display settings changed: the scaling forgotten, a snapshot while idle, the controls shown again.
  void Refresh();

  CommandOutcome Wait(const ParsedCommand& command);
  CommandOutcome Comment(const ParsedCommand& command);
  CommandOutcome DoNothing(const ParsedCommand& command);
  CommandOutcome Command(const ParsedCommand& command);
  CommandOutcome Pollux(const ParsedCommand& command);
  CommandOutcome HoldingPotential(const ParsedCommand& command);
  CommandOutcome SealTest(const ParsedCommand& command);
  CommandOutcome AnalogOutput(const ParsedCommand& command);
  CommandOutcome DigitalLine(const ParsedCommand& command);
  CommandOutcome DigitalWord(const ParsedCommand& command);
  CommandOutcome Sweep(const ParsedCommand& command);
  CommandOutcome Filter(const ParsedCommand& command);
  CommandOutcome Average(const ParsedCommand& command);
  CommandOutcome PlaySound(const ParsedCommand& command);
  CommandOutcome Switch(const ParsedCommand& command);
  CommandOutcome Store(const ParsedCommand& command);
  CommandOutcome Break(const ParsedCommand& command);
  CommandOutcome Stop(const ParsedCommand& command);
  CommandOutcome Clear(const ParsedCommand& command);
  CommandOutcome ResetTimer(const ParsedCommand& command);
  CommandOutcome ResetScales(const ParsedCommand& command);
  CommandOutcome RsCm(const ParsedCommand& command);
  CommandOutcome SetMode(const ParsedCommand& command);
  CommandOutcome DisplayGain(const ParsedCommand& command);
  CommandOutcome Gain(const ParsedCommand& command);
  CommandOutcome DisplayOffset(const ParsedCommand& command);
  // "G" and "OFF": the display gain or offset of the channel named by the keyword's character at channelAt.
  CommandOutcome SetDisplayValue(const ParsedCommand& command, std::size_t channelAt, const char* tooLarge,
                                 DisplayValues SettingsRecord::*values);
  CommandOutcome Zap(const ParsedCommand& command);
  CommandOutcome ZapDuration(const ParsedCommand& command);
  CommandOutcome ZapAmplitude(const ParsedCommand& command);

  Parts parts_;
  std::map<std::string, Handler, std::less<>> handlers_;
};
