#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "acq/AdDaCapabilities.h"

// The contract between the AdDaInterface and the back-end of one interface kind.
//
// Plugging in. A back-end lives in a folder of its own (src/hw/<kind>, one library target) and offers a
// registration function, which the application calls once at start-up, before the layer is initialised:
//
//     bool AdDaItc16::Register(AdDaInterface& adda, HostPort& host) {
//       return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaItc16>(host));
//     }
//
// The capabilities record (AdDaCapabilities) tells the layer which constants of the kinds table the kind
// answers without its back-end, which optional operations below the back-end provides, and which operations
// the kind refuses with an alert of its own. The layer tests the record, never the kind number: an optional
// operation is called only for a kind whose record names it, so its default here is only ever reached by a
// back-end that overrides nothing of it.
//
// Life cycle, in call order (the same steps in both parts below):
//
//   1. open       Open(), once at start-up. false leaves the layer uninitialised: it then works offline.
//   2. configure  sample widths, error flag, device name and the constants of the kinds table the record
//                 leaves to the back-end. The layer asks these without looking at whether Open succeeded, so
//                 they answer sensible values before and after a failed Open.
//   3. start      one stimulated sweep, continuous gap-free sampling or a continuous seal test. Each returns
//                 at once.
//   4. poll       repeatedly, from the acquisition thread, until the run has ended or the caller stops.
//   5. stop       Stop() ends whatever runs, at once: the layer's BreakStimAndSample, StopGapFreeScan and
//                 BreakContinuousSealTestProgress all map onto it.
//   6. close      Close(), once at exit, after a successful Open.
//
// Between acquisitions the user-interface thread uses the single-value operations (Read, Write and the
// digital lines). At most one acquisition runs at a time; the layer guarantees nothing else about threads.
class AdDaBackend {
 public:
  virtual ~AdDaBackend() = default;

  // ==================================================== required: every back-end provides these

  // --- 1. open
  virtual bool Open() = 0;

  // --- 3. start: one pulsed sweep. m inputs are sampled into output (point i of channel j at i * m + j,
  // n points) while the n-point stimulus is played on dacOutput. The spans are as large as the layer checked:
  // adcInputs >= m, output >= n * m, stimulus >= n, scratch as large as the stimulus; the scratch buffer is
  // the back-end's until the sweep ends. A kind that takes 32-bit stimuli only refuses it (false).
  virtual bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                            int points, double sampleIntervalS, std::span<std::int16_t> output,
                                            std::span<const std::int16_t> stimulus,
                                            std::span<std::int16_t> scratch) = 0;

  // --- 4. poll. pointsAvailable: complete points present in the output buffer from point 0; false once the
  // sweep has ended, with pointsAvailable = n. A back-end that has nothing running may answer false without
  // writing it.
  virtual bool ScanProgress(std::int32_t& pointsAvailable) = 0;

  // --- 5. stop
  virtual void Stop() = 0;

  // --- 6. close
  virtual void Close() = 0;

  // --- single values, between acquisitions
  virtual std::int16_t Read(int adcInput) = 0;
  virtual bool Write(int dacOutput, std::int32_t value) = 0;

  // ==================================================== optional: asked where the record says so
  // [brackets: what in the record makes the layer call it]

  // --- 1. open [after a failed Open]: why it failed, in plain words for a message line (the library tried
  // and the loader's reason); empty when it did not fail or cannot say.
  virtual std::string OpenFailure() const { return {}; }
  // --- 1. open [Reinitialisation]: initialise the device again (the full opening when it is not open).
  virtual bool ReinitializeItc() { return false; }

  // --- 2. configure
  // [adcSampleBytes, dacSampleBytes empty]
  virtual std::int32_t GetADCSampleBytes() { return 2; }
  virtual std::int32_t GetDACSampleBytes() { return 2; }
  // [always] The error flag of the last operations; reading it clears it.
  virtual bool ErrorOccured() { return false; }
  // [deviceName empty]
  virtual std::string GetDeviceName() { return {}; }
  // [the constant empty]
  virtual std::int32_t GetADCRange() { return 32768; }
  virtual std::int32_t GetDACRange() { return 32768; }
  virtual double GetADCVoltageRange() { return 10.0; }
  virtual double GetDAVoltageCRange() { return 10.0; }
  // 1000 / the maximum sampling rate in Hz.
  virtual double GetMinimumSampleIntervalInMilliseconds() { return 0.001; }
  virtual std::int32_t NDac() { return 1; }

  // --- 3. start, 4. poll: a pulsed sweep with a 32-bit stimulus [ThirtyTwoBitDac]; polled by ScanProgress.
  virtual bool StimAndSampleSeveralChannels32(int /*channels*/, std::span<const std::int16_t> /*adcInputs*/,
                                              int /*dacOutput*/, int /*points*/, double /*sampleIntervalS*/,
                                              std::span<std::int16_t> /*output*/,
                                              std::span<const std::int32_t> /*stimulus*/,
                                              std::span<std::int32_t> /*scratch*/) {
    return false;
  }

  // --- 3. start, 4. poll: gap-free sampling into the back-end's own buffer [GapFree]
  virtual bool GapFreeSeveralChannels(int /*channels*/, std::span<const std::int16_t> /*adcInputs*/,
                                      int /*bufferPoints*/, double /*sampleIntervalS*/) {
    return false;
  }
  // Copies every point sampled since the previous call into destination (interleaved), never more than fit.
  virtual void ScanGapFreeProgress(std::span<std::int16_t> /*destination*/, std::int32_t& pointsDelivered) {
    pointsDelivered = 0;
  }

  // --- 3. start, 4. poll: the continuous seal test [ContinuousSealTest]
  virtual bool ContinuousSealTestSeveralChannels(int /*channels*/, std::span<const std::int16_t> /*adcInputs*/,
                                                 int /*dacOutput*/, std::span<const std::int16_t> /*stimulus*/,
                                                 std::span<std::int16_t> /*scratch*/, int /*points*/,
                                                 double /*sampleIntervalS*/) {
    return false;
  }
  virtual bool ContinuousSealTestProgress(std::int32_t& /*pulseCount*/, std::span<std::int16_t> /*destination*/,
                                          std::int32_t& pointsDelivered, int /*extraPoints*/, bool& newPulse,
                                          int /*sealTestOption1*/, int /*sealTestOption2*/) {
    pointsDelivered = 0;
    newPulse = false;
    return false;
  }

  // --- single values, between acquisitions
  // [ThirtyTwoBitDac] A 32-bit raw value.
  virtual bool Write32(int /*dacOutput*/, std::int32_t /*value*/) { return false; }
  // [digitalOutputLines > 0] outputWord is the layer's record of output lines 0..15 (DigitalOutputWord), for
  // devices that can only write the whole port.
  virtual bool SetDigIOLow(int /*line*/, std::uint16_t /*outputWord*/) { return false; }
  virtual bool SetDigIOHigh(int /*line*/, std::uint16_t /*outputWord*/) { return false; }
  // [DigitalWordOutput] All 16 output lines at once; refused by the layer while PulsedAcquisitionActive.
  virtual bool DoSetDigIO(std::uint16_t /*word*/) { return false; }
  virtual bool PulsedAcquisitionActive() { return false; }
  // [DigitalInputs] Writes the elements it can read; leaves the others untouched.
  virtual void ReadDigitalInput(std::array<std::int32_t, 64>& /*lines*/) {}
};
