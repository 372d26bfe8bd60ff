#pragma once

#include <cstdint>
#include <string>

class AdDaInterface;
class AdDaNidaq;
class HostPort;

// "Test NI interface": three checks of a traditional NI-DAQ board, each reporting its result in a box captioned
// "Sorry". The dialog offers them only with interface kind 1 (Available); with the board not initialised each
// only shows "Interface not initialized".
class NidaqInterfaceTest {
 public:
  // Whoever reads the "Identify" answer of an unknown board is asked to report it here.
  static constexpr const char* kContact = "the Quarbel developers (see the README)";

  NidaqInterfaceTest(AdDaInterface& adda, HostPort& host) : adda_(adda), host_(host) {}

  // Whether the test applies to the interface in use; otherwise shows the box "This test is only for NI
  // interfaces driven by traditional Nidaq." captioned "Sorry".
  bool Available();

  // "Identify": Init_DA_Brds and the board it found, then whether port 0 can be made an output port.
  void Identify();
  // "Read from ADC": one reading of the channel asked for.
  void ReadFromAdc();
  // "Write to DAC": the voltage asked for, on the channel asked for.
  void WriteToDac();

 private:
  // The open board, or nullptr after showing "Interface not initialized".
  AdDaNidaq* Board();
  // The channel prompt, kept for the next check; false when cancelled.
  bool AskChannel();
  std::int16_t Channel() const;

  AdDaInterface& adda_;
  HostPort& host_;
  int channel_ = 0;
  double volts_ = 0.0;
};
