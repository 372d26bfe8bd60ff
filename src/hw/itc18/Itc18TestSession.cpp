/*
 * Walks a user through the ITC-18 library by hand, with a message box between the calls.
 * Initialize has to succeed first: it loads and binds the library if needed, then opens, reserves
 * and sets up the handle that the two other actions use. Reading and writing each load a
 * one-instruction sequence, start the device, wait until enough input samples are there and stop
 * it again. The status of each of these calls goes through Succeeded, and the first failure ends
 * the action. The opened_, reserved_ and initialized_ flags record how far the handle got, so that
 * GiveBack undoes just that much.
 */
#include "hw/itc18/Itc18TestSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "acq/DynamicLibrary.h"
#include "base/HostPort.h"
#include "hw/itc18/AdDaItc18.h"

namespace {

constexpr int kSingleTicks = 8;
// The first five of these samples are waited for but left out of the mean.
constexpr int kReadingSamples = 10;
constexpr int kWrittenSamples = 5;
// The input samples of a single run arrive within microseconds; a device without any for this long has failed.
constexpr double kSampleWaitLimitS = 1.0;
// Upper bound of one read from the FIFO, whatever count the library reports.
constexpr int kTransferSamples = 1024;

}  // namespace

Itc18TestSession::Itc18TestSession(HostPort& host) : host_(host), library_(ItcDeviceModel::Itc18()) {}

// The body runs before the members are destroyed, so file_ still holds the library loaded while
// the handle is released and closed.
Itc18TestSession::~Itc18TestSession() { GiveBack(); }

// Undoes Reserve before Open, the reverse of the order in Initialize. An occupied device was
// opened but not reserved, so it is only closed. Clearing the flags makes a second call harmless.
void Itc18TestSession::GiveBack() {
  if (!library_.Bound()) return;
  if (reserved_) library_.Release(handle_);
  if (opened_) library_.Close(handle_);
  reserved_ = opened_ = initialized_ = false;
}

// Loads and binds on first use; later calls find the library bound and answer at once.
bool Itc18TestSession::Loaded() {
  if (library_.Bound()) return true;
  const std::string fileName = VendorLibraryFileName(host_, AdDaItc18::kLibraryEntry, AdDaItc18::kDefaultLibrary);
  std::string reason;
  file_ = DynamicLibrary::Load(fileName, reason);
  if (!file_) {
    host_.MessageBox("Error", "The interface library " + fileName + " could not be loaded: " + reason);
    return false;
  }
  if (library_.Bind(*file_, host_)) return true;
  // Dropping the file lets the next attempt start again from loading.
  file_.reset();
  return false;
}

void Itc18TestSession::Announce(const std::string& text) { host_.MessageBox(kCaption, text); }

bool Itc18TestSession::Succeeded(int status) {
  if (status == 0) return true;
  host_.MessageBox("Error",
                   library_.StatusText(handle_, status, kStatusTextBytes) + "; error code: " + std::to_string(status));
  return false;
}

void Itc18TestSession::Initialize() {
  // A repeated Initialize must return the old handle before NewHandle replaces its memory.
  GiveBack();
  if (!Loaded()) return;
  if (!library_.NewHandle(handle_)) {
    host_.MessageBox("Error", "The ITC18 library reports an unusable device structure size.");
    return;
  }
  host_.MessageBox("Open", "Will now open ITC18");
  if (!Succeeded(library_.Open(handle_))) return;
  // Set as soon as Open succeeds, so that a failure in a later step still leaves the handle marked
  // for closing.
  opened_ = true;
  host_.MessageBox("Open was ok. Will now reserve  ITC18", "OK");
  bool inUse = false;
  if (!Succeeded(library_.Reserve(handle_, inUse))) return;
  // Reserve can succeed as a call and still report the device as taken, so both the status and
  // inUse are checked.
  if (inUse) {
    host_.MessageBox("Occupied", "ITC18 is occupied");
    return;
  }
  reserved_ = true;
  Announce("reserved! Will now initialize ITC18.");
  if (!Succeeded(library_.Initialize(handle_))) return;
  Announce("initialized. Will now set range");
  if (!Succeeded(library_.SetRange(handle_, {0, 0, 0, 0, 0, 0, 0, 0}))) return;
  Announce("Initialized successfully");
  // Set last: reading and writing are refused unless every step up to the ranges has succeeded.
  initialized_ = true;
}

// False both when the prompt is cancelled, without a message, and when the number is out of range.
// An accepted channel is kept as the default of the next prompt, for reading and writing alike.
bool Itc18TestSession::PromptChannel() {
  const std::optional<int> channel = host_.PromptInteger("channel", channel_);
  if (!channel) return false;
  if (*channel < 0 || *channel > 7) {
    host_.Sorry("The channel must lie in 0 ... 7.");
    return false;
  }
  channel_ = *channel;
  return true;
}

