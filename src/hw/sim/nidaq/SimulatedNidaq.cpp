// The driver functions of the simulated traditional NI-DAQ board, exported under the names the back-end looks
// up, and the bench controls of SimNidaqControl.h. Every function answers a 16-bit status, 0 for success.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hw/sim/nidaq/SimNidaqControl.h"
#include "hw/sim/nidaq/SimulatedNidaqBoard.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

using i16 = std::int16_t;
using u16 = std::uint16_t;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using f64 = double;

namespace {

SimulatedNidaqBoard& Board() { return SimulatedNidaqBoard::Instance(); }

// A failure the bench asked for, or 0.
i16 Injected(const char* function) { return Board().InjectedFailure(function); }

constexpr f64 kFullScaleVolts = 10.0;

// The timebase code and interval count of a rate (units 0: points per second; 1: seconds per point): the finest
// timebase whose count still fits.
template <class Interval>
i16 Rate(f64 rate, i16 units, i16* timebase, Interval* interval, f64 maximumCount) {
  if (timebase == nullptr || interval == nullptr || rate <= 0.0 || (units != 0 && units != 1))
    return kSimNidaqBadParameter;
  const f64 periodS = units == 0 ? 1.0 / rate : rate;
  for (i16 code : {i16{-3}, i16{-1}, i16{1}, i16{2}, i16{3}, i16{4}, i16{5}}) {
    const f64 count = std::floor(periodS * SimulatedNidaqBoard::TimebaseHz(code) + 0.5);
    if (count >= 2.0 && count <= maximumCount) {
      *timebase = code;
      *interval = static_cast<Interval>(count);
      return 0;
    }
  }
  return kSimNidaqBadParameter;
}

}  // namespace

// --- the bench

SIM_EXPORT void QuarbelSimNidaq_Reset() { Board().Reset(); }
SIM_EXPORT void QuarbelSimNidaq_SetBoardCode(i16 code) { Board().SetBoardCode(code); }
SIM_EXPORT void QuarbelSimNidaq_SetClock(double (*nowSeconds)(void*), void* context) {
  Board().SetClock(nowSeconds, context);
}
SIM_EXPORT void QuarbelSimNidaq_SetTriggerWired(int wired) { Board().SetTriggerWired(wired != 0); }
SIM_EXPORT void QuarbelSimNidaq_SetCountingInputs(int counting) { Board().SetCountingInputs(counting != 0); }
SIM_EXPORT void QuarbelSimNidaq_SetInputLine(int port, int line, int level) {
  Board().SetInputLine(port, line, level != 0);
}
SIM_EXPORT int QuarbelSimNidaq_OutputLine(int port, int line) { return Board().OutputLine(port, line); }
SIM_EXPORT int QuarbelSimNidaq_DacValue(int dac) { return Board().DacValue(dac); }
SIM_EXPORT void QuarbelSimNidaq_LoadedWaveform(u32* length, u32* updateInterval, i16* timebase) {
  Board().LoadedWaveform(length, updateInterval, timebase);
}
SIM_EXPORT void QuarbelSimNidaq_FailCall(const char* function, int skippedCalls, i16 status) {
  Board().FailCall(function != nullptr ? function : "", skippedCalls, status);
}

// --- the driver

#define SIM_FAIL_IF_ASKED(name) \
  if (const i16 injected = Injected(name)) return injected

SIM_EXPORT i16 Init_DA_Brds(i16 device, i16* deviceCode) {
  SIM_FAIL_IF_ASKED("Init_DA_Brds");
  return Board().InitBoards(device, deviceCode);
}

SIM_EXPORT i16 DIG_Line_Config(i16 device, i16 port, i16 line, i16 direction) {
  SIM_FAIL_IF_ASKED("DIG_Line_Config");
  return Board().LineConfig(device, port, line, direction);
}

SIM_EXPORT i16 DIG_In_Line(i16 device, i16 port, i16 line, i16* state) {
  SIM_FAIL_IF_ASKED("DIG_In_Line");
  return Board().InLine(device, port, line, state);
}

SIM_EXPORT i16 DIG_Out_Line(i16 device, i16 port, i16 line, i16 state) {
  SIM_FAIL_IF_ASKED("DIG_Out_Line");
  return Board().OutLine(device, port, line, state);
}

SIM_EXPORT i16 DIG_Prt_Config(i16 device, i16 port, i16 latchMode, i16 direction) {
  SIM_FAIL_IF_ASKED("DIG_Prt_Config");
  if (latchMode != 0) return kSimNidaqNoHandshaking;
  return Board().PortConfig(device, port, direction);
}

SIM_EXPORT i16 DIG_Out_Port(i16 device, i16 port, i32 pattern) {
  SIM_FAIL_IF_ASKED("DIG_Out_Port");
  return Board().OutPort(device, port, pattern);
}

SIM_EXPORT i16 DIG_In_Port(i16 device, i16 port, i16* pattern) {
  SIM_FAIL_IF_ASKED("DIG_In_Port");
  return Board().InPort(device, port, pattern);
}

