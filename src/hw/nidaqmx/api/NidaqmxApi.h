#pragma once

#include <cstdint>

// The calls of the NI-DAQmx driver library that the back-end makes, declared by us from what it needs, with the
// few constants it passes. Every call answers a status: 0 for success, negative for an error, positive for a
// warning. The back-end binds them by name at run time; the simulated library defines them with these types.
namespace nidaqmx {

using TaskHandle = void*;
using Status = std::int32_t;
using Bool32 = std::uint32_t;

// --- values passed to the calls
inline constexpr std::int32_t kTerminalReferencedSingleEnded = 10083;
inline constexpr std::int32_t kTerminalBoardDefault = -1;
inline constexpr std::int32_t kUnitsVolts = 10348;
inline constexpr std::int32_t kEdgeRising = 10280;
inline constexpr std::int32_t kFiniteSamples = 10178;
inline constexpr std::int32_t kContinuousSamples = 10123;
// Samples per channel to read: everything available (with read-all-available on).
inline constexpr std::int32_t kReadAllAvailable = -1;
// Layout of multi-channel arrays.
inline constexpr Bool32 kGroupByChannel = 0;
inline constexpr Bool32 kGroupByScanNumber = 1;  // interleaved
// Lines of a digital channel.
inline constexpr std::int32_t kOneChannelPerLine = 0;
inline constexpr std::int32_t kOneChannelForAllLines = 1;

// --- attributes asked with DAQmxGetSystemInfoAttribute and DAQmxGetDeviceAttribute
inline constexpr std::int32_t kSystemDeviceNames = 6459;  // text: the device names, separated by ", "
inline constexpr std::int32_t kDeviceProductType = 1585;  // text
inline constexpr std::int32_t kDeviceMaxAiRate = 10636;   // float64, Hz (single channel)
inline constexpr std::int32_t kDeviceMaxAoRate = 10647;   // float64, Hz

// --- the calls
using CreateTask = Status(const char* taskName, TaskHandle* task);
using ClearTask = Status(TaskHandle task);
using StartTask = Status(TaskHandle task);
using StopTask = Status(TaskHandle task);
using WaitUntilTaskDone = Status(TaskHandle task, double timeoutS);
using CreateAIVoltageChan = Status(TaskHandle task, const char* physicalChannels, const char* nameToAssign,
                                   std::int32_t terminalConfig, double minimumV, double maximumV, std::int32_t units,
                                   const char* customScale);
using CreateAOVoltageChan = Status(TaskHandle task, const char* physicalChannels, const char* nameToAssign,
                                   double minimumV, double maximumV, std::int32_t units, const char* customScale);
using CreateDOChan = Status(TaskHandle task, const char* lines, const char* nameToAssign, std::int32_t lineGrouping);
using CreateDIChan = Status(TaskHandle task, const char* lines, const char* nameToAssign, std::int32_t lineGrouping);
using CfgSampClkTiming = Status(TaskHandle task, const char* source, double rateHz, std::int32_t activeEdge,
                                std::int32_t sampleMode, std::uint64_t samplesPerChannel);
using CfgDigEdgeStartTrig = Status(TaskHandle task, const char* triggerSource, std::int32_t edge);
using DisableStartTrig = Status(TaskHandle task);
using CfgImplicitTiming = Status(TaskHandle task, std::int32_t sampleMode, std::uint64_t samplesPerChannel);
using CfgOutputBuffer = Status(TaskHandle task, std::uint32_t samplesPerChannel);
using SetReadReadAllAvailSamp = Status(TaskHandle task, Bool32 on);
using SetRealTimeWaitForNextSampClkWaitMode = Status(TaskHandle task, std::int32_t mode);
using WaitForNextSampleClock = Status(TaskHandle task, double timeoutS, Bool32* isLate);
using ReadAnalogF64 = Status(TaskHandle task, std::int32_t samplesPerChannel, double timeoutS, Bool32 fillMode,
                             double* values, std::uint32_t arraySize, std::int32_t* samplesPerChannelRead,
                             Bool32* reserved);
using ReadBinaryI16 = Status(TaskHandle task, std::int32_t samplesPerChannel, double timeoutS, Bool32 fillMode,
                             std::int16_t* values, std::uint32_t arraySize, std::int32_t* samplesPerChannelRead,
                             Bool32* reserved);
using WriteBinaryI16 = Status(TaskHandle task, std::int32_t samplesPerChannel, Bool32 autoStart, double timeoutS,
                              Bool32 dataLayout, const std::int16_t* values, std::int32_t* samplesPerChannelWritten,
                              Bool32* reserved);
using WriteDigitalLines = Status(TaskHandle task, std::int32_t samplesPerChannel, Bool32 autoStart, double timeoutS,
                                 Bool32 dataLayout, const std::uint8_t* values, std::int32_t* samplesPerChannelWritten,
                                 Bool32* reserved);
using ReadDigitalLines = Status(TaskHandle task, std::int32_t samplesPerChannel, double timeoutS, Bool32 fillMode,
                                std::uint8_t* values, std::uint32_t arraySizeInBytes,
                                std::int32_t* samplesPerChannelRead, std::int32_t* bytesPerSample, Bool32* reserved);
using ReadDigitalU32 = Status(TaskHandle task, std::int32_t samplesPerChannel, double timeoutS, Bool32 fillMode,
                              std::uint32_t* values, std::uint32_t arraySize, std::int32_t* samplesPerChannelRead,
                              Bool32* reserved);
using WriteDigitalU8 = Status(TaskHandle task, std::int32_t samplesPerChannel, Bool32 autoStart, double timeoutS,
                              Bool32 dataLayout, const std::uint8_t* values, std::int32_t* samplesPerChannelWritten,
                              Bool32* reserved);
using WriteDigitalU16 = Status(TaskHandle task, std::int32_t samplesPerChannel, Bool32 autoStart, double timeoutS,
                               Bool32 dataLayout, const std::uint16_t* values, std::int32_t* samplesPerChannelWritten,
                               Bool32* reserved);
using WriteDigitalU32 = Status(TaskHandle task, std::int32_t samplesPerChannel, Bool32 autoStart, double timeoutS,
                               Bool32 dataLayout, const std::uint32_t* values, std::int32_t* samplesPerChannelWritten,
                               Bool32* reserved);
using GetErrorString = Status(Status errorCode, char* text, std::uint32_t size);
// Text attributes are asked with (char* text, std::uint32_t size), numeric ones with a pointer to the value.
using GetSystemInfoAttribute = Status(std::int32_t attribute, void* value, ...);
using GetDeviceAttribute = Status(const char* device, std::int32_t attribute, void* value, ...);
using GetDevProductType = Status(const char* device, char* text, std::uint32_t size);
using GetDevAOPhysicalChans = Status(const char* device, char* text, std::uint32_t size);
using GetDevDIPorts = Status(const char* device, char* text, std::uint32_t size);
using GetDevDOPorts = Status(const char* device, char* text, std::uint32_t size);

}  // namespace nidaqmx
