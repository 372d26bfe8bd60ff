/*
 * Holds the driver's functions as pointers found at run time, so the program needs no link-time
 * dependency on the driver. All pointers start as nullptr, and calls may go through them only
 * after Bind has answered true. The signatures are written by hand, so nothing checks them against
 * the driver: a wrong width or order of parameters compiles and fails only when called.
 */
#pragma once

#include <cstdint>

// Bind takes both types by reference only, so declarations are enough here.
class DynamicLibrary;
class HostPort;

// The functions of the traditional NI-DAQ driver library the back-end uses, declared from what it needs of them
// and looked up by name. Every one answers a 16-bit status, 0 for success. Device numbers, ports, lines and
// channels are 16-bit; sample counts and intervals as the calls take them.
struct NidaqLibrary {
  using i16 = std::int16_t;
  using u16 = std::uint16_t;
  using u32 = std::uint32_t;
  using Status = i16;

  // Looks every function up; the first missing one shows the alert "Error in getting address of <name>; error:
  // <reason>" and answers false.
  bool Bind(const DynamicLibrary& library, HostPort& host);

  Status (*DIG_Line_Config)(i16 device, i16 port, i16 line, i16 direction) = nullptr;
  Status (*DIG_In_Line)(i16 device, i16 port, i16 line, i16* state) = nullptr;
  // deviceCode receives the number that NidaqBoard::Find looks up.
  Status (*Init_DA_Brds)(i16 device, i16* deviceCode) = nullptr;
  Status (*SCAN_Setup)(i16 device, i16 channels, i16* channelList, i16* gains) = nullptr;
  Status (*AI_Read)(i16 device, i16 channel, i16 gain, i16* reading) = nullptr;
  // Needs the gain the reading was taken with, or the volts come out wrongly scaled.
  Status (*AI_VScale)(i16 device, i16 channel, i16 gain, double gainAdjust, double offset, i16 reading,
                      double* volts) = nullptr;
  Status (*AO_Write)(i16 device, i16 channel, i16 value) = nullptr;
  Status (*AO_Update)(i16 device) = nullptr;
  Status (*AO_VScale)(i16 device, i16 channel, double volts, i16* value) = nullptr;
  Status (*AO_VWrite)(i16 device, i16 channel, double volts) = nullptr;
  Status (*DIG_Block_Clear)(i16 device, i16 group) = nullptr;
  Status (*DIG_Block_Check)(i16 device, i16 group, u32* remaining) = nullptr;
  Status (*DIG_SCAN_Setup)(i16 device, i16 group, i16 groupSize, i16* ports, i16 direction) = nullptr;
  Status (*DIG_Prt_Config)(i16 device, i16 port, i16 latchMode, i16 direction) = nullptr;
  Status (*DIG_Out_Port)(i16 device, i16 port, std::int32_t pattern) = nullptr;
  Status (*DIG_In_Port)(i16 device, i16 port, i16* pattern) = nullptr;
  Status (*DAQ_Clear)(i16 device) = nullptr;
  Status (*DAQ_Config)(i16 device, i16 startTrigger, i16 externalConversion) = nullptr;
  Status (*DAQ_DB_Config)(i16 device, i16 doubleBuffered) = nullptr;
  // Turns a rate into the timebase and interval pair that DAQ_Start takes.
  Status (*DAQ_Rate)(double rate, i16 units, i16* timebase, u16* interval) = nullptr;
  // The acquisition goes on after the call returns and keeps writing to buffer, which must
  // therefore stay allocated until the acquisition has ended or DAQ_Clear has stopped it.
  Status (*DAQ_Start)(i16 device, i16 channel, i16 gain, i16* buffer, u32 count, i16 timebase, u16 interval) = nullptr;
  Status (*Lab_ISCAN_Start)(i16 device, i16 channels, i16 gain, i16* buffer, u32 count, i16 timebase,
                            u16 sampleInterval, u16 scanInterval) = nullptr;
  Status (*SCAN_Start)(i16 device, i16* buffer, u32 count, i16 sampleTimebase, u16 sampleInterval, i16 scanTimebase,
                       u16 scanInterval) = nullptr;
  // The interval is 32 bits wide here but 16 bits in DAQ_Rate, so the two results need variables
  // of different types.
  Status (*WFM_Rate)(double rate, i16 units, i16* timebase, u32* interval) = nullptr;
  Status (*WFM_ClockRate)(i16 device, i16 group, i16 whichClock, i16 timebase, u32 interval, i16 mode) = nullptr;
  Status (*WFM_Load)(i16 device, i16 channels, i16* channelList, i16* buffer, u32 count, u32 iterations,
                     i16 mode) = nullptr;
  Status (*WFM_Group_Control)(i16 device, i16 group, i16 operation) = nullptr;
  Status (*WFM_Check)(i16 device, i16 channel, i16* status, u32* pointsDone, u32* iterationsDone) = nullptr;
  Status (*AO_Configure)(i16 device, i16 channel, i16 bipolar, i16 internalReference, double referenceVolts,
                         i16 updateMode) = nullptr;
  Status (*Set_DAQ_Device_Info)(i16 device, u32 infoType, u32 value) = nullptr;
  Status (*DIG_Out_Line)(i16 device, i16 port, i16 line, i16 state) = nullptr;
  Status (*Select_Signal)(i16 device, u32 signal, u32 source, u32 sourceSpec) = nullptr;
  Status (*DAQ_Check)(i16 device, i16* stopped, u32* retrieved) = nullptr;
  // May shift the samples within the buffer, so bufferSize has to leave room beyond count;
  // alignIndex tells where the samples begin afterwards.
  Status (*Align_DMA_Buffer)(i16 device, i16 resource, i16* buffer, u32 count, u32 bufferSize,
                             u32* alignIndex) = nullptr;
  Status (*AI_Configure)(i16 device, i16 channel, i16 inputMode, i16 inputRange, i16 bipolar, i16 driveAis) = nullptr;
  Status (*DAQ_Monitor)(i16 device, i16 channel, i16 sequential, u32 count, i16* buffer, u32* newestIndex,
                        i16* stopped) = nullptr;
};
