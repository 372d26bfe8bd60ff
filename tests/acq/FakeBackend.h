/*
 * Stands in for a hardware back-end: a test sets the answer fields, lets the layer call the
 * overridden methods, then reads the record fields to see what arrived. No call touches a device,
 * and a call's outcome comes from the answer fields or is fixed in its body. Records only grow or
 * get overwritten and are never reset here, so a test that reuses one object has to count from
 * what is already there. Calls are recorded even when the scripted answer is a failure.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "acq/AdDaBackend.h"

// A scripted back-end that records what the layer forwards to it.
class FakeBackend : public AdDaBackend {
 public:
  struct DigitalCall {
    int line;
    bool high;
    std::uint16_t outputWord;
  };

  // --- answers
  bool openAnswer = true;
  std::string deviceName = "PCI-6221";
  // Reported once: ErrorOccured hands out true and clears it, so a second query gives false unless
  // the test sets it again.
  bool errorFlag = false;
  std::int32_t adcRange = 4095;
  std::int32_t dacRange = 2047;
  double adcVolts = 5.0;
  double dacVolts = 2.5;
  double minimumIntervalMs = 0.004;
  std::int32_t dacCount = 3;
  std::int32_t adcBytes = 2;
  std::int32_t dacBytes = 2;
  std::int16_t reading = 123;
  bool writeAnswer = true;
  bool digitalAnswer = true;
  int refuseDigitalLine = -1;  // this line fails, the others succeed
  bool doSetDigIOAnswer = true;
  bool pulsedActive = false;
  bool sweepAnswer = true;
  bool scanRunning = true;
  std::int32_t scanAvailable = 0;
  std::vector<std::int16_t> gapFreeSamples;  // delivered by the next ScanGapFreeProgress
  bool sealTestAnswer = true;
  std::vector<std::int16_t> sealTestSamples;
  std::array<std::int32_t, 64> inputs{};

  // --- records
  int opened = 0;
  int closed = 0;
  int stops = 0;
  int reinitialised = 0;
  int sweeps = 0;
  int sweeps32 = 0;
  int gapFreeStarts = 0;
  int sealTestStarts = 0;
  // Pairs of DAC output and value, in call order. Write and Write32 keep separate lists, so a test
  // can tell which width the layer chose.
  std::vector<std::pair<int, std::int32_t>> writes;
  std::vector<std::pair<int, std::int32_t>> writes32;
  std::vector<DigitalCall> digitalCalls;
  std::vector<std::uint16_t> words;
  std::vector<std::pair<int, int>> sealTestOptions;
  // A view of the caller's buffer from the latest sweep of either width, not a copy. A test can
  // fill it to play the part of the converter, but only while that buffer is alive.
  std::span<std::int16_t> sweepOutput;

  bool Open() override {
    ++opened;
    return openAnswer;
  }
  void Close() override { ++closed; }
  bool ReinitializeItc() override {
    ++reinitialised;
    return true;
  }

  std::string GetDeviceName() override { return deviceName; }
  // The exchange returns the old flag and lowers it in one step, so whichever query comes first
  // consumes the error.
  bool ErrorOccured() override { return std::exchange(errorFlag, false); }
  std::int32_t GetADCRange() override { return adcRange; }
  std::int32_t GetDACRange() override { return dacRange; }
  double GetADCVoltageRange() override { return adcVolts; }
  double GetDAVoltageCRange() override { return dacVolts; }
  double GetMinimumSampleIntervalInMilliseconds() override { return minimumIntervalMs; }
  std::int32_t NDac() override { return dacCount; }
  std::int32_t GetADCSampleBytes() override { return adcBytes; }
  std::int32_t GetDACSampleBytes() override { return dacBytes; }

  bool StimAndSampleSeveralChannels(int, std::span<const std::int16_t>, int, int, double,
                                    std::span<std::int16_t> output, std::span<const std::int16_t>,
                                    std::span<std::int16_t>) override {
    ++sweeps;
    sweepOutput = output;
    return sweepAnswer;
  }
  bool StimAndSampleSeveralChannels32(int, std::span<const std::int16_t>, int, int, double,
                                      std::span<std::int16_t> output, std::span<const std::int32_t>,
                                      std::span<std::int32_t>) override {
    ++sweeps32;
    sweepOutput = output;
    return sweepAnswer;
  }
  bool ScanProgress(std::int32_t& pointsAvailable) override {
    // Both values are scripted independently: scanAvailable does not advance by itself, and the
    // scan goes on until the test clears scanRunning.
    pointsAvailable = scanAvailable;
    return scanRunning;
  }
  bool GapFreeSeveralChannels(int, std::span<const std::int16_t>, int, double) override {
    ++gapFreeStarts;
    return true;
  }
  void ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) override {
    // The copy is not limited by the destination's size, so the caller's buffer must hold at least
    // gapFreeSamples.size() values. The samples stay in place, so another poll delivers the same
    // block until the test changes the vector. An empty vector gives zero points.
    std::copy(gapFreeSamples.begin(), gapFreeSamples.end(), destination.begin());
    pointsDelivered = static_cast<std::int32_t>(gapFreeSamples.size());
  }
  bool ContinuousSealTestSeveralChannels(int, std::span<const std::int16_t>, int, std::span<const std::int16_t>,
                                         std::span<std::int16_t>, int, double) override {
    ++sealTestStarts;
    return sealTestAnswer;
  }
  bool ContinuousSealTestProgress(std::int32_t& pulseCount, std::span<std::int16_t> destination,
                                  std::int32_t& pointsDelivered, int, bool& newPulse, int option1,
                                  int option2) override {
    sealTestOptions.emplace_back(option1, option2);
    // As with the gap-free samples, the destination must have room for the whole scripted block.
    std::copy(sealTestSamples.begin(), sealTestSamples.end(), destination.begin());
    pointsDelivered = static_cast<std::int32_t>(sealTestSamples.size());
    // A fixed, recognisable count lets a test see that the value is passed through.
    pulseCount = 7;
    newPulse = true;
    return true;
  }
  void Stop() override { ++stops; }

  std::int16_t Read(int) override { return reading; }
  bool Write(int dacOutput, std::int32_t value) override {
    writes.emplace_back(dacOutput, value);
    return writeAnswer;
  }
  bool Write32(int dacOutput, std::int32_t value) override {
    writes32.emplace_back(dacOutput, value);
    return writeAnswer;
  }
  bool SetDigIOLow(int line, std::uint16_t outputWord) override { return Digital(line, false, outputWord); }
  bool SetDigIOHigh(int line, std::uint16_t outputWord) override { return Digital(line, true, outputWord); }
  bool DoSetDigIO(std::uint16_t word) override {
    words.push_back(word);
    return doSetDigIOAnswer;
  }
  bool PulsedAcquisitionActive() override { return pulsedActive; }
  void ReadDigitalInput(std::array<std::int32_t, 64>& lines) override { lines = inputs; }

 private:
  bool Digital(int line, bool high, std::uint16_t outputWord) {
    // Recorded before the answer is worked out, so a refused line still shows up in digitalCalls
    // together with the output word it was given.
    digitalCalls.push_back({line, high, outputWord});
    return digitalAnswer && line != refuseDigitalLine;
  }
};
