/*
 * Binds the device library's functions for one model and wraps each in a typed call. Bind has to
 * succeed before any other method is used, since they call the bound pointers without a check.
 * NewHandle then sizes the device structure that the caller owns and passes to every later call.
 * Most wrappers hand back the library's status untouched, leaving the caller to judge it and to
 * fetch its text with StatusText.
 */
#include "hw/itc/ItcLibrary.h"

#include <algorithm>

#include "acq/DynamicLibrary.h"

namespace {

// A handle larger than this is no device structure but a damaged library.
constexpr int kMaximumHandleBytes = 1 << 20;

}  // namespace

// The pointer's own type carries the signature, so a lookup into a wrongly declared member would
// compile and then call the function with the wrong arguments.
template <class Call>
bool ItcLibrary::Look(const DynamicLibrary& library, HostPort& host, const char* operation, Call*& call) const {
  return library.Bind(model_->FunctionName(operation), call, host);
}

// Lookups go into a local copy that replaces this object only when all of them succeeded, so a
// failed Bind leaves the earlier state as it was. The && chains stop at the first function that is
// not found.
bool ItcLibrary::Bind(const DynamicLibrary& library, HostPort& host) {
  ItcLibrary bound(*model_);
  const bool opened = model_->IsItc18() ? bound.Look(library, host, "Open", bound.openItc18_)
                                        : bound.Look(library, host, "Open", bound.openItc16_);
  const bool interval =
      opened && (model_->IsItc18() ? bound.Look(library, host, "SetSamplingInterval", bound.intervalItc18_)
                                   : bound.Look(library, host, "SetSamplingInterval", bound.intervalItc16_));
  // SetRange is required of the ITC-18 library only; for the ITC-16 its lookup is skipped and the
  // pointer is not set here.
  const bool all = interval && bound.Look(library, host, "GetStructureSize", bound.structureSize_) &&
                   bound.Look(library, host, "Reserve", bound.reserve_) &&
                   bound.Look(library, host, "Initialize", bound.initialize_) &&
                   (!model_->IsItc18() || bound.Look(library, host, "SetRange", bound.setRange_)) &&
                   bound.Look(library, host, "GetStatusText", bound.statusText_) &&
                   bound.Look(library, host, "InitializeAcquisition", bound.initializeAcquisition_) &&
                   bound.Look(library, host, "SetSequence", bound.setSequence_) &&
                   bound.Look(library, host, "Start", bound.start_) && bound.Look(library, host, "Stop", bound.stop_) &&
                   bound.Look(library, host, "GetFIFOReadAvailable", bound.readAvailable_) &&
                   bound.Look(library, host, "GetFIFOWriteAvailable", bound.writeAvailable_) &&
                   bound.Look(library, host, "ReadFIFO", bound.readFifo_) &&
                   bound.Look(library, host, "WriteFIFO", bound.writeFifo_) &&
                   bound.Look(library, host, "GetFIFOOverflow", bound.overflow_) &&
                   bound.Look(library, host, "Release", bound.release_) &&
                   bound.Look(library, host, "Close", bound.close_);
  if (!all) return false;
  bound.bound_ = true;
  *this = bound;
  return true;
}

// Must run before Open, which passes the handle's storage to the library. A size of zero, below
// zero or above the limit returns false and leaves the handle alone.
bool ItcLibrary::NewHandle(Handle& handle) const {
  const int bytes = structureSize_();
  if (bytes <= 0 || bytes > kMaximumHandleBytes) return false;
  // Whole 64-bit words keep the structure aligned, and the size is rounded up so that it always
  // fits: 100 bytes take 13 words, or 104 bytes. Any previous content is overwritten with zeros.
  handle.assign((static_cast<std::size_t>(bytes) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
  return true;
}

int ItcLibrary::Open(Handle& handle) const {
  return model_->IsItc18() ? openItc18_(handle.data(), 0) : openItc16_(handle.data());
}

// The in-use flag comes back apart from the status, so the caller has to look at both.
int ItcLibrary::Reserve(Handle& handle, bool& inUse) const {
  int flag = 0;
  const int status = reserve_(handle.data(), &flag);
  inUse = flag != 0;
  return status;
}

int ItcLibrary::Initialize(Handle& handle) const { return initialize_(handle.data()); }

// For the ITC-18 only, as Bind looks this function up for no other model. The library takes a
// non-const int array, hence the copy.
int ItcLibrary::SetRange(Handle& handle, const std::int32_t (&codes)[kRangeCount]) const {
  int copy[kRangeCount];
  std::copy(std::begin(codes), std::end(codes), copy);
  return setRange_(handle.data(), copy);
}

// The buffer has at least one byte and its last one is forced to zero, so a text that fills it is
// cut short instead of being read past the end.
std::string ItcLibrary::StatusText(Handle& handle, int status, int bufferBytes) const {
  std::vector<char> text(static_cast<std::size_t>(std::max(bufferBytes, 1)), '\0');
  statusText_(handle.data(), status, text.data(), static_cast<int>(text.size()));
  text.back() = '\0';
  return text.data();
}

int ItcLibrary::InitializeAcquisition(Handle& handle) const { return initializeAcquisition_(handle.data()); }

// The words are copied because the library's parameter is a non-const int pointer; the caller's
// list stays unchanged.
int ItcLibrary::SetSequence(Handle& handle, const std::vector<std::int32_t>& instructions) const {
  std::vector<int> words(instructions.begin(), instructions.end());
  return setSequence_(handle.data(), static_cast<int>(words.size()), words.data());
}

int ItcLibrary::SetSamplingInterval(Handle& handle, int ticks) const {
  return model_->IsItc18() ? intervalItc18_(handle.data(), ticks, 0) : intervalItc16_(handle.data(), ticks);
}

int ItcLibrary::Start(Handle& handle, bool outputs) const { return start_(handle.data(), 0, outputs ? 1 : 0); }

int ItcLibrary::Stop(Handle& handle) const { return stop_(handle.data()); }

// The count is cleared first, so a call that fails without writing it reports 0 samples and not a
// stale number.
int ItcLibrary::ReadAvailable(Handle& handle, int& available) const {
  available = 0;
  return readAvailable_(handle.data(), &available);
}

int ItcLibrary::WriteAvailable(Handle& handle, int& available) const {
  available = 0;
  return writeAvailable_(handle.data(), &available);
}

// The caller must provide room for count samples; nothing here checks it.
int ItcLibrary::ReadFifo(Handle& handle, int count, std::int16_t* samples) const {
  return readFifo_(handle.data(), count, reinterpret_cast<short*>(samples));
}

int ItcLibrary::WriteFifo(Handle& handle, int count, std::int16_t* samples) const {
  return writeFifo_(handle.data(), count, reinterpret_cast<short*>(samples));
}

int ItcLibrary::Overflow(Handle& handle, bool& overflow) const {
  int flag = 0;
  const int status = overflow_(handle.data(), &flag);
  overflow = flag != 0;
  return status;
}

int ItcLibrary::Release(Handle& handle) const { return release_(handle.data()); }

int ItcLibrary::Close(Handle& handle) const { return close_(handle.data()); }
