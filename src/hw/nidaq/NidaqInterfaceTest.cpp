/*
 * Runs the three manual checks of a traditional NI-DAQ board and reports each outcome through the
 * host. Each check first gets the open board from Board and gives up when there is none, then
 * makes direct driver calls and turns the status into text. The channel and voltage last entered
 * are kept as the defaults of the next prompt.
 */
#include "hw/nidaq/NidaqInterfaceTest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "acq/AdDaInterface.h"
#include "base/HostPort.h"
#include "hw/nidaq/AdDaNidaq.h"
#include "hw/nidaq/NidaqBoard.h"

namespace {

// Each code listed here needs a row in kBoards, because the pointer Find returns is used without a
// check.
std::string KnownBoardText(std::int16_t code) {
  if (code < 0) return "Device number < 0: ERROR";
  if (code == 316 || code == 348 || code == 273)
    return std::string("known interface: ") + NidaqBoard::Find(code)->productName;
  return std::string("unkown interface. Report Device number and interface name to ") + NidaqInterfaceTest::kContact;
}

}  // namespace

bool NidaqInterfaceTest::Available() {
  if (adda_.GetInterfaceKind() == InterfaceKind::Nidaq) return true;
  host_.Sorry("This test is only for NI interfaces driven by traditional Nidaq.");
  return false;
}

AdDaNidaq* NidaqInterfaceTest::Board() {
  auto* board = dynamic_cast<AdDaNidaq*>(adda_.Backend(InterfaceKind::Nidaq));
  // The cast gives nullptr for a back-end of another type, and the order of the tests keeps
  // Library() from being called on it.
  if (!adda_.IsInitialized() || adda_.GetInterfaceKind() != InterfaceKind::Nidaq || board == nullptr ||
      board->Library() == nullptr) {
    host_.Sorry("Interface not initialized");
    return nullptr;
  }
  return board;
}

void NidaqInterfaceTest::Identify() {
  AdDaNidaq* board = Board();
  if (board == nullptr) return;
  const NidaqLibrary& nidaq = *board->Library();
  // Starts negative so that a code the driver leaves unset reads as "Device number < 0".
  std::int16_t code = -1;
  const std::int16_t status = nidaq.Init_DA_Brds(AdDaNidaq::kDevice, &code);
  if (status != 0) {
    host_.Sorry("Init_DA_Brds gave error code: " + std::to_string(status));
    return;
  }
  host_.Sorry("Init_DA_Brds gave no error. Device number = " + std::to_string(code) + " " + KnownBoardText(code) +
              ". Now I'll try 'DIG_Prt_Config( NI_DEVICE, 0, 0, AS_DIGOUTPUT_PORT )'");
  const std::int16_t portStatus = nidaq.DIG_Prt_Config(AdDaNidaq::kDevice, 0, 0, 1);
  host_.Sorry(portStatus == 0 ? std::string("DIG_Prt_Config( NI_DEVICE, 0, 0, AS_DIGOUTPUT_PORT ) gave no error.")
                              : "DIG_Prt_Config( NI_DEVICE, 0, 0, AS_DIGOUTPUT_PORT ): " + std::to_string(portStatus));
}

bool NidaqInterfaceTest::AskChannel() {
  const auto channel = host_.PromptInteger("channel", channel_);
  // A cancelled prompt leaves the earlier channel in place.
  if (channel) channel_ = *channel;
  return channel.has_value();
}

std::int16_t NidaqInterfaceTest::Channel() const {
  // Holds the typed number within 16 bits: 40000 becomes 32767 rather than a negative channel.
  return static_cast<std::int16_t>(std::clamp(channel_, INT16_MIN, INT16_MAX));
}

void NidaqInterfaceTest::ReadFromAdc() {
  AdDaNidaq* board = Board();
  if (board == nullptr || !AskChannel()) return;
  std::int16_t reading = 0;
  const std::int16_t status = board->Library()->AI_Read(AdDaNidaq::kDevice, Channel(), -1, &reading);
  host_.Sorry(status == 0
                  ? "AI_Read (NI_DEVICE, chan, -1, &reading) gave no error. reading = " + std::to_string(reading)
                  : "AI_Read (NI_DEVICE, chan, -1, &reading) gave error code: " + std::to_string(status));
}

void NidaqInterfaceTest::WriteToDac() {
  AdDaNidaq* board = Board();
  if (board == nullptr || !AskChannel()) return;
  const auto volts = host_.PromptValue("Voltage (+/- 10V)", volts_);
  if (!volts) return;
  volts_ = *volts;
  // A voltage beyond the 16 bits of the call is held at the end of the range, never wrapped to the other sign.
  const double scaled = std::isfinite(volts_) ? std::trunc(volts_ * board->GetDACRange() / 10.0) : 0.0;
  // With a DAC range of 2048, 5 V gives 1024; with 32768, 10 V gives 32768 and is held at 32767.
  const auto raw = static_cast<std::int16_t>(std::clamp(scaled, double{INT16_MIN}, double{INT16_MAX}));
  const std::int16_t status = board->Library()->AO_Write(AdDaNidaq::kDevice, Channel(), raw);
  host_.Sorry(status == 0
                  ? "value " + std::to_string(raw) + " written; AO_Write (NI_DEVICE, chan, value) gave no error."
                  : "value " + std::to_string(raw) +
                        " NOT written; AO_Write (NI_DEVICE, chan, value) gave error code: " + std::to_string(status));
}
