#pragma once

#include <cstdint>

// The simulated FTDI D2XX library's own entry points, beside the driver functions it exports: the bench a test
// sets up. They are not part of the driver.
//
// The bench: a number of Elements devices on USB (one after a reset), serial numbers "ELM00001", "ELM00002",
// ..., each with 128 words of configuration memory (word n holds 0x4500 + n after a reset).
extern "C" {

__attribute__((visibility("default"))) void QuarbelSimFtdi_Reset();
__attribute__((visibility("default"))) void QuarbelSimFtdi_SetDeviceCount(int devices);
__attribute__((visibility("default"))) void QuarbelSimFtdi_SetEepromWord(int device, int word, std::uint16_t value);
// The next call of the named driver function fails with status, doing nothing else.
__attribute__((visibility("default"))) void QuarbelSimFtdi_FailNextCall(const char* function, std::uint32_t status);
// Handles open now.
__attribute__((visibility("default"))) int QuarbelSimFtdi_OpenHandles();
// Handles ever opened since the reset.
__attribute__((visibility("default"))) int QuarbelSimFtdi_Openings();
// What device 0 was set to last: latency timer in ms and bit mode (mode, mask); -1 where nothing was set.
__attribute__((visibility("default"))) int QuarbelSimFtdi_LatencyMs();
__attribute__((visibility("default"))) int QuarbelSimFtdi_BitMode();
// The words of configuration memory read since the reset, in order, into words (at most capacity); the count.
__attribute__((visibility("default"))) int QuarbelSimFtdi_WordsRead(std::uint32_t* words, int capacity);
}

// Statuses of the simulated driver.
inline constexpr std::uint32_t kSimFtdiOk = 0;
inline constexpr std::uint32_t kSimFtdiInvalidHandle = 1;
inline constexpr std::uint32_t kSimFtdiDeviceNotFound = 2;
inline constexpr std::uint32_t kSimFtdiDeviceNotOpened = 3;
inline constexpr std::uint32_t kSimFtdiIoError = 4;
inline constexpr std::uint32_t kSimFtdiInvalidParameter = 6;
