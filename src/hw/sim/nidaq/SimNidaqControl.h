#pragma once

#include <cstdint>

// The simulated board's own entry points, beside the driver functions it exports: what a test (or a user trying
// the program without a board) sets up on the bench. They are not part of the driver.
//
// The board: device 1, 16 analog inputs, 2 analog outputs, digital ports 0 and 1 of 8 lines each. Every analog
// input n is wired to output n % 2 (a loopback cable), so an input records the stimulus as the output played
// it, in input counts. Digital line 0 of port 0 is wired to PFI0, the start-trigger input, as the trigger help
// asks the user to do.
extern "C" {

// Back to the state after power-on: board code 273, trigger wired, loopback inputs, the steady clock.
__attribute__((visibility("default"))) void QuarbelSimNidaq_Reset();
// The code Init_DA_Brds answers (316 PCI-6035E, 201 PCI-1200, 348 PCI-6036E, 273 PCI-6052E, 269 PCI-6024E, or
// any other, negative ones included). A 12-bit board (codes 316, 201 and 269) has a DAC range of 2048.
__attribute__((visibility("default"))) void QuarbelSimNidaq_SetBoardCode(std::int16_t code);
// The clock the board runs on, in seconds; null for the steady clock.
__attribute__((visibility("default"))) void QuarbelSimNidaq_SetClock(double (*nowSeconds)(void* context),
                                                                     void* context);
// Whether digital line 0 is connected to PFI0 (without it, a triggered acquisition never starts).
__attribute__((visibility("default"))) void QuarbelSimNidaq_SetTriggerWired(int wired);
// Inputs that count instead of looping back: sample s of an acquisition (interleaved over its channels) reads
// s modulo 65536, as a signed 16-bit value.
__attribute__((visibility("default"))) void QuarbelSimNidaq_SetCountingInputs(int counting);
// The level an external signal puts on a digital line configured as input.
__attribute__((visibility("default"))) void QuarbelSimNidaq_SetInputLine(int port, int line, int level);
// The level of a digital line configured as output; -1 for a line configured as input.
__attribute__((visibility("default"))) int QuarbelSimNidaq_OutputLine(int port, int line);
// The value analog output dac has now, in DAC counts.
__attribute__((visibility("default"))) int QuarbelSimNidaq_DacValue(int dac);
// The waveform loaded last: its length in samples, the update interval count and timebase code of its clock.
__attribute__((visibility("default"))) void QuarbelSimNidaq_LoadedWaveform(std::uint32_t* length,
                                                                           std::uint32_t* updateInterval,
                                                                           std::int16_t* timebase);
// After skippedCalls more calls of the named driver function, the next one fails with status (negative), doing
// nothing else.
__attribute__((visibility("default"))) void QuarbelSimNidaq_FailCall(const char* function, int skippedCalls,
                                                                     std::int16_t status);
}

// Statuses of the simulated driver; 0 is success.
inline constexpr std::int16_t kSimNidaqNoDevice = -10401;
inline constexpr std::int16_t kSimNidaqBadParameter = -10010;
inline constexpr std::int16_t kSimNidaqNotConfigured = -10444;
inline constexpr std::int16_t kSimNidaqInProgress = -10608;
inline constexpr std::int16_t kSimNidaqNoHandshaking = -10403;
// Double-buffered reading: the next half is not there yet (the back-end waits for it), or was overwritten.
inline constexpr std::int16_t kSimNidaqDataNotYetAvailable = -10802;
inline constexpr std::int16_t kSimNidaqOverwritten = -10803;