// The simulated ports have no handshaking, so there are no digital blocks to transfer.
SIM_EXPORT i16 DIG_SCAN_Setup(i16 device, i16 /*group*/, i16 /*groupSize*/, i16* /*ports*/, i16 /*direction*/) {
  SIM_FAIL_IF_ASKED("DIG_SCAN_Setup");
  return device == 1 ? kSimNidaqNoHandshaking : kSimNidaqNoDevice;
}

SIM_EXPORT i16 DIG_Block_Clear(i16 device, i16 /*group*/) {
  SIM_FAIL_IF_ASKED("DIG_Block_Clear");
  return device == 1 ? 0 : kSimNidaqNoDevice;
}

SIM_EXPORT i16 DIG_Block_Check(i16 device, i16 /*group*/, u32* remaining) {
  SIM_FAIL_IF_ASKED("DIG_Block_Check");
  if (device != 1) return kSimNidaqNoDevice;
  if (remaining == nullptr) return kSimNidaqBadParameter;
  *remaining = 0;
  return 0;
}

SIM_EXPORT i16 AI_Read(i16 device, i16 channel, i16 /*gain*/, i16* reading) {
  SIM_FAIL_IF_ASKED("AI_Read");
  return Board().AnalogRead(device, channel, reading);
}

SIM_EXPORT i16 AI_VScale(i16 device, i16 channel, i16 /*gain*/, f64 gainAdjust, f64 offset, i16 reading, f64* volts) {
  SIM_FAIL_IF_ASKED("AI_VScale");
  if (device != 1) return kSimNidaqNoDevice;
  if (channel < 0 || channel >= SimulatedNidaqBoard::kAnalogInputs || volts == nullptr || gainAdjust == 0.0)
    return kSimNidaqBadParameter;
  *volts = (reading - offset) * kFullScaleVolts / 32768.0 * gainAdjust;
  return 0;
}

SIM_EXPORT i16 AI_Configure(i16 device, i16 channel, i16 /*inputMode*/, i16 /*inputRange*/, i16 /*bipolar*/,
                            i16 /*driveAis*/) {
  SIM_FAIL_IF_ASKED("AI_Configure");
  if (device != 1) return kSimNidaqNoDevice;
  return channel >= -1 && channel < SimulatedNidaqBoard::kAnalogInputs ? 0 : kSimNidaqBadParameter;
}

SIM_EXPORT i16 AO_Write(i16 device, i16 channel, i16 value) {
  SIM_FAIL_IF_ASKED("AO_Write");
  return Board().AnalogWrite(device, channel, value);
}

SIM_EXPORT i16 AO_VScale(i16 device, i16 channel, f64 volts, i16* value);

SIM_EXPORT i16 AO_VWrite(i16 device, i16 channel, f64 volts) {
  SIM_FAIL_IF_ASKED("AO_VWrite");
  i16 value = 0;
  if (const i16 status = AO_VScale(device, channel, volts, &value)) return status;
  return Board().AnalogWrite(device, channel, value);
}

SIM_EXPORT i16 AO_VScale(i16 device, i16 channel, f64 volts, i16* value) {
  SIM_FAIL_IF_ASKED("AO_VScale");
  if (device != 1) return kSimNidaqNoDevice;
  if (channel < 0 || channel >= SimulatedNidaqBoard::kAnalogOutputs || value == nullptr ||
      std::abs(volts) > kFullScaleVolts)
    return kSimNidaqBadParameter;
  const f64 range = Board().DacRangeCounts();
  *value = static_cast<i16>(std::clamp(std::trunc(volts * range / kFullScaleVolts), -range, range - 1.0));
  return 0;
}

SIM_EXPORT i16 AO_Update(i16 device) {
  SIM_FAIL_IF_ASKED("AO_Update");
  return device == 1 ? 0 : kSimNidaqNoDevice;
}

SIM_EXPORT i16 AO_Configure(i16 device, i16 channel, i16 /*bipolar*/, i16 /*internalReference*/, f64 /*referenceVolts*/,
                            i16 /*updateMode*/) {
  SIM_FAIL_IF_ASKED("AO_Configure");
  if (device != 1) return kSimNidaqNoDevice;
  return channel >= 0 && channel < SimulatedNidaqBoard::kAnalogOutputs ? 0 : kSimNidaqBadParameter;
}

SIM_EXPORT i16 DAQ_Clear(i16 device) {
  SIM_FAIL_IF_ASKED("DAQ_Clear");
  return Board().Clear(device);
}

SIM_EXPORT i16 DAQ_Config(i16 device, i16 startTrigger, i16 externalConversion) {
  SIM_FAIL_IF_ASKED("DAQ_Config");
  return Board().Configure(device, startTrigger, externalConversion);
}

SIM_EXPORT i16 DAQ_DB_Config(i16 device, i16 doubleBuffered) {
  SIM_FAIL_IF_ASKED("DAQ_DB_Config");
  return Board().DoubleBufferConfig(device, doubleBuffered);
}

