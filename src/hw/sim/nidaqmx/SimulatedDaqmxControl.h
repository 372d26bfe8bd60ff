#pragma once

#include <cstdint>

// What the simulated driver library exports besides the driver's calls, so that tests and a machine without a
// board can say which boards it has and look at what it did. Reset() forgets every task and leaves one board,
// "Dev1", a "PCI-6251" with 1 MHz on input and output, two outputs and digital lines, on the real clock.
namespace simnidaqmx {

using Reset = void();
using ClearDevices = void();
// maximum rates in Hz (aggregate input rate); flags: 1 rates not reported, 2 no digital ports, 4 the output
// lines on port 1.
using AddDevice = void(const char* name, const char* productType, double maximumAiRateHz, double maximumAoRateHz,
                       int outputCount, int flags);
// A clock in seconds that the caller moves; null for the real clock.
using SetClock = void(double (*now)(void* context), void* context);
// The next call of the named driver function answers status (a made-up error when 0).
using FailNextCall = void(const char* function, std::int32_t status);
// One line per configuration step: "Timing <rate> Hz finite|continuous <n> <channels>", "Trigger PFI0
// <channels>", "No trigger <channels>", "Write <n> <channels>", "Start <channels>". Answers the length of the whole
// log; text receives as much as fits.
using Log = std::uint32_t(char* text, std::uint32_t size);
using ClearLog = void();
using TaskCount = int();
// The level of an analog output of a board (0-based) now, in volts.
using OutputLevel = double(int device, int output);

}  // namespace simnidaqmx
