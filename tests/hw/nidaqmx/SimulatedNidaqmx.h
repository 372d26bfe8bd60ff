/*
 * Gives tests control over the simulated driver library that the back-end loads. The constructor
 * loads the library, binds its control functions by name, resets it, puts it on the host's clock
 * and writes its path to the host's profile, where the back-end looks for it. Back-end and tests
 * thus work on the same library state, so boards set here are those the back-end finds, and its
 * calls can be read back from the log.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "acq/DynamicLibrary.h"
#include "hw/nidaqmx/AdDaNidaqmx.h"
#include "hw/sim/nidaqmx/SimulatedDaqmxControl.h"
#include "hw/sim/nidaqmx/SimulatedErrors.h"

// The simulated driver library the back-end loads in these tests, reached through its control calls: reset to its
// one default board at construction, and running on the fake host's clock (a look at it is a look of the caller's).
class SimulatedNidaqmx {
 public:
  static constexpr const char* kPath = QUARBEL_SIM_NIDAQMX;

  // A failed load is recorded as a test failure and leaves the function pointers null, which is
  // why the destructor checks reset_.
  explicit SimulatedNidaqmx(FakeHost& host) {
    std::string error;
    library_ = DynamicLibrary::Load(kPath, error);
    if (!library_) {
      ADD_FAILURE() << "the simulated library does not load: " << error;
      return;
    }
    Bind("QuarbelSimNidaqmxReset", reset_);
    Bind("QuarbelSimNidaqmxClearDevices", clearDevices_);
    Bind("QuarbelSimNidaqmxAddDevice", addDevice_);
    Bind("QuarbelSimNidaqmxSetClock", setClock_);
    Bind("QuarbelSimNidaqmxFailNextCall", failNextCall_);
    Bind("QuarbelSimNidaqmxLog", log_);
    Bind("QuarbelSimNidaqmxClearLog", clearLog_);
    Bind("QuarbelSimNidaqmxTaskCount", taskCount_);
    Bind("QuarbelSimNidaqmxOutputLevel", outputLevel_);
    reset_();
    // The lambda captures nothing, so that it converts to a plain function pointer; the host
    // travels as the context and must outlive this object.
    setClock_([](void* context) { return static_cast<FakeHost*>(context)->MonotonicSeconds(); }, &host);
    host.WriteProfileString(kVendorLibrarySection, AdDaNidaqmx::kLibraryEntry, kPath);
  }
  ~SimulatedNidaqmx() {
    // Library state outlasts a single test, so it is reset here for the next one.
    if (reset_) reset_();
  }

  // The only board: a product type with its rates (flags of SimulatedDaqmxControl.h).
  void UseBoard(const std::string& productType, double maximumAiRateHz, double maximumAoRateHz, int outputs = 2,
                int flags = 0) {
    clearDevices_();
    AddBoard("Dev1", productType, maximumAiRateHz, maximumAoRateHz, outputs, flags);
  }
  void AddBoard(const std::string& name, const std::string& productType, double maximumAiRateHz = 250000.0,
                double maximumAoRateHz = 250000.0, int outputs = 2, int flags = 0) {
    addDevice_(name.c_str(), productType.c_str(), maximumAiRateHz, maximumAoRateHz, outputs, flags);
  }
  void ClearBoards() { clearDevices_(); }
  void FailNextCall(const std::string& function, std::int32_t status = 0) { failNextCall_(function.c_str(), status); }

  std::vector<std::string> Log() const {
    // The first call, without a buffer, asks for the length; one more byte leaves room for the
    // terminator.
    std::string text(log_(nullptr, 0) + 1, '\0');
    log_(text.data(), static_cast<std::uint32_t>(text.size()));
    std::vector<std::string> lines;
    // Going through c_str() ends the text at its first null byte; otherwise the terminator would
    // be read as one more line after a final line break.
    std::istringstream stream(text.c_str());
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }
  // Compares whole lines: "Start Dev1/ai0" does not match "Start Dev1/ai0, Dev1/ai1".
  bool Logged(const std::string& line) const {
    const auto lines = Log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int CountLogged(const std::string& line) const {
    const auto lines = Log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  void ClearLog() { clearLog_(); }
  int TaskCount() const { return taskCount_(); }
  // The library takes the device first; the order is turned round here so that the device can
  // default to 0.
  double OutputLevel(int output, int device = 0) const { return outputLevel_(device, output); }

 private:
  // The function type is deduced from the member passed in. The cast cannot check it against the
  // library, so the declared types have to match the exported functions.
  template <class Function>
  void Bind(const char* name, Function*& function) {
    std::string error;
    function = reinterpret_cast<Function*>(library_->Address(name, error));
    if (function == nullptr) ADD_FAILURE() << name << ": " << error;
  }

  std::unique_ptr<DynamicLibrary> library_;
  simnidaqmx::Reset* reset_ = nullptr;
  simnidaqmx::ClearDevices* clearDevices_ = nullptr;
  simnidaqmx::AddDevice* addDevice_ = nullptr;
  simnidaqmx::SetClock* setClock_ = nullptr;
  simnidaqmx::FailNextCall* failNextCall_ = nullptr;
  simnidaqmx::Log* log_ = nullptr;
  simnidaqmx::ClearLog* clearLog_ = nullptr;
  simnidaqmx::TaskCount* taskCount_ = nullptr;
  simnidaqmx::OutputLevel* outputLevel_ = nullptr;
};
