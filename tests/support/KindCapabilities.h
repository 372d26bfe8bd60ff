#pragma once

#include "acq/AdDaCapabilities.h"
#include "acq/InterfaceKind.h"
#include "hw/elements/AdDaElements.h"
#include "hw/itc16/AdDaItc16.h"
#include "hw/itc18/AdDaItc18.h"
#include "hw/nidaq/AdDaNidaq.h"
#include "hw/nidaqmx/AdDaNidaqmx.h"
#include "simcell/SimulatedCellBackend.h"

// The record each interface kind's back-end registers with, for test doubles standing in for that back-end;
// an empty record for the offline kind.
inline const AdDaCapabilities& CapabilitiesOf(InterfaceKind kind) {
  static constexpr AdDaCapabilities kNone{};
  switch (kind) {
    case InterfaceKind::Nidaq:
      return AdDaNidaq::kCapabilities;
    case InterfaceKind::Itc16:
      return AdDaItc16::kCapabilities;
    case InterfaceKind::Itc18:
      return AdDaItc18::kCapabilities;
    case InterfaceKind::Nidaqmx:
      return AdDaNidaqmx::kCapabilities;
    case InterfaceKind::ElementsUsb:
      return AdDaElements::kCapabilities;
    case InterfaceKind::MarkovModel:
      return SimulatedCellBackend::kCapabilities;
    default:
      return kNone;
  }
}
