/*
 * Carries out one parsed command at a time and tells the caller how to go on: continue, stop,
 * wait, delay or jump. Interpret echoes the command, then Dispatch looks for an exact keyword and
 * after that for a prefix followed by a channel character. The handlers check their arguments
 * first and then act on the view's commands, controls and settings, on the digital lines, the
 * front panel or the motor controller. No state of a command string is held here, so waits and
 * jumps are only requested through the returned outcome.
 */
#include "app/control/CommandInterpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "analysis/FrontPanelCore.h"
#include "app/control/DigitalLines.h"
#include "app/control/PolluxController.h"
#include "app/mainview/MainViewCore.h"
#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "settings/SettingsSets.h"
#include "stim/StimMath.h"

namespace {

using Toggle = DisplayControls::Toggle;

// One character for each bit of the std::uint64_t in DigitalWord; a longer word would shift by 64
// or more, which is undefined.
constexpr std::size_t kDigitalWordLength = 64;
constexpr int kMaximumAverageCount = 4000000;

// Switch uses the entry it finds without testing for the end of the table, so each keyword that
// handlers_ sends to Switch needs a row here.
constexpr std::pair<const char*, Toggle> kSwitches[] = {
    {"OVERLAY", Toggle::Overlay},
    {"OVERLAYALL", Toggle::OverlayAll},
    {"SUBTRACTLEAK", Toggle::LeakSubtraction},
    {"SHOWLEAK", Toggle::ShowPn},
    {"SUBTRACTBASELINE", Toggle::SubtractBaseline},
};

// The position in this list is the value stored in recordingMode, for example 3 for "WHOLECELL".
// Reordering the list would change the meaning of stored settings.
constexpr const char* kRecordingModes[] = {"INOUT", "ONCELL", "OUTSIDEOUT", "WHOLECELL", "VOLTAGECLAMP"};

// The channel of a keyword such as "A3" or "GAIN2": its character at position read as an integer, 0 for a non-digit.
int ChannelOf(const std::string& keyword, std::size_t position) {
  // A single character gives 0 to 9, so the callers need to test only the upper limit of a
  // channel.
  return ReadLeadingInteger(std::string_view(keyword).substr(position, 1));
}

// The length must be exactly one more than the prefix. "GAIN2" therefore has the form of "GAIN"
// but not of "G", although it begins with both.
bool IsForm(const std::string& keyword, std::string_view prefix) {
  return keyword.size() == prefix.size() + 1 && keyword.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Pollux and Switch serve several keywords each and look at command.keyword again to tell them
// apart.
CommandInterpreter::CommandInterpreter(Parts parts) : parts_(std::move(parts)) {
  handlers_ = {
      {"WAIT", &CommandInterpreter::Wait},
      {"COMMENT", &CommandInterpreter::Comment},
      {"POLLUX_MOVE_REL", &CommandInterpreter::Pollux},
      {"POLLUX_MOVE_ABS", &CommandInterpreter::Pollux},
      {"POLLUX_GO_HOME", &CommandInterpreter::Pollux},
      {"POLLUX_SET_HOME", &CommandInterpreter::Pollux},
      {"VHOLD", &CommandInterpreter::HoldingPotential},
      {"COMMAND", &CommandInterpreter::Command},
      {"STO", &CommandInterpreter::SealTest},
      {"DO", &CommandInterpreter::DigitalWord},
      {"SW", &CommandInterpreter::Sweep},
      {"FILTER", &CommandInterpreter::Filter},
      {"AVERAGE", &CommandInterpreter::Average},
      {"PLAYSOUND", &CommandInterpreter::PlaySound},
      {"OVERLAY", &CommandInterpreter::Switch},
      {"OVERLAYALL", &CommandInterpreter::Switch},
      {"SUBTRACTLEAK", &CommandInterpreter::Switch},
      {"SHOWLEAK", &CommandInterpreter::Switch},
      {"SUBTRACTBASELINE", &CommandInterpreter::Switch},
      {"STORE", &CommandInterpreter::Store},
      {"DONOTHING", &CommandInterpreter::DoNothing},
      {"BREAK", &CommandInterpreter::Break},
      {"STOP", &CommandInterpreter::Stop},
      {"CLEAR", &CommandInterpreter::Clear},
      {"RESETTIMER", &CommandInterpreter::ResetTimer},
      {"RESETSCALES", &CommandInterpreter::ResetScales},
      {"RSCM", &CommandInterpreter::RsCm},
      {"SETMODE", &CommandInterpreter::SetMode},
      {"ZAP", &CommandInterpreter::Zap},
      {"ZAPDURATION", &CommandInterpreter::ZapDuration},
      {"ZAPAMPLITUDE", &CommandInterpreter::ZapAmplitude},
  };
}

CommandOutcome CommandInterpreter::Interpret(const ParsedCommand& command) {
  // The echo comes before the dispatch, so that any message of the handler appears below the
  // command it belongs to.
  Host().WriteLine(command.Echo());
  return Dispatch(command);
}

// No exact keyword has the form of "A", "D", "G", "GAIN" or "OFF" followed by one character (apart from "DO",
// which "D" leaves to itself), so the exact keywords can be looked up first.
CommandOutcome CommandInterpreter::Dispatch(const ParsedCommand& command) {
  const std::string& keyword = command.keyword;
  if (const auto found = handlers_.find(keyword); found != handlers_.end()) return (this->*found->second)(command);
  if (IsForm(keyword, "A")) return AnalogOutput(command);
  if (IsForm(keyword, "D")) return DigitalLine(command);
  if (IsForm(keyword, "G")) return DisplayGain(command);
  if (IsForm(keyword, "GAIN")) return Gain(command);
  if (IsForm(keyword, "OFF")) return DisplayOffset(command);
  return Fail("Unknown command - terminate batch file processing");
}

// For errors that end the command string. Where the string may go on, a handler writes its message
// itself and returns Continue.
CommandOutcome CommandInterpreter::Fail(const std::string& message) {
  Host().WriteLine(message);
  return CommandOutcome::Stop();
}

// Keeps infinities and NaN out of the settings and the interface. The value is assigned even when
// the result is false, so a caller has to return before using it.
bool CommandInterpreter::FiniteArgument(const ParsedCommand& command, double& value) {
  value = command.Real();
  if (std::isfinite(value)) return true;
  Host().WriteLine("Number out of range in " + command.keyword + " - terminate batch file processing");
  return false;
}

HostPort& CommandInterpreter::Host() { return parts_.view.Context().host; }

SettingsRecord& CommandInterpreter::Settings() { return parts_.view.Settings(); }

bool CommandInterpreter::Idle() const { return parts_.view.Commands().Idle(); }

bool CommandInterpreter::RecordingRuns() const { return parts_.view.Commands().RecordingRunning(); }

void CommandInterpreter::RepaintFrontPanel() { parts_.view.Services().RepaintFrontPanel(); }

void CommandInterpreter::Refresh() { parts_.view.Controls().Changed(); }

// ---------------------------------------------------------------- processing

CommandOutcome CommandInterpreter::Wait(const ParsedCommand&) { return CommandOutcome::Wait(); }

CommandOutcome CommandInterpreter::DoNothing(const ParsedCommand&) { return CommandOutcome::Delay(); }

CommandOutcome CommandInterpreter::Command(const ParsedCommand& command) {
  // The target is passed on as parsed; with only one command in hand, it cannot be checked against
  // the string here.
  return CommandOutcome::Jump(command.Integer());
}

CommandOutcome CommandInterpreter::Comment(const ParsedCommand& command) {
  AcquisitionState& acquisition = parts_.view.Context().acquisition;
  // A comment is taken only during gap-free recording with no seal test running. Otherwise it is
  // dropped without a message and the string goes on.
  if (acquisition.gapFreeRunning && !acquisition.AnySealTestRunning()) acquisition.SetComment(command.argument);
  return CommandOutcome::Continue();
}

// ---------------------------------------------------------------- the motor controller

CommandOutcome CommandInterpreter::Pollux(const ParsedCommand& command) {
  // The source is asked at every command, since the controller may come into being after this
  // object. An empty source and a null controller are treated alike: a message, and the string
  // goes on.
  PolluxController* pollux = parts_.pollux ? parts_.pollux() : nullptr;
  if (pollux == nullptr) {
    Host().WriteLine("Pollux not initialized");
    return CommandOutcome::Continue();
  }
  double value = 0.0;
  // Only the two moves take a number. Homing commands skip the check, so their argument is never
  // read.
  const bool moves = command.keyword == "POLLUX_MOVE_REL" || command.keyword == "POLLUX_MOVE_ABS";
  if (moves && !FiniteArgument(command, value)) return CommandOutcome::Stop();
  bool done = false;
  if (command.keyword == "POLLUX_MOVE_REL")
    done = pollux->MoveRelative(value);
  else if (command.keyword == "POLLUX_MOVE_ABS")
    done = pollux->MoveAbsolute(value);
  else if (command.keyword == "POLLUX_GO_HOME")
    done = pollux->GoHome();
  else
    done = pollux->SetHome();
  // A failed movement is reported but does not end the string, unlike a move whose number is not
  // finite.
  if (!done) Host().WriteLine(pollux->LastError());
  return CommandOutcome::Continue();
}

// ---------------------------------------------------------------- the interface

CommandOutcome CommandInterpreter::HoldingPotential(const ParsedCommand& command) {
  double volts = 0.0;
  if (!FiniteArgument(command, volts)) return CommandOutcome::Stop();
  MainViewCore& view = parts_.view;
  // The command is in volts and SetHolding receives millivolts: -0.07 becomes -70. If it returns
  // false, neither the panel nor the interface is touched here.
  if (!view.Commands().SetHolding(volts * 1000.0)) return CommandOutcome::Continue();
  RepaintFrontPanel();
  // The interface is written directly only when no acquisition is active; otherwise this handler
  // leaves the output alone.
  if (Idle()) view.Holding().WriteToInterface(view.Context().adda, Settings());
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::AnalogOutput(const ParsedCommand& command) {
  const int channel = ChannelOf(command.keyword, 1);
  if (channel >= kAnalogOutputs) return Fail("Too large channel number in analog output: allowed range = 0 ... 7");
  double volts = 0.0;
  if (!FiniteArgument(command, volts)) return CommandOutcome::Stop();
  AdDaInterface& adda = parts_.view.Context().adda;
  // The cast forces a floating-point division. If the range were 32768 counts for 10.24 V, this
  // would give 3200 counts per volt, and 0.5 V would be written as 1600.
  const double countsPerVolt = static_cast<double>(adda.GetDACRange()) / adda.GetDAVoltageCRange();
  adda.write(channel, TruncateSaturated<std::int32_t>(countsPerVolt * volts));
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::DigitalLine(const ParsedCommand& command) {
  const int line = ChannelOf(command.keyword, 1);
  // Any integer other than 0 switches the line on. A line that cannot be set is reported, and the
  // string continues.
  if (!parts_.lines.SetLine(line, command.Integer() != 0))
    Host().WriteLine("Digital output line " + std::to_string(line) + " could not be set");
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::DigitalWord(const ParsedCommand& command) {
  const std::string_view bits = std::string_view(command.argument).substr(0, kDigitalWordLength);
  std::uint64_t word = 0;
  // The first character stands for bit 0, so "1010" gives bits 0 and 2, the word 5. Digits 1 to 9
  // set a bit; other characters and positions past the end of the argument leave it 0.
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] >= '1' && bits[i] <= '9') word |= std::uint64_t{1} << i;
  // The buttons are told only if SetWord succeeded, and only if a callback was supplied.
  if (parts_.lines.SetWord(word) && parts_.digitalButtonsChanged) parts_.digitalButtonsChanged();
  return CommandOutcome::Continue();
}

// ---------------------------------------------------------------- acquisitions

CommandOutcome CommandInterpreter::Sweep(const ParsedCommand& command) {
  const int index = command.Integer();
  // From here on the index is -1 for gap-free recording or the number of a sweep, 0 included.
  if (index < -1) return Fail("Sweep index < -1");
  AcquisitionCommands& commands = parts_.view.Commands();
  if (index >= 0) {
    commands.StartAbsolute(index);
    return CommandOutcome::Continue();
  }
  // Checked before the start, so that a missing service ends the string instead of letting later
  // commands run without a recording.
  if (!parts_.view.Services().Has(ViewService::GapFree))
    return Fail("SW -1: gap-free recording is not available - terminate batch file processing");
  commands.StartGapFree();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::SealTest(const ParsedCommand& command) {
  AcquisitionCommands& commands = parts_.view.Commands();
  const bool running = commands.SealTestRunning();
  // SealTest() switches between on and off. Without an argument it is always called; with one,
  // only if the wanted state differs, so "STO 1" leaves a running seal test alone.
  if (!command.HasArgument() || (command.Integer() != 0) != running) commands.SealTest();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Break(const ParsedCommand&) {
  parts_.view.Commands().Break();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Stop(const ParsedCommand&) {
  parts_.view.Commands().Stop();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Store(const ParsedCommand& command) {
  const bool on = Settings().storeOnFile != 0;
  // ToggleStore inverts the setting, so "STORE 1" must not reach it while storing is already on.
  if (!command.HasArgument() || (command.Integer() != 0) != on) parts_.view.Commands().ToggleStore();
  return CommandOutcome::Continue();
}

// ---------------------------------------------------------------- the view's settings

CommandOutcome CommandInterpreter::Filter(const ParsedCommand& command) {
  double hz = 0.0;
  if (!FiniteArgument(command, hz)) return CommandOutcome::Stop();
  // The sign is dropped before the comparison: -1000 and 1000 ask for the same filter, and an
  // unchanged frequency causes no update.
  hz = std::fabs(hz);
  if (hz != Settings().filterFrequencyHz) parts_.view.Controls().SetFilterFrequency(hz);
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Average(const ParsedCommand& command) {
  const int count = command.Integer();
  SettingsRecord& settings = Settings();
  if (count == settings.averageCount) return CommandOutcome::Continue();
  // The count stays within 1 to 4000000: 0 or a negative number becomes 1, and 5000000 becomes
  // 4000000.
  settings.averageCount = std::clamp(count, 1, kMaximumAverageCount);
  // The new count is stored in either case, but the view is not refreshed while a recording runs.
  if (!RecordingRuns()) Refresh();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::PlaySound(const ParsedCommand& command) {
  const bool on = command.Integer() != 0;
  SettingsRecord& settings = Settings();
  // This return is needed for correctness, not only for speed: TogglePlaySound takes no wanted
  // state, so calling it with the sound already as asked would reverse it.
  if (on == (settings.playSound != 0)) return CommandOutcome::Continue();
  // The panel's toggle also starts or stops the tone.
  if (parts_.panel != nullptr)
    parts_.panel->TogglePlaySound();
  else
    settings.playSound = on ? 1 : 0;
  if (!RecordingRuns()) Refresh();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Switch(const ParsedCommand& command) {
  const auto entry = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                  [&](const auto& candidate) { return command.keyword == candidate.first; });
  const Toggle toggle = entry->second;
  const bool on = DisplayControls::IsOn(Settings(), toggle);
  // Flip knows no target state either. "OVERLAY" alone inverts the switch, while "OVERLAY 1" does
  // so only if it is off.
  if (!command.HasArgument() || (command.Integer() != 0) != on) parts_.view.Controls().Flip(toggle);
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Clear(const ParsedCommand&) {
  parts_.view.Display().ClearScreen();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::ResetTimer(const ParsedCommand&) {
  parts_.view.Commands().ResetElapsedTimer();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::ResetScales(const ParsedCommand&) {
  parts_.view.Controls().ResetScales();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::SetMode(const ParsedCommand& command) {
  // The whole argument must equal a name in the list, with the same case. An unknown or empty mode
  // ends the string and leaves the setting as it was.
  const auto found = std::find(std::begin(kRecordingModes), std::end(kRecordingModes), command.argument);
  if (found == std::end(kRecordingModes)) return Fail("Incorrect recording mode");
  const int mode = static_cast<int>(found - std::begin(kRecordingModes));
  if (mode == Settings().recordingMode) return CommandOutcome::Continue();
  Settings().recordingMode = mode;
  Refresh();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::DisplayGain(const ParsedCommand& command) {
  // The channel character follows "G", hence position 1; for "OFF" in the next method it is
  // position 3.
  return SetDisplayValue(command, 1, "Too large channel number in set display gain", &SettingsRecord::displayGain);
}

CommandOutcome CommandInterpreter::DisplayOffset(const ParsedCommand& command) {
  return SetDisplayValue(command, 3, "Too large channel number in set display offset", &SettingsRecord::displayOffset);
}

// Shared by display gain and offset. The member pointer selects the array to write and also tells
// whether the rule against 0 applies, as an offset of 0 is valid.
CommandOutcome CommandInterpreter::SetDisplayValue(const ParsedCommand& command, std::size_t channelAt,
                                                   const char* tooLarge, DisplayValues SettingsRecord::*values) {
  const int channel = ChannelOf(command.keyword, channelAt);
  if (channel >= kDisplayChannels) return Fail(tooLarge);
  double value = 0.0;
  if (!FiniteArgument(command, value)) return CommandOutcome::Stop();
  // As the gain box refuses it: a gain of 0 draws the trace on its zero line, and nothing scales it back.
  if (values == &SettingsRecord::displayGain && value == 0.0) {
    // A gain of 0 is refused with a message and the old gain stays, but the string continues; a
    // channel that is too large ends it.
    Host().WriteLine("Display gain 0 not accepted");
    return CommandOutcome::Continue();
  }
  (Settings().*values)[channel] = value;
  parts_.view.Controls().Rescaled();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Gain(const ParsedCommand& command) {
  const int channel = ChannelOf(command.keyword, 4);
  if (channel >= kDisplayChannels) return Fail("Too large channel number in set gain");
  double gain = 0.0;
  if (!FiniteArgument(command, gain)) return CommandOutcome::Stop();
  // A running seal test does not block the change; any other acquisition does. The channel and the
  // number are checked earlier, so a bad one ends the string even during an acquisition.
  if (!Idle() && !parts_.view.Commands().SealTestRunning()) {
    Host().WriteLine("Gain change not accepted during acquisition");
    return CommandOutcome::Continue();
  }
  Settings().channelDescriptors[channel].value = gain;
  Refresh();
  return CommandOutcome::Continue();
}

// ---------------------------------------------------------------- the front panel

CommandOutcome CommandInterpreter::RsCm(const ParsedCommand& command) {
  // The work is done by the panel, so without one the string ends. PlaySound differs: it can fall
  // back on changing the setting.
  if (parts_.panel == nullptr) return Fail(command.keyword + ": there is no front panel");
  parts_.panel->RequestRsCm();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::Zap(const ParsedCommand& command) {
  // Tested before use because the panel pointer is optional and may be null.
  if (parts_.panel == nullptr) return Fail(command.keyword + ": there is no front panel");
  parts_.panel->Zap();
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::ZapDuration(const ParsedCommand& command) {
  double seconds = 0.0;
  if (!FiniteArgument(command, seconds)) return CommandOutcome::Stop();
  // Zero and negative durations are ignored without a message, so the previous duration stays in
  // force and the string goes on.
  if (seconds > 0.0) {
    Settings().zapDurationS = seconds;
    RepaintFrontPanel();
  }
  return CommandOutcome::Continue();
}

CommandOutcome CommandInterpreter::ZapAmplitude(const ParsedCommand& command) {
  double volts = 0.0;
  if (!FiniteArgument(command, volts)) return CommandOutcome::Stop();
  // Given in volts and stored in millivolts: 0.5 becomes 500. The sign is kept and 0 is accepted,
  // unlike for the duration.
  Settings().zapAmplitudeMv = volts * 1000.0;
  RepaintFrontPanel();
  return CommandOutcome::Continue();
}
