#pragma once

#include "hw/nidaqmx/api/NidaqmxApi.h"

class DynamicLibrary;
class HostPort;

// The driver library's calls, looked up by name. Every one of them is required: a missing name is shown in an
// alert and fails the binding, and then none is left bound.
struct NidaqmxLibrary {
  // false after the alert of the first name that is missing.
  bool Bind(const DynamicLibrary& library, HostPort& host);

  nidaqmx::CreateTask* CreateTask = nullptr;
  nidaqmx::ClearTask* ClearTask = nullptr;
  nidaqmx::StartTask* StartTask = nullptr;
  nidaqmx::StopTask* StopTask = nullptr;
  nidaqmx::WaitUntilTaskDone* WaitUntilTaskDone = nullptr;
  nidaqmx::CreateAIVoltageChan* CreateAIVoltageChan = nullptr;
  nidaqmx::CreateAOVoltageChan* CreateAOVoltageChan = nullptr;
  nidaqmx::CreateDOChan* CreateDOChan = nullptr;
  nidaqmx::CreateDIChan* CreateDIChan = nullptr;
  nidaqmx::CfgSampClkTiming* CfgSampClkTiming = nullptr;
  nidaqmx::CfgDigEdgeStartTrig* CfgDigEdgeStartTrig = nullptr;
  nidaqmx::DisableStartTrig* DisableStartTrig = nullptr;
  nidaqmx::CfgOutputBuffer* CfgOutputBuffer = nullptr;
  nidaqmx::SetReadReadAllAvailSamp* SetReadReadAllAvailSamp = nullptr;
  nidaqmx::ReadAnalogF64* ReadAnalogF64 = nullptr;
  nidaqmx::WriteBinaryI16* WriteBinaryI16 = nullptr;
  nidaqmx::WriteDigitalLines* WriteDigitalLines = nullptr;
  nidaqmx::ReadDigitalLines* ReadDigitalLines = nullptr;
  nidaqmx::GetErrorString* GetErrorString = nullptr;
  nidaqmx::GetSystemInfoAttribute* GetSystemInfoAttribute = nullptr;
  nidaqmx::GetDeviceAttribute* GetDeviceAttribute = nullptr;
  nidaqmx::GetDevAOPhysicalChans* GetDevAOPhysicalChans = nullptr;
  nidaqmx::GetDevDIPorts* GetDevDIPorts = nullptr;
  nidaqmx::GetDevDOPorts* GetDevDOPorts = nullptr;
  // Looked up with the others, though the back-end does not call them.
  nidaqmx::GetDevProductType* GetDevProductType = nullptr;
  nidaqmx::ReadBinaryI16* ReadBinaryI16 = nullptr;
  nidaqmx::ReadDigitalU32* ReadDigitalU32 = nullptr;
  nidaqmx::CfgImplicitTiming* CfgImplicitTiming = nullptr;
  nidaqmx::WriteDigitalU8* WriteDigitalU8 = nullptr;
  nidaqmx::WriteDigitalU16* WriteDigitalU16 = nullptr;
  nidaqmx::WriteDigitalU32* WriteDigitalU32 = nullptr;
  nidaqmx::WaitForNextSampleClock* WaitForNextSampleClock = nullptr;
  nidaqmx::SetRealTimeWaitForNextSampClkWaitMode* SetRealTimeWaitForNextSampClkWaitMode = nullptr;
};
