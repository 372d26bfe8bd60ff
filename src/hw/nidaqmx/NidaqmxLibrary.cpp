/*
 * Fills the structure's function pointers by looking up each driver call by its exported name, so
 * the program needs no link-time dependency on the driver. The result is all or nothing: callers
 * test what Bind returns before calling through a member. The pointers lead into the loaded
 * library, which must stay loaded for as long as they are used.
 */
#include "hw/nidaqmx/NidaqmxLibrary.h"

#include "acq/DynamicLibrary.h"

// Each lookup pairs a name with the member that receives the address. The compiler cannot check
// that the text and the member's signature belong together, so a new call needs both to agree.
bool NidaqmxLibrary::Bind(const DynamicLibrary& library, HostPort& host) {
  // The && chain stops at the first failed lookup, so later names are not tried. If DAQmxStartTask
  // were missing, CreateTask and ClearTask would already be set.
  const bool bound =
      library.Bind("DAQmxCreateTask", CreateTask, host) && library.Bind("DAQmxClearTask", ClearTask, host) &&
      library.Bind("DAQmxStartTask", StartTask, host) && library.Bind("DAQmxStopTask", StopTask, host) &&
      library.Bind("DAQmxWaitUntilTaskDone", WaitUntilTaskDone, host) &&
      library.Bind("DAQmxCreateAIVoltageChan", CreateAIVoltageChan, host) &&
      library.Bind("DAQmxCreateAOVoltageChan", CreateAOVoltageChan, host) &&
      library.Bind("DAQmxCreateDOChan", CreateDOChan, host) && library.Bind("DAQmxCreateDIChan", CreateDIChan, host) &&
      library.Bind("DAQmxCfgSampClkTiming", CfgSampClkTiming, host) &&
      library.Bind("DAQmxCfgDigEdgeStartTrig", CfgDigEdgeStartTrig, host) &&
      library.Bind("DAQmxDisableStartTrig", DisableStartTrig, host) &&
      library.Bind("DAQmxCfgOutputBuffer", CfgOutputBuffer, host) &&
      library.Bind("DAQmxSetReadReadAllAvailSamp", SetReadReadAllAvailSamp, host) &&
      library.Bind("DAQmxReadAnalogF64", ReadAnalogF64, host) &&
      library.Bind("DAQmxWriteBinaryI16", WriteBinaryI16, host) &&
      library.Bind("DAQmxWriteDigitalLines", WriteDigitalLines, host) &&
      library.Bind("DAQmxReadDigitalLines", ReadDigitalLines, host) &&
      library.Bind("DAQmxGetErrorString", GetErrorString, host) &&
      library.Bind("DAQmxGetSystemInfoAttribute", GetSystemInfoAttribute, host) &&
      library.Bind("DAQmxGetDeviceAttribute", GetDeviceAttribute, host) &&
      library.Bind("DAQmxGetDevAOPhysicalChans", GetDevAOPhysicalChans, host) &&
      library.Bind("DAQmxGetDevDIPorts", GetDevDIPorts, host) &&
      library.Bind("DAQmxGetDevDOPorts", GetDevDOPorts, host) &&
      library.Bind("DAQmxGetDevProductType", GetDevProductType, host) &&
      library.Bind("DAQmxReadBinaryI16", ReadBinaryI16, host) &&
      library.Bind("DAQmxReadDigitalU32", ReadDigitalU32, host) &&
      library.Bind("DAQmxCfgImplicitTiming", CfgImplicitTiming, host) &&
      library.Bind("DAQmxWriteDigitalU8", WriteDigitalU8, host) &&
      library.Bind("DAQmxWriteDigitalU16", WriteDigitalU16, host) &&
      library.Bind("DAQmxWriteDigitalU32", WriteDigitalU32, host) &&
      library.Bind("DAQmxWaitForNextSampleClock", WaitForNextSampleClock, host) &&
      library.Bind("DAQmxSetRealTimeWaitForNextSampClkWaitMode", SetRealTimeWaitForNextSampClkWaitMode, host);
  // Assigning a fresh object puts the pointers set before the failure back to null.
  if (!bound) *this = NidaqmxLibrary{};
  return bound;
}