SIM_EXPORT i16 DAQ_Rate(f64 rate, i16 units, i16* timebase, u16* interval) {
  SIM_FAIL_IF_ASKED("DAQ_Rate");
  return Rate(rate, units, timebase, interval, 65535.0);
}

SIM_EXPORT i16 DAQ_Start(i16 device, i16 channel, i16 /*gain*/, i16* buffer, u32 count, i16 timebase, u16 interval) {
  SIM_FAIL_IF_ASKED("DAQ_Start");
  return Board().StartAcquisition(device, {channel}, buffer, count, timebase, interval);
}

SIM_EXPORT i16 Lab_ISCAN_Start(i16 device, i16 channels, i16 /*gain*/, i16* buffer, u32 count, i16 timebase,
                               u16 /*sampleInterval*/, u16 scanInterval) {
  SIM_FAIL_IF_ASKED("Lab_ISCAN_Start");
  if (channels < 1 || channels > SimulatedNidaqBoard::kAnalogInputs) return kSimNidaqBadParameter;
  // Lab boards scan from the highest channel down to 0.
  std::vector<i16> inputs;
  for (i16 c = static_cast<i16>(channels - 1); c >= 0; --c) inputs.push_back(c);
  return Board().StartAcquisition(device, inputs, buffer, count, timebase, scanInterval);
}

SIM_EXPORT i16 SCAN_Setup(i16 device, i16 channels, i16* list, i16* gains) {
  SIM_FAIL_IF_ASKED("SCAN_Setup");
  return Board().ScanSetup(device, channels, list, gains);
}

SIM_EXPORT i16 SCAN_Start(i16 device, i16* buffer, u32 count, i16 sampleTimebase, u16 sampleInterval, i16 scanTimebase,
                          u16 scanInterval) {
  SIM_FAIL_IF_ASKED("SCAN_Start");
  return Board().ScanStart(device, buffer, count, sampleTimebase, sampleInterval, scanTimebase, scanInterval);
}

SIM_EXPORT i16 DAQ_Check(i16 device, i16* stopped, u32* retrieved) {
  SIM_FAIL_IF_ASKED("DAQ_Check");
  return Board().Check(device, stopped, retrieved);
}

SIM_EXPORT i16 DAQ_Monitor(i16 device, i16 channel, i16 sequential, u32 count, i16* buffer, u32* newestIndex,
                           i16* stopped) {
  SIM_FAIL_IF_ASKED("DAQ_Monitor");
  return Board().Monitor(device, channel, sequential, count, buffer, newestIndex, stopped);
}

SIM_EXPORT i16 WFM_Rate(f64 rate, i16 units, i16* timebase, u32* interval) {
  SIM_FAIL_IF_ASKED("WFM_Rate");
  return Rate(rate, units, timebase, interval, 4294967295.0);
}

SIM_EXPORT i16 WFM_ClockRate(i16 device, i16 group, i16 whichClock, i16 timebase, u32 interval, i16 mode) {
  SIM_FAIL_IF_ASKED("WFM_ClockRate");
  return Board().WaveformClock(device, group, whichClock, timebase, interval, mode);
}

SIM_EXPORT i16 WFM_Load(i16 device, i16 channels, i16* list, i16* buffer, u32 count, u32 iterations, i16 mode) {
  SIM_FAIL_IF_ASKED("WFM_Load");
  return Board().WaveformLoad(device, channels, list, buffer, count, iterations, mode);
}

SIM_EXPORT i16 WFM_Group_Control(i16 device, i16 group, i16 operation) {
  SIM_FAIL_IF_ASKED("WFM_Group_Control");
  return Board().WaveformControl(device, group, operation);
}

SIM_EXPORT i16 WFM_Check(i16 device, i16 channel, i16* status, u32* pointsDone, u32* iterationsDone) {
  SIM_FAIL_IF_ASKED("WFM_Check");
  return Board().WaveformCheck(device, channel, status, pointsDone, iterationsDone);
}

SIM_EXPORT i16 Set_DAQ_Device_Info(i16 device, u32 /*infoType*/, u32 /*value*/) {
  SIM_FAIL_IF_ASKED("Set_DAQ_Device_Info");
  return device == 1 ? 0 : kSimNidaqNoDevice;
}

SIM_EXPORT i16 Select_Signal(i16 device, u32 signal, u32 source, u32 sourceSpec) {
  SIM_FAIL_IF_ASKED("Select_Signal");
  return Board().SelectSignal(device, signal, source, sourceSpec);
}

// The simulated transfers need no alignment.
SIM_EXPORT i16 Align_DMA_Buffer(i16 device, i16 /*resource*/, i16* buffer, u32 /*count*/, u32 /*bufferSize*/,
                                u32* alignIndex) {
  SIM_FAIL_IF_ASKED("Align_DMA_Buffer");
  if (device != 1) return kSimNidaqNoDevice;
  if (buffer == nullptr || alignIndex == nullptr) return kSimNidaqBadParameter;
  *alignIndex = 0;
  return 0;
}
