#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "FakeHost.h"
#include "acq/AdDaInterface.h"
#include "acq/DynamicLibrary.h"
#include "hw/itc16/AdDaItc16.h"
#include "hw/itc18/AdDaItc18.h"
#include "hw/sim/itc/ItcSimControl.h"

inline const char* SimItcLibrary(InterfaceKind kind) {
  return kind == InterfaceKind::Itc16 ? QUARBEL_SIM_ITC16_LIBRARY : QUARBEL_SIM_ITC18_LIBRARY;
}

// The control side of a simulated ITC library, loaded through the same file as the back-end loads, so both
// reach the one simulated device. Construction puts the device in its power-on state.
class SimItc {
 public:
  explicit SimItc(InterfaceKind kind) {
    std::string error;
    library_ = DynamicLibrary::Load(SimItcLibrary(kind), error);
    if (!library_) throw std::runtime_error(error);
    Look("QuarbelItcSim_Reset", reset);
    Look("QuarbelItcSim_UseManualClock", useManualClock);
    Look("QuarbelItcSim_UseRealTimeClock", useRealTimeClock);
    Look("QuarbelItcSim_Advance", advance);
    Look("QuarbelItcSim_SetOccupied", setOccupied);
    Look("QuarbelItcSim_FailNext", failNext);
    Look("QuarbelItcSim_SetFifoDepths", setFifoDepths);
    Look("QuarbelItcSim_SetOutputFifoHeld", setOutputFifoHeld);
    Look("QuarbelItcSim_SetCell", setCell);
    Look("QuarbelItcSim_DacOutput", dacOutput);
    Look("QuarbelItcSim_DigitalOutput", digitalOutput);
    Look("QuarbelItcSim_Underruns", underruns);
    Look("QuarbelItcSim_Executed", executed);
    Look("QuarbelItcSim_Running", running);
    reset();
  }

  QuarbelItcSimReset* reset = nullptr;
  QuarbelItcSimUseManualClock* useManualClock = nullptr;
  QuarbelItcSimUseRealTimeClock* useRealTimeClock = nullptr;
  QuarbelItcSimAdvance* advance = nullptr;
  QuarbelItcSimSetOccupied* setOccupied = nullptr;
  QuarbelItcSimFailNext* failNext = nullptr;
  QuarbelItcSimSetFifoDepths* setFifoDepths = nullptr;
  QuarbelItcSimSetOutputFifoHeld* setOutputFifoHeld = nullptr;
  QuarbelItcSimSetCell* setCell = nullptr;
  QuarbelItcSimDacOutput* dacOutput = nullptr;
  QuarbelItcSimDigitalOutput* digitalOutput = nullptr;
  QuarbelItcSimUnderruns* underruns = nullptr;
  QuarbelItcSimExecuted* executed = nullptr;
  QuarbelItcSimRunning* running = nullptr;

 private:
  template <class Function>
  void Look(const char* name, Function*& function) {
    std::string error;
    function = reinterpret_cast<Function*>(library_->Address(name, error));
    if (function == nullptr) throw std::runtime_error(error);
  }

  std::unique_ptr<DynamicLibrary> library_;
};

// The AD/DA layer with an ITC back-end of the given kind registered, its profile entry naming the simulated
// library. The simulated device runs on the manual clock, moved stepUs at every look at its input FIFO.
class ItcLayerRig {
 public:
  explicit ItcLayerRig(InterfaceKind kind, double stepUs = 10.0) : kind(kind), sim(kind), stepUs_(stepUs) {
    sim.useManualClock(kOpeningStepUs);
    const bool itc16 = kind == InterfaceKind::Itc16;
    host.WriteProfileString(kVendorLibrarySection, itc16 ? AdDaItc16::kLibraryEntry : AdDaItc18::kLibraryEntry,
                            SimItcLibrary(kind));
    if (itc16)
      AdDaItc16::Register(adda, host);
    else
      AdDaItc18::Register(adda, host);
  }
  ~ItcLayerRig() { adda.Close(); }

  // The opening writes the digital port sixteen times, each run waiting for its samples: the clock moves at
  // every look until it is done, whatever the test's step.
  bool Initialize() {
    sim.useManualClock(kOpeningStepUs);
    const bool opened = adda.Initialize(static_cast<int>(kind));
    sim.useManualClock(stepUs_);
    return opened;
  }
  ItcBackend& Backend() { return *static_cast<ItcBackend*>(adda.Backend(kind)); }
  const std::string& DeviceName() const { return kind == InterfaceKind::Itc16 ? itc16Name : itc18Name; }

  InterfaceKind kind;
  SimItc sim;
  FakeHost host;
  std::atomic<bool> clipping{false};
  AdDaInterface adda{host, clipping};
  std::string itc16Name = "ITC16";
  std::string itc18Name = "ITC18";

 private:
  static constexpr double kOpeningStepUs = 10.0;
  double stepUs_;
};
