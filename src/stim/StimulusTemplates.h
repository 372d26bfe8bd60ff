#pragma once

#include <optional>

class HostPort;
class QrStimulation;
class SettingsRecord;
class WorkingBuffers;

// What template building needs from the interface and the acquisition state, passed in by the caller.
struct TemplateContext {
  int dacSampleBytes = 2;  // GetDACSampleBytes
  int adcSampleBytes = 2;  // GetADCSampleBytes
  // DacCountsPerMillivolt of the stimulus output (already negated for the inside-out and on-cell modes)
  // and of the alternative output.
  double dacCountsPerMv = 0.0;
  double alternativeDacCountsPerMv = 0.0;
  bool sealTestRunning = false;
  int sharedMaxPoints = 0;  // the MaxPoints value the driver keeps in the acquisition state
};

enum class TemplateKind { kStimulus, kLeak, kAlternateLeak };

// The signed DAC counts per mV the templates of this sequence are built with: the alternative output's when the
// sequence plays on it (never during a seal test), else the stimulus output's.
double TemplateCountsPerMv(const QrStimulation& sequence, const TemplateContext& context);

// Builds sweep k (from 1) of the sequence into the stimulus, leak or alternate-leak template of the
// working buffers, growing them first. Returns the points per channel, or nothing after an alert.
std::optional<int> BuildTemplate(const QrStimulation& sequence, int k, bool leak, bool alternate, double vHoldMv,
                                 const SettingsRecord& settings, const TemplateContext& context,
                                 WorkingBuffers& buffers, HostPort& host);

// The template that BuildTemplate fills for these flags.
TemplateKind TemplateFor(bool leak, bool alternate);
