#pragma once

#include <string>

#include "analysis/ChannelSamples.h"

class HostPort;
class QrStimulation;
class SettingsRecord;

// Rs, Rm and Cm of a cell (Rs in series with Rm parallel to Cm) from the current during a sine segment, by
// phase-sensitive detection at the stimulus frequency: the in-phase and quadrature parts of the current and its
// mean give the admittance, from which the three elements follow.
namespace CapacitanceAnalysis {

inline constexpr char kTooFewPoints[] = "ERROR IN CapacitanceAnalysis: NumberOfPointsToAnalyze<=0";
inline constexpr char kSegmentBelowZero[] = " ERROR IN CAPACITY ANALYSIS: rel seg <0 ";
inline constexpr char kSegmentBeyondLast[] = " ERROR IN CAPACITY ANALYSIS: rel seg >= NSeg ";

// The amplifier's compensated admittance at the frequency (both 0 when compensation is off).
struct Admittance {
  double g = 0.0;  // conductance, S
  double b = 0.0;  // susceptance, S
};
Admittance CompensationAdmittance(double frequencyHz, bool used, double rsMOhm, double cmPf);

struct Parameters {
  double frequencyHz = 0.0;
  double sampleIntervalS = 0.0;
  double ampsPerCount = 1.0;
  double dcVolts = 0.0;         // the segment's level in this sweep
  double amplitudeVolts = 0.0;  // the sine's amplitude
  double phaseRad = 0.0;        // "Offset phi" + pi / 2
  int cyclesToSkip = 0;
  Admittance compensation;
};

struct Result {
  bool tooFewPoints = false;
  double rsOhm = 0.0;
  double rmOhm = 0.0;
  double cmF = 0.0;
  // The elements whose formula met a zero divisor (stored as 0), as in "Rm" or "Rs, Cm"; empty for none.
  std::string zeroDivisors;
};

// Samples skipped at the segment start: the whole cycles to skip in samples.
long long SkippedSamples(int cyclesToSkip, double frequencyHz, double sampleIntervalS);
// Points analysed after the skipped ones: the whole periods that fit into the rest.
long long AnalysedPoints(long long samples, long long skipped, double frequencyHz, double sampleIntervalS);

// Analyses samples 0 .. count - 1 (raw counts, sign already applied).
Result Analyse(const ChannelSamples& samples, long long count, const Parameters& parameters);

// What the online analysis of one pulsed sweep gets: whether the relevant segment was a sine and analysed, its
// values (0 when not), and the text for the sweep's summary line.
struct SweepOutcome {
  bool analysed = false;
  Result values;
  std::string note;
};

// The relevant y segment (plus the settings' offset, corrected to a valid one with a note) of sweep sweepIndex,
// when it is a sine: its samples without the last one, from channel samples of a sweep of points points. The
// alert kTooFewPoints when no whole period remains after the skipped cycles.
SweepOutcome AnalyseSweep(const QrStimulation& sequence, int sweepIndex, double holdingMv,
                          const ChannelSamples& samples, int points, double ampsPerCount,
                          const SettingsRecord& settings, HostPort& host);

}  // namespace CapacitanceAnalysis
