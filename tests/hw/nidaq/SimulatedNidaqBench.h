#pragma once

#include "acq/DynamicLibrary.h"
#include "base/HostPort.h"
#include "hw/nidaq/AdDaNidaq.h"
#include "hw/sim/nidaq/SimNidaqControl.h"

// The simulated board on the bench of one test: powered on afresh, running on the host's clock, and named in
// the host's profile as the NI-DAQ library. It is reset again when the test ends, as its clock is the host's.
class SimulatedNidaqBench {
 public:
  explicit SimulatedNidaqBench(HostPort& host, std::int16_t boardCode = 273) {
    QuarbelSimNidaq_Reset();
    QuarbelSimNidaq_SetBoardCode(boardCode);
    QuarbelSimNidaq_SetClock([](void* context) { return static_cast<HostPort*>(context)->MonotonicSeconds(); }, &host);
    host.WriteProfileString(kVendorLibrarySection, AdDaNidaq::kLibraryEntry, QUARBEL_SIM_NIDAQ_LIBRARY);
  }
  ~SimulatedNidaqBench() { QuarbelSimNidaq_Reset(); }
  SimulatedNidaqBench(const SimulatedNidaqBench&) = delete;
  SimulatedNidaqBench& operator=(const SimulatedNidaqBench&) = delete;

  static std::uint32_t WaveformLength() {
    std::uint32_t length = 0, interval = 0;
    std::int16_t timebase = 0;
    QuarbelSimNidaq_LoadedWaveform(&length, &interval, &timebase);
    return length;
  }
  static std::uint32_t WaveformInterval() {
    std::uint32_t length = 0, interval = 0;
    std::int16_t timebase = 0;
    QuarbelSimNidaq_LoadedWaveform(&length, &interval, &timebase);
    return interval;
  }
};
