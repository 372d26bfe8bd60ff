/*
 * Runs the start-up steps in a fixed order and words the two mode boxes. The steps are callbacks:
 * an unset one is skipped, and an unset recovery or data-file step counts as the answer false. The
 * settings record is read and also changed, since storing is switched off in it when no data file
 * results.
 */
#include "app/shell/FirstDrawing.h"

#include "app/shell/InterfaceChoice.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

std::string FirstDrawing::RecordingModeText(int recordingMode) {
  // This text stays for a number outside 0 to 4, such as 5 or -1.
  const char* mode = "**** UNDEFINED RECORDING MODE *****";
  switch (recordingMode) {
    case 0:
      mode = "**** INSIDE OUT *****";
      break;
    case 1:
      mode = "**** CELL ATTACHED *****";
      break;
    case 2:
      mode = "**** OUTSIDE OUT *****";
      break;
    case 3:
      mode = "**** WHOLE CELL *****";
      break;
    case 4:
      mode = "**** VOLTAGE CLAMP *****";
      break;
  }
  return std::string("The recording mode is \r\n\r\n") + mode;
}

std::string FirstDrawing::ClampModeText(int clampMode) {
  const char* mode = "**** UNDEFINED CLAMP MODE *****";
  if (clampMode == 0) mode = "**** VOLTAGE CLAMP *****";
  if (clampMode == 1) mode = "**** CURRENT CLAMP *****";
  return std::string("The clamp mode is \r\n\r\n") + mode;
}

void FirstDrawing::Run(HostPort& host, const InterfaceChoice& choice, SettingsRecord& current, const Steps& steps) {
  if (steps.createControls) steps.createControls();
  if (!choice.interfaceOn && steps.openInterfaceDialog) steps.openInterfaceDialog();
  if (steps.startViewTimers) steps.startViewTimers();
  // Recovery comes before the data-file question because its answer decides whether that question
  // is asked. The test in front matters, as calling an empty std::function throws.
  const bool recovered = steps.recoverJournals && steps.recoverJournals();
  if (current.storeOnFile != 0 && !recovered) {
    const bool haveFile = steps.askForDataFile && steps.askForDataFile();
    if (!haveFile) current.storeOnFile = 0;
  }
  if (current.showRecordingModeOnStartup != 0 && choice.kind != InterfaceChoice::kOffline)
    host.MessageBox("Recording Mode", RecordingModeText(current.recordingMode));
  if (current.showClampModeOnStartup != 0 && choice.kind != InterfaceChoice::kOffline)
    host.MessageBox("Clamp Mode", ClampModeText(current.currentClamp));
}