// Polls until at least count samples are there and leaves the last count read in available. False
// means a failed call or no success within the limit; the device is still running then, so the
// caller has to stop it.
bool Itc18TestSession::WaitForInputSamples(int count, int& available, const std::string& announcement) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSampleWaitLimitS);
  Announce(announcement);
  for (;;) {
    if (!Succeeded(library_.ReadAvailable(handle_, available))) return false;
    // Tested before the deadline, so samples that are already there count even if the time ran out
    // during the announcement.
    if (available >= count) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      host_.MessageBox("Error", "No samples arrived in the input FIFO.");
      return false;
    }
    std::this_thread::yield();
  }
}

void Itc18TestSession::ReadFromAdc() {
  if (!initialized_) {
    host_.Sorry("ITC18 not initialized");
    return;
  }
  if (!PromptChannel()) return;
  const ItcDeviceModel& model = ItcDeviceModel::Itc18();
  Announce("will now call ITC18_SetSequence(itc, 1, instructions)");
  if (!Succeeded(library_.SetSequence(handle_, {model.SingleReading(channel_)}))) return;
  Announce("will now call ITC18_SetSamplingInterval(itc, 8, 0)");
  if (!Succeeded(library_.SetSamplingInterval(handle_, kSingleTicks))) return;
  Announce("will now call ITC18_InitializeAcquisition(itc);");
  if (!Succeeded(library_.InitializeAcquisition(handle_))) return;
  Announce("will now call ITC18_Start(itc, 0, 0)");
  if (!Succeeded(library_.Start(handle_, false))) return;
  int available = 0;
  const bool arrived =
      WaitForInputSamples(kReadingSamples, available, "will now call ITC18_GetFIFOReadAvailable(itc, &available)");
  Announce("will now call ITC18_Stop(itc)");
  // Stop is called before arrived is looked at, so a run that timed out is stopped too.
  if (!Succeeded(library_.Stop(handle_)) || !arrived) return;
  Announce("will now call ITC18_ReadFIFO(itc, available, fifobuffer);");
  // Asked again after the stop, since more samples may have come in since the wait ended.
  if (!Succeeded(library_.ReadAvailable(handle_, available))) return;
  // The lower bound matters as well: a negative count would turn into a huge vector size.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(std::clamp(available, 0, kTransferSamples)));
  if (!Succeeded(library_.ReadFifo(handle_, static_cast<int>(samples.size()), samples.data()))) return;
  int sum = 0;
  for (int i = 5; i < kReadingSamples; ++i) sum += samples[static_cast<std::size_t>(i)];
  // Integer division drops the fraction: a sum of 8004 shows 1600.
  host_.NumberBox(sum / 5, "result");
}

void Itc18TestSession::WriteToDac() {
  if (!initialized_) {
    host_.Sorry("ITC18 not initialized");
    return;
  }
  if (!PromptChannel()) return;
  const std::optional<double> voltage = host_.PromptValue("Voltage (+/- 10.24V)", voltage_);
  if (!voltage) return;
  voltage_ = *voltage;
  // 10.24 V is full scale: 5 V gives 5 / 10.24 * 32768 = 16000.
  const double raw = std::trunc(voltage_ / 10.24 * 32768.0);
  // +10.24 V gives 32768, one more than 16 bits hold, and becomes 32767. Clamping has to precede
  // the cast, which is undefined for a value out of range; an infinite value or NaN is written as
  // 0.
  const auto value = static_cast<std::int16_t>(std::isfinite(raw) ? std::clamp(raw, -32768.0, 32767.0) : 0.0);
  const ItcDeviceModel& model = ItcDeviceModel::Itc18();
  Announce("will now call ITC18_InitializeAcquisition(itc);");
  if (!Succeeded(library_.InitializeAcquisition(handle_))) return;
  Announce("will now call ITC18_SetSequence(itc, 1, instructions)");
  if (!Succeeded(library_.SetSequence(handle_, {model.SingleDacWrite(channel_)}))) return;
  Announce("will now call ITC18_GetFIFOWriteAvailable(itc, &available);");
  int available = 0;
  if (!Succeeded(library_.WriteAvailable(handle_, available))) return;
  int write = kWrittenSamples;
  if (available < kWrittenSamples) {
    // Writes only what fits. With 0 the wait below is satisfied by its first successful query.
    write = std::max(available, 0);
    host_.NumberBox(available, "available less than 10");
  }
  std::vector<std::int16_t> samples(kWrittenSamples, value);
  Announce("will now call ITC18_WriteFIFO(itc, write, fifobuffer);");
  // The samples are queued before Start, so the outputs have data from the first tick on.
  if (!Succeeded(library_.WriteFifo(handle_, write, samples.data()))) return;
  Announce("will now call ITC18_SetSamplingInterval(itc, 8, 0);");
  if (!Succeeded(library_.SetSamplingInterval(handle_, kSingleTicks))) return;
  Announce("will now call ITC18_Start(itc, 0, 1);");
  if (!Succeeded(library_.Start(handle_, true))) return;
  // The run is taken as done once as many input samples have come back as output samples were
  // written.
  const bool arrived =
      WaitForInputSamples(write, available, "will now call ITC18_GetFIFOReadAvailable(itc, &available);");
  Announce("will now call ITC18_Stop(itc);");
  if (!Succeeded(library_.Stop(handle_)) || !arrived) return;
  Announce("OK");
}
