#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The contract every interface kind behind the AdDaInterface implements. The application creates one
// back-end per kind it can drive and registers it with the AdDaInterface at start-up; the layer then
// forwards to the back-end of the kind in use. Life cycle, in call order:
//
//   1. open       Open(), once at start-up. false leaves the layer uninitialised: it then works offline.
//   2. configure  the sample widths and the constants of the kinds table that this kind answers itself
//                 (ranges, full-scale volts, minimum sample interval, DAC count, device name). The layer
//                 asks these without looking at whether Open succeeded, so they answer sensible defaults
//                 before and after a failed Open.
//   3. start      StimAndSampleSeveralChannels (one stimulated sweep), GapFreeSeveralChannels (continuous
//                 sampling into the back-end's own buffer) or ContinuousSealTestSeveralChannels (NI-DAQmx
//                 only). Each returns at once.
//   4. poll       ScanProgress, ScanGapFreeProgress or ContinuousSealTestProgress, repeatedly, from the
//                 acquisition thread, until the sweep has ended or the caller stops.
//   5. stop       Stop() ends whatever runs, at once; BreakStimAndSample, StopGapFreeScan and
//                 BreakContinuousSealTestProgress of the layer all map onto it.
//   6. close      Close(), once at exit.
//
// Between acquisitions the user-interface thread uses the single-value operations (Read, Write, the digital
// lines). At most one acquisition runs at a time; the layer guarantees nothing else about threads.
// Operations a kind does not provide keep the defaults below, which refuse or do nothing; the layer decides
// which kinds each operation reaches, so a default only answers where that kind has no such operation.
class AdDaBackend {
 public:
  virtual ~AdDaBackend() = default;

  // --- 1. open, 6. close
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // ITC kinds: initialise the device again (the full opening when it is not open).
  virtual bool ReinitializeItc() { return false; }

  // --- 2. configure
  virtual std::string GetDeviceName() { return {}; }
  // The error flag of the last operations; reading it clears it.
  virtual bool ErrorOccured() { return false; }
  virtual std::int32_t GetADCRange() { return 32768; }
  virtual std::int32_t GetDACRange() { return 32768; }
  virtual double GetADCVoltageRange() { return 10.0; }
  virtual double GetDAVoltageCRange() { return 10.0; }
  // 1000 / the maximum sampling rate in Hz.
  virtual double GetMinimumSampleIntervalInMilliseconds() { return 0.001; }
  virtual std::int32_t NDac() { return 1; }
  virtual std::int32_t GetADCSampleBytes() { return 2; }
  virtual std::int32_t GetDACSampleBytes() { return 2; }

  // --- 3. start, 4. poll: pulsed sweeps
  // m inputs are sampled into output (point i of channel j at i * m + j, n points) while the n-point stimulus
  // is played on dacOutput. The spans are as large as the layer checked: adcInputs >= m, output >= n * m,
  // stimulus >= n, scratch as large as the stimulus; the scratch buffer is the back-end's until the sweep ends.
  virtual bool StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                            int points, double sampleIntervalS, std::span<std::int16_t> output,
                                            std::span<const std::int16_t> stimulus,
                                            std::span<std::int16_t> scratch) = 0;
  // The same with a 32-bit stimulus (a DAC sample width of 4 bytes).
  virtual bool StimAndSampleSeveralChannels32(int /*channels*/, std::span<const std::int16_t> /*adcInputs*/,
                                              int /*dacOutput*/, int /*points*/, double /*sampleIntervalS*/,
                                              std::span<std::int16_t> /*output*/,
                                              std::span<const std::int32_t> /*stimulus*/,
                                              std::span<std::int32_t> /*scratch*/) {
    return false;
  }
  // pointsAvailable: complete points present in the output buffer from point 0; false once the sweep has
  // ended, with pointsAvailable = n. A back-end that has nothing running may answer false without writing it.
  virtual bool ScanProgress(std::int32_t& pointsAvailable) = 0;

  // --- 3. start, 4. poll: gap-free sampling
  virtual bool GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                                      double sampleIntervalS) = 0;
  // Copies every point sampled since the previous call into destination (interleaved), never more than fit.
  virtual void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) = 0;

  // --- 3. start, 4. poll: continuous seal test (NI-DAQmx)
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

  // --- 5. stop
  virtual void Stop() = 0;

  // --- single values, between acquisitions
  virtual std::int16_t Read(int adcInput) = 0;
  virtual bool Write(int dacOutput, std::int32_t value) = 0;
  // A 32-bit raw value (a DAC sample width of 4 bytes).
  virtual bool Write32(int /*dacOutput*/, std::int32_t /*value*/) { return false; }

  // --- digital lines. outputWord is the layer's record of output lines 0..15 (DigitalOutputWord), for
  // devices that can only write the whole port.
  virtual bool SetDigIOLow(int line, std::uint16_t outputWord) = 0;
  virtual bool SetDigIOHigh(int line, std::uint16_t outputWord) = 0;
  // ITC kinds: write all 16 output lines at once; refused while PulsedAcquisitionActive.
  virtual bool DoSetDigIO(std::uint16_t /*word*/) { return false; }
  virtual bool PulsedAcquisitionActive() { return false; }
  // Writes the elements it can read; leaves the others untouched.
  virtual void ReadDigitalInput(std::array<std::int32_t, 64>& /*lines*/) {}
};
