#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hw/itc/ItcDeviceModel.h"

class DynamicLibrary;
class HostPort;

// The calls of an ITC device library that the back-ends make, looked up by name in the loaded library and
// declared here from what the back-ends need. Every call takes the device handle first and answers a status,
// 0 meaning success. The ITC-16 and ITC-18 libraries differ only in their names and in the arguments of open
// and of the sampling interval, which the calls here hide.
class ItcLibrary {
 public:
  // The device handle: memory of the library's structure size, owned by the caller.
  using Handle = std::vector<std::uint64_t>;
  static constexpr int kStatusTextBytes = 1000;
  static constexpr int kRangeCount = 8;

  explicit ItcLibrary(const ItcDeviceModel& model) : model_(&model) {}

  // Looks every call up; the first one missing shows the alert "Error in getting address of <name>; ..." and
  // answers false, leaving nothing bound.
  bool Bind(const DynamicLibrary& library, HostPort& host);
  bool Bound() const { return bound_; }
  void Unbind() { *this = ItcLibrary(*model_); }

  // Allocates a handle of the library's structure size; false when the library names an unusable size.
  bool NewHandle(Handle& handle) const;

  int Open(Handle& handle) const;
  int Reserve(Handle& handle, bool& inUse) const;
  int Initialize(Handle& handle) const;
  // ITC-18 only: eight range codes.
  int SetRange(Handle& handle, const std::int32_t (&codes)[kRangeCount]) const;
  std::string StatusText(Handle& handle, int status, int bufferBytes = kStatusTextBytes) const;
  int InitializeAcquisition(Handle& handle) const;
  int SetSequence(Handle& handle, const std::vector<std::int32_t>& instructions) const;
  int SetSamplingInterval(Handle& handle, int ticks) const;
  int Start(Handle& handle, bool outputs) const;
  int Stop(Handle& handle) const;
  int ReadAvailable(Handle& handle, int& available) const;
  int WriteAvailable(Handle& handle, int& available) const;
  int ReadFifo(Handle& handle, int count, std::int16_t* samples) const;
  int WriteFifo(Handle& handle, int count, std::int16_t* samples) const;
  int Overflow(Handle& handle, bool& overflow) const;
  int Release(Handle& handle) const;
  int Close(Handle& handle) const;

 private:
  using StructureSizeCall = int();
  using HandleCall = int(void*);
  using OpenItc18Call = int(void*, int);
  using IntOutCall = int(void*, int*);
  using RangeCall = int(void*, int*);
  using StatusTextCall = int(void*, int, char*, int);
  using SequenceCall = int(void*, int, int*);
  using IntervalItc16Call = int(void*, int);
  using IntervalItc18Call = int(void*, int, int);
  using StartCall = int(void*, int, int);
  using FifoCall = int(void*, int, short*);

  template <class Call>
  bool Look(const DynamicLibrary& library, HostPort& host, const char* operation, Call*& call) const;

  const ItcDeviceModel* model_;
  bool bound_ = false;
  StructureSizeCall* structureSize_ = nullptr;
  HandleCall* openItc16_ = nullptr;
  OpenItc18Call* openItc18_ = nullptr;
  IntOutCall* reserve_ = nullptr;
  HandleCall* initialize_ = nullptr;
  RangeCall* setRange_ = nullptr;
  StatusTextCall* statusText_ = nullptr;
  HandleCall* initializeAcquisition_ = nullptr;
  SequenceCall* setSequence_ = nullptr;
  IntervalItc16Call* intervalItc16_ = nullptr;
  IntervalItc18Call* intervalItc18_ = nullptr;
  StartCall* start_ = nullptr;
  HandleCall* stop_ = nullptr;
  IntOutCall* readAvailable_ = nullptr;
  IntOutCall* writeAvailable_ = nullptr;
  FifoCall* readFifo_ = nullptr;
  FifoCall* writeFifo_ = nullptr;
  IntOutCall* overflow_ = nullptr;
  HandleCall* release_ = nullptr;
  HandleCall* close_ = nullptr;
};
