#pragma once

#include <memory>
#include <string>

#include "hw/itc/ItcLibrary.h"

class DynamicLibrary;
class HostPort;

// What the "Test ITC18 interface" dialog does: it steps through the ITC-18 library one call at a time on a
// device handle of its own, announcing each call in a box before making it, so that a faulty installation
// shows which call fails. A failing call shows the library's text for its status and the status.
class Itc18TestSession {
 public:
  static constexpr const char* kCaption = "Test ITC18 interface";

  explicit Itc18TestSession(HostPort& host);
  ~Itc18TestSession();  // gives the handle back
  Itc18TestSession(const Itc18TestSession&) = delete;
  Itc18TestSession& operator=(const Itc18TestSession&) = delete;

  // "Initialize": a fresh handle, open, reserve, initialize and set the ranges.
  void Initialize();
  // "Read from ADC": the mean of samples 5 ... 9 of a single-instruction run, shown in a number box.
  void ReadFromAdc();
  // "Write to DAC": five samples of the voltage asked for on the channel asked for.
  void WriteToDac();
  bool Initialized() const { return initialized_; }

 private:
  static constexpr int kStatusTextBytes = 200;

  bool Loaded();
  void Announce(const std::string& text);
  // false (after the "Error" box) for a status other than 0.
  bool Succeeded(int status);
  bool PromptChannel();
  bool WaitForInputSamples(int count, int& available, const std::string& announcement);
  void GiveBack();

  HostPort& host_;
  std::unique_ptr<DynamicLibrary> file_;
  ItcLibrary library_;
  ItcLibrary::Handle handle_;
  bool opened_ = false;
  bool reserved_ = false;
  bool initialized_ = false;
  int channel_ = 0;
  double voltage_ = 0.0;
};
