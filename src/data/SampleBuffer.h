#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An allocator whose resize leaves new elements uninitialised, so that a buffer about to be filled from a
// file or the working buffers is not first written with zeros.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;

  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// Raw samples of one channel as the interface delivered them.
using SampleBuffer = std::vector<std::int16_t, DefaultInitAllocator<std::int16_t>>;

// Bytes per raw sample of every interface kind.
constexpr std::int32_t kSampleBytes = 2;
