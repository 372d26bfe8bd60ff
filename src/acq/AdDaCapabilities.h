#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

// The operations of the AdDaInterface that reach a back-end; a capabilities record may refuse any of them.
// Both sample widths of a write or a sweep start count as one operation.
enum class AdDaOperation : int {
  ErrorOccured,
  GetADCRange,
  GetDACRange,
  GetADCVoltageRange,
  GetDAVoltageCRange,
  GetMinimumSampleIntervalInMilliseconds,
  NDac,
  ReinitializeItc,
  Read,
  Write,
  StimAndSampleSeveralChannels,
  ScanProgress,
  BreakStimAndSample,
  GapFreeSeveralChannels,
  ScanGapFreeProgress,
  StopGapFreeScan,
  ContinuousSealTestSeveralChannels,
  ContinuousSealTestProgress,
  BreakContinuousSealTestProgress,
  SetDigIOLow,
  SetDigIOHigh,
  SetState,
  DoSetDigIO,
  ReadDigitalInput,
};

inline constexpr int kAdDaOperationCount = static_cast<int>(AdDaOperation::ReadDigitalInput) + 1;

// The optional operations a back-end provides; the layer forwards each only to a kind whose record has it.
enum class AdDaCapability : std::uint32_t {
  None = 0,
  // write32 and the sweep start with a 32-bit stimulus (a DAC sample width of 4).
  ThirtyTwoBitDac = 1u << 0,
  // GapFreeSeveralChannels and ScanGapFreeProgress: sampling into the back-end's own buffer.
  GapFree = 1u << 1,
  ContinuousSealTest = 1u << 2,
  // DoSetDigIO: the 16 output lines written at once; SetState then writes the whole word.
  DigitalWordOutput = 1u << 3,
  DigitalInputs = 1u << 4,     // ReadDigitalInput
  Reinitialisation = 1u << 5,  // ReinitializeItc
  // Sweep starts skip the layer's check of the DAC output number; the back-end checks it.
  ChecksDacOutputItself = 1u << 6,
};

constexpr AdDaCapability operator|(AdDaCapability a, AdDaCapability b) {
  return static_cast<AdDaCapability>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// The alert text with which a kind refuses an operation; operations without one are not refused.
class AdDaRefusals {
 public:
  struct Refusal {
    AdDaOperation operation;
    const char* alert;
  };

  constexpr AdDaRefusals() = default;
  constexpr AdDaRefusals(std::initializer_list<Refusal> refusals) {
    for (const Refusal& refusal : refusals) alerts_[static_cast<std::size_t>(refusal.operation)] = refusal.alert;
  }

  // nullptr when the operation is not refused.
  constexpr const char* Alert(AdDaOperation operation) const { return alerts_[static_cast<std::size_t>(operation)]; }

 private:
  std::array<const char*, kAdDaOperationCount> alerts_{};
};

// What an interface kind tells the layer about itself when its back-end is registered. The layer answers the
// constants given here without asking the back-end; a constant left empty is the back-end's to answer.
struct AdDaCapabilities {
  // --- the kinds table
  std::optional<std::int32_t> adcRange = std::nullopt;
  std::optional<std::int32_t> dacRange = std::nullopt;
  std::optional<double> adcVolts = std::nullopt;  // GetADCVoltageRange
  std::optional<double> dacVolts = std::nullopt;  // GetDAVoltageCRange
  std::optional<double> minimumSampleIntervalMs = std::nullopt;
  std::optional<std::int32_t> dacCount = std::nullopt;  // NDac
  const char* deviceName = nullptr;                     // GetDeviceName once initialised; nullptr: the back-end's

  // --- sample widths in bytes: fixed ones are set when the kind is stored, before the opening; empty ones
  // are asked from the back-end after a successful opening.
  std::optional<std::int32_t> adcSampleBytes = std::nullopt;
  std::optional<std::int32_t> dacSampleBytes = std::nullopt;

  // --- digital lines: the output lines set one by one (SetDigIOLow/High), all set low after the opening.
  int digitalOutputLines = 0;
  // The device named in the messages of DoSetDigIO (DigitalWordOutput).
  const char* digitalWordDevice = "";

  AdDaCapability operations = AdDaCapability::None;
  // A failed opening sets the kind back to offline instead of keeping it.
  bool offlineWhenNotOpened = false;
  // Operations refused with the kind's own alert; each then gives its refusal answer (false, 0, nothing, an
  // error for ErrorOccured, and the constant above, or the offline one, for a query of the kinds table).
  AdDaRefusals refusals = {};

  constexpr bool Has(AdDaCapability capability) const {
    return (static_cast<std::uint32_t>(operations) & static_cast<std::uint32_t>(capability)) != 0;
  }
};
