/*
 * Gives each failure of the simulated driver a negative status number and pairs that number with
 * an English sentence. A call answers with one of the constants, and SimulatedErrorText later
 * turns the number back into words, so a status alone carries the whole error and no state is kept
 * between the two. The constants and the function are inline, so several sources can include them
 * without clashing definitions.
 */
#pragma once

#include <string>

#include "hw/nidaqmx/api/NidaqmxApi.h"

// The status codes the simulated driver answers with, and their texts.
inline constexpr nidaqmx::Status kErrorInvalidTask = -200088;
inline constexpr nidaqmx::Status kErrorNullPointer = -200604;
inline constexpr nidaqmx::Status kErrorNoChannels = -200478;
inline constexpr nidaqmx::Status kErrorNoSuchDevice = -200220;
inline constexpr nidaqmx::Status kErrorNoSuchChannel = -200170;
inline constexpr nidaqmx::Status kErrorMixedChannels = -200489;
inline constexpr nidaqmx::Status kErrorNoSuchTerminal = -89120;
inline constexpr nidaqmx::Status kErrorBadTiming = -200077;
inline constexpr nidaqmx::Status kErrorRateTooHigh = -200332;
inline constexpr nidaqmx::Status kErrorNoOutputData = -200462;
inline constexpr nidaqmx::Status kErrorTaskRunning = -200479;
inline constexpr nidaqmx::Status kErrorTaskNotRunning = -200473;
inline constexpr nidaqmx::Status kErrorWrongTaskKind = -200429;
inline constexpr nidaqmx::Status kErrorOverwritten = -200279;
inline constexpr nidaqmx::Status kErrorReadTimedOut = -200284;
inline constexpr nidaqmx::Status kErrorWaitTimedOut = -200560;
inline constexpr nidaqmx::Status kErrorNotSupported = -200197;
inline constexpr nidaqmx::Status kErrorBufferTooSmall = -200228;
// The status an injected failure answers with when the test names none.
inline constexpr nidaqmx::Status kErrorInjected = -50103;

// A switch over compile-time constants, so two constants given the same number stop the build as
// duplicate case labels. A new constant needs a case here as well; without one it still compiles,
// but its text falls through to the general wording at the end.
inline std::string SimulatedErrorText(nidaqmx::Status code) {
  switch (code) {
    // Success has an empty text, not a sentence, and is caught here so that it cannot reach the
    // default branch and be called a warning.
    case 0:
      return "";
    case kErrorInvalidTask:
      return "The task handle does not name an existing task.";
    case kErrorNullPointer:
      return "A pointer argument is null.";
    case kErrorNoChannels:
      return "The task has no channels.";
    case kErrorNoSuchDevice:
      return "The device name is not known to the system.";
    case kErrorNoSuchChannel:
      return "The physical channel does not exist on this device.";
    case kErrorMixedChannels:
      return "The channel does not fit the channels already in the task.";
    case kErrorNoSuchTerminal:
      return "The trigger source terminal does not exist on this device.";
    case kErrorBadTiming:
      return "The sample rate, the sample mode or the sample count is not valid.";
    case kErrorRateTooHigh:
      return "The sample rate exceeds the maximum rate of the device.";
    case kErrorNoOutputData:
      return "The output cannot start: no samples were written to its buffer.";
    case kErrorTaskRunning:
      return "The operation is not possible while the task runs.";
    case kErrorTaskNotRunning:
      return "The operation needs a running task.";
    case kErrorWrongTaskKind:
      return "The operation does not fit the channels of the task.";
    case kErrorOverwritten:
      return "Samples were overwritten in the input buffer before they were read.";
    case kErrorReadTimedOut:
      return "The samples asked for had not been acquired when the read timed out.";
    case kErrorWaitTimedOut:
      return "The task was not done within the timeout.";
    case kErrorNotSupported:
      return "The property is not supported by this device.";
    case kErrorBufferTooSmall:
      return "The buffer is too small for the text.";
    case kErrorInjected:
      return "Simulated failure.";
    default:
      // The sign alone sorts codes without a case: -1 reads as an unknown error, 5 as an unknown
      // warning.
      return code < 0 ? "Unknown error." : "Unknown warning.";
  }
}
