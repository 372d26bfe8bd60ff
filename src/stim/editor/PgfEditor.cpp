/*
 * Runs the stimulus editor on a working copy of the main frame's list, so that edits reach the
 * caller's store through CommitTo alone. Two pairs of numbers steer it: the current sequence with
 * the first sequence button shown, and the first segment column shown. Entries are parsed, checked
 * against the ranges a stimulus file accepts and written through a pointer to the member
 * concerned. Changes to sequences and segments end in Refresh, which derives the wave durations,
 * the maxima and the drawing again. The profile entry is the exception to the working copy:
 * loading and saving change it at once, and Discard puts it back.
 */
#include "stim/editor/PgfEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <variant>

#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "base/TextCase.h"
#include "settings/SettingsRecord.h"
#include "stim/editor/WaveFile.h"

namespace {

// Also decides what counts as an unchanged entry, since typed text is compared with the text shown
// at this precision.
constexpr int kShownDigits = 5;
// The largest segment count a stimulus file takes without a question; a train beyond it is refused.
constexpr long long kMaxSegments = 10000;
// The most sweeps a stimulus file takes without a question; the maxima and the drawing go over every sweep.
constexpr int kMaxSweeps = 100000;

// Indexed by the numeric value of Field, so the order must follow that enumeration.
constexpr const char* kFieldLabels[PgfEditor::kFieldCount] = {
    "Sequence",
    "wait before 1st sweep",
    "No. of sweeps",
    "Sweep Interval (s)",
    "Sample Int. (ms)",
    "Linked Seq.",
    "Link wait",
    "repeats",
    "wait",
    "Leak Size",
    "Leak Holding (mV)",
    "Leak Delay (sec)",
    "No. of Leaks",
    "Rel X Seg",
    "Rel YSeg 1",
    "Rel YSeg 2",
    "Sample Time for gap-free recordings (in ms)",
    "Time window for gap-free recordings (in sec)",
};
// Indexed by the numeric value of Row; the texts built in Columns() must keep the same order.
constexpr const char* kRowLabels[PgfEditor::kRows] = {
    "Voltage (mV)", "Duration (ms)", "V-Factor/V sine", "Delta V-Increment", "t-Factor/ fsine", "Delta t-Increment",
};

// What a stimulus file reads back without a question: an entry beyond it is refused rather than saved.
struct StoredRange {
  double low;
  double high;
};
// Infinite bounds let each finite number through, for fields without a limit here.
constexpr StoredRange kAnyValue{-HUGE_VAL, HUGE_VAL};
constexpr double kLevelLimitMv = 100000.0;
constexpr double kDurationLimitMs = 1e8;
constexpr double kFactorLimit = 1e6;

// The sweep count falls under the default because EnterSequenceValue checks it itself; that method
// also refuses the 0 that the sample interval's range would admit.
StoredRange StoredRangeOf(PgfEditor::Field field) {
  switch (field) {
    case PgfEditor::Field::kSampleInterval:
      return {0.0, 100000.0};
    case PgfEditor::Field::kRepeats:
      return {0.0, 100000.0};
    case PgfEditor::Field::kRepeatWait:
      return {0.0, 10000.0};
    case PgfEditor::Field::kLeakSize:
      return {-kFactorLimit, kFactorLimit};
    case PgfEditor::Field::kLeakHolding:
      return {-kLevelLimitMv, kLevelLimitMv};
    default:
      return kAnyValue;
  }
}

// The V factor has the millivolt limits, not kFactorLimit. The ranges are symmetric, so a negative
// duration passes here and has to be refused by EnterSegmentValue.
StoredRange StoredRangeOf(PgfEditor::Row row) {
  switch (row) {
    case PgfEditor::Row::kVoltage:
    case PgfEditor::Row::kVFactor:
    case PgfEditor::Row::kDeltaV:
      return {-kLevelLimitMv, kLevelLimitMv};
    case PgfEditor::Row::kDuration:
    case PgfEditor::Row::kDeltaT:
      return {-kDurationLimitMs, kDurationLimitMs};
    case PgfEditor::Row::kTFactor:
      return {-kFactorLimit, kFactorLimit};
  }
  return kAnyValue;
}

// True when value lies in range; else a "Sorry" naming the field and its range.
bool WithinStoredRange(double value, StoredRange range, const char* label, HostPort& host) {
  // Both bounds are inclusive, and a NaN fails the comparison and is refused.
  if (range.low <= value && value <= range.high) return true;
  host.Sorry(std::string("\"") + label + "\" must lie between " + FormatSignificant(range.low, kShownDigits) + " and " +
             FormatSignificant(range.high, kShownDigits));
  return false;
}

using FieldTarget = std::variant<std::int32_t*, double*, std::string*>;

// Returns a pointer into the sequence, valid as long as the sequence lives. The pointer type held
// by the variant selects how FieldText formats the value and how EnterSequenceValue parses it.
FieldTarget SequenceTarget(QrStimulation& sequence, PgfEditor::Field field) {
  using Field = PgfEditor::Field;
  switch (field) {
    case Field::kName:
      return &sequence.name;
    case Field::kWaitBeforeFirstSweep:
      return &sequence.waitBeforeFirstSweep;
    case Field::kNumberOfSweeps:
      return &sequence.numberOfSweeps;
    case Field::kSweepInterval:
      return &sequence.sweepIntervalS;
    case Field::kSampleInterval:
      return &sequence.sampleIntervalMs;
    case Field::kLinkedSequence:
      return &sequence.linkedSequence;
    case Field::kLinkWait:
      return &sequence.linkWaitS;
    case Field::kRepeats:
      return &sequence.numberOfRepeats;
    case Field::kRepeatWait:
      return &sequence.repeatWaitS;
    case Field::kLeakSize:
      return &sequence.leakSize;
    case Field::kLeakHolding:
      return &sequence.leakHoldingMv;
    case Field::kLeakDelay:
      return &sequence.leakDelayS;
    case Field::kNumberOfLeaks:
      return &sequence.numberOfLeaks;
    case Field::kRelevantX:
      return &sequence.relevantXSegment;
    case Field::kRelevantY1:
      return &sequence.relevantYSegment;
    case Field::kRelevantY2:
      return &sequence.secondRelevantYSegment;
    case Field::kGapFreeSampleTime:
    case Field::kGapFreeTimeWindow:
      break;
  }
  // The gap-free values belong to gapFree_ and have no member here. FieldText dereferences the
  // result unchecked, so it must deal with those two fields before calling.
  return static_cast<std::string*>(nullptr);
}

double* SegmentTarget(QrStimSegment& segment, PgfEditor::Row row) {
  switch (row) {
    case PgfEditor::Row::kVoltage:
      return &segment.voltageMv;
    case PgfEditor::Row::kDuration:
      return &segment.durationMs;
    case PgfEditor::Row::kVFactor:
      return &segment.vFactor;
    case PgfEditor::Row::kDeltaV:
      return &segment.deltaVMv;
    case PgfEditor::Row::kTFactor:
      return &segment.tFactor;
    case PgfEditor::Row::kDeltaT:
      return &segment.deltaTMs;
  }
  return &segment.voltageMv;
}

std::string Shown(double value) { return FormatSignificant(value, kShownDigits); }
std::string Shown(std::int32_t value) { return std::to_string(value); }
std::string Shown(const std::string& value) { return value; }

// Strips blanks but not tabs. Text of blanks alone becomes empty, which NameUsable refuses as a
// name.
std::string TrimmedSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

PgfEditor::Choice ChoiceOf(const QrStimSegment& segment) {
  // Holding is a flag beside the class and takes precedence, so the class underneath is kept while
  // the segment shows as V-hold.
  if (segment.atHolding != 0) return PgfEditor::Choice::kVHold;
  switch (segment.segmentClass) {
    case QrStimSegment::kRamp:
      return PgfEditor::Choice::kRamp;
    case QrStimSegment::kSine:
      return PgfEditor::Choice::kSine;
    case QrStimSegment::kWave:
      return PgfEditor::Choice::kWave;
    default:
      return PgfEditor::Choice::kConstant;
  }
}

// The standard conversions read the number a text begins with, and 0 from a text without one: such a text (an
// empty field, a word) is refused rather than taken as 0.
bool BeginsWithNumber(const std::string& text) {
  // For " -.5" the position moves from the sign at 1 to the point at 2 and the digit at 3, so the
  // text passes; a lone "-" runs out of characters and fails. If nothing but blanks is found, npos
  // fails each bounds test. Trailing text is not looked at, so "12abc" passes.
  std::size_t at = text.find_first_not_of(" \t");
  if (at != std::string::npos && (text[at] == '+' || text[at] == '-')) ++at;
  if (at < text.size() && text[at] == '.') ++at;
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

void RefuseEntry(const std::string& text, const char* label, HostPort& host) {
  host.Sorry(std::string("\"") + TrimmedSpaces(text) + "\" is no usable value for \"" + label + "\"");
}

// A real typed into a field, or a "Sorry" and nothing when it is no usable number.
std::optional<double> RealEntry(const std::string& text, const char* label, HostPort& host) {
  const double value = ParseDecimal(text);
  // Both tests are needed: the first refuses text without a number, the second a result that is
  // infinite or NaN.
  if (BeginsWithNumber(text) && std::isfinite(value)) return value;
  RefuseEntry(text, label, host);
  return std::nullopt;
}

std::optional<int> IntegerEntry(const std::string& text, const char* label, HostPort& host) {
  if (BeginsWithNumber(text)) return ReadLeadingInteger(text);
  RefuseEntry(text, label, host);
  return std::nullopt;
}

}  // namespace

PgfEditor::PgfEditor(HostPort& host, const StimulationStore& store, int sequenceIndex, double vHoldMv,
                     GapFreeFields gapFree, std::unique_ptr<QrStimulation>& internalBuffer, PgfMemory& memory)
    : host_(host), vHoldMv_(vHoldMv), gapFree_(gapFree), internalBuffer_(internalBuffer), memory_(memory) {
  working_.filePath = store.filePath;
  // Read before Load or Save can overwrite the entry, so that Discard can restore it.
  profilePathAtOpen_ = host.ProfileString(kStimSection, kStimItem);
  if (store.list) {
    // A deep working copy leaves the caller's list untouched until CommitTo.
    working_.list = ListCopy(store.list.get());
    // Relies on an existing list having at least one sequence; with a count of 0 the upper bound
    // would lie below the lower one, which std::clamp does not allow.
    working_.currentIndex = std::clamp(sequenceIndex, 0, ListCount(working_.list.get()) - 1);
  } else {
    working_.list = MakeDefaultStimulationList();
    working_.currentIndex = 0;
  }
  const int count = ListCount(working_.list.get());
  // Stops the window so that one button stays free behind the last sequence. If kShown were 6, ten
  // sequences would give at most 5: buttons one to five show indices 5 to 9 and the sixth is
  // empty.
  firstSequence_ = std::clamp(working_.currentIndex, 0, std::max(count - (kShown - 1), 0));
  Refresh();
}

// Hands the list over by moving it, so the editor has no sequences afterwards and this must be the
// last step of a session.
void PgfEditor::CommitTo(StimulationStore& store, SettingsRecord& settings) {
  store.list = std::move(working_.list);
  store.currentIndex = working_.currentIndex;
  store.filePath = working_.filePath;
  settings.gapFreeSampleTimeMs = gapFree_.sampleTimeMs;
  settings.gapFreeTimeWindowS = gapFree_.timeWindowS;
}

void PgfEditor::Discard() {
  // The edits vanish with working_, but the profile entry was written during the session and must
  // be set back. Stimulus files already saved stay as they are.
  if (profileChanged_) host_.WriteProfileString(kStimSection, kStimItem, profilePathAtOpen_);
}

// --- what the dialog shows

QrStimulation* PgfEditor::Current() const { return ListItemAt(working_.list, working_.currentIndex); }

// Gives null for a column outside the dialog or behind the last segment; callers use that as the
// test for an unused column.
QrStimSegment* PgfEditor::SegmentInColumn(int column) const {
  QrStimulation* sequence = Current();
  if (sequence == nullptr || column < 0 || column >= kShown) return nullptr;
  return sequence->SegmentAt(firstSegment_ + column);
}

std::array<PgfEditor::SequenceButton, PgfEditor::kShown> PgfEditor::SequenceButtons() const {
  return SequencePlaces(working_.list.get(), firstSequence_, working_.currentIndex);
}

std::array<PgfEditor::Column, PgfEditor::kShown> PgfEditor::Columns() const {
  std::array<Column, kShown> columns;
  for (int i = 0; i < kShown; ++i) {
    Column& column = columns[i];
    column.index = firstSegment_ + i;
    const QrStimSegment* segment = SegmentInColumn(i);
    // An unused column keeps its default contents apart from its index.
    if (segment == nullptr) continue;
    column.inUse = true;
    column.choice = ChoiceOf(*segment);
    const bool atHolding = column.choice == Choice::kVHold;
    // A segment at holding shows the holding potential, while its own voltage stays stored and
    // reappears when another class is chosen.
    column.texts = {Shown(atHolding ? vHoldMv_ : segment->voltageMv),
                    Shown(segment->durationMs),
                    Shown(segment->vFactor),
                    Shown(segment->deltaVMv),
                    Shown(segment->tFactor),
                    Shown(segment->deltaTMs)};
    const bool wave = column.choice == Choice::kWave;
    // A wave's rows are all locked, as its levels come from the file; at holding just the voltage
    // is locked. EnterSegmentValue obeys the same flags.
    for (int row = 0; row < kRows; ++row) column.enabled[row] = !wave && !(atHolding && row == 0);
  }
  return columns;
}

std::string PgfEditor::FieldText(Field field) const {
  if (field == Field::kGapFreeSampleTime) return Shown(gapFree_.sampleTimeMs);
  if (field == Field::kGapFreeTimeWindow) return Shown(gapFree_.timeWindowS);
  QrStimulation* sequence = Current();
  if (sequence == nullptr) return {};
  // The generic lambda picks the Shown overload that matches the member's type.
  return std::visit([](auto* target) { return Shown(*target); }, SequenceTarget(*sequence, field));
}

bool PgfEditor::FlagValue(Flag flag) const {
  const QrStimulation* sequence = Current();
  if (sequence == nullptr) return false;
  switch (flag) {
    case Flag::kLeakAlternate:
      return sequence->leakAlternate != 0;
    case Flag::kWriteEnable:
      return sequence->writeEnable != 0;
    case Flag::kUseAlternativeOutput:
      return sequence->useAlternativeOutput != 0;
    case Flag::kAbsoluteVoltages:
      return sequence->absoluteVoltages != 0;
  }
  return false;
}

std::string PgfEditor::MaxPointsText() const {
  return extent_.maxPoints ? std::to_string(*extent_.maxPoints) : std::string();
}

std::string PgfEditor::MaxTimeText() const { return extent_.maxTimeMs ? Shown(*extent_.maxTimeMs) : std::string(); }

std::string PgfEditor::GapFreePointsText() const {
  // Written as a negation so that NaN is caught along with zero and negative times, before the
  // division.
  if (!(gapFree_.sampleTimeMs > 0.0)) return "0";
  // Seconds become milliseconds and a partial point is dropped: a window of 1 s at 3 ms gives
  // 333.33, shown as 333.
  const double points = std::trunc(gapFree_.timeWindowS * 1000.0 / gapFree_.sampleTimeMs);
  // Fifteen digits, as the usual five would round a long recording's point count.
  return FormatSignificant(points, 15);
}

// --- entries

void PgfEditor::EnterField(Field field, const std::string& text) {
  if (text == FieldText(field)) return;  // unchanged: the value keeps its digits beyond those shown
  // These two values are not part of a sequence, so they are stored directly and need no Refresh.
  if (field == Field::kGapFreeSampleTime || field == Field::kGapFreeTimeWindow) {
    const auto value = RealEntry(text, kFieldLabels[static_cast<int>(field)], host_);
    if (!value) return;
    if (field == Field::kGapFreeSampleTime) {
      if (*value <= 0.0) return host_.Sorry("The gap-free sample time must be above 0 ms");
      gapFree_.sampleTimeMs = *value;
    } else {
      if (*value < 0.0) return host_.Sorry("The gap-free time window cannot be negative");
      gapFree_.timeWindowS = *value;
    }
    return;
  }
  // Reports nothing back, so the refresh also follows a refused entry, which leaves the sequence
  // as it was.
  EnterSequenceValue(field, text);
  Refresh();
}

void PgfEditor::EnterSequenceValue(Field field, const std::string& text) {
  QrStimulation* sequence = Current();
  if (sequence == nullptr) return;
  const char* label = kFieldLabels[static_cast<int>(field)];
  const FieldTarget target = SequenceTarget(*sequence, field);
  if (auto* integer = std::get_if<std::int32_t*>(&target)) {
    const auto value = IntegerEntry(text, label, host_);
    if (!value) return;
    // This limit is tested separately because StoredRangeOf sets none for the sweep count.
    if (field == Field::kNumberOfSweeps && (*value < 0 || *value > kMaxSweeps))
      return host_.Sorry("The number of sweeps must lie between 0 and " + std::to_string(kMaxSweeps));
    if (!WithinStoredRange(*value, StoredRangeOf(field), label, host_)) return;
    **integer = *value;
  } else if (auto* real = std::get_if<double*>(&target)) {
    const auto value = RealEntry(text, label, host_);
    if (!value) return;
    // Zero lies within the stored range, hence the extra test.
    if (field == Field::kSampleInterval && *value <= 0.0) return host_.Sorry("The sample interval must be above 0 ms");
    if (!WithinStoredRange(*value, StoredRangeOf(field), label, host_)) return;
    **real = *value;
  } else if (auto* name = std::get_if<std::string*>(&target)) {
    if (field == Field::kName) {
      const std::string trimmed = TrimmedSpaces(text);
      // Passing the sequence itself lets it keep its own name, for instance when just the case of
      // its letters changes. The other text field, the linked name, is stored as typed and looked
      // up no earlier than in GoToLinkedSequence.
      if (!NameUsable(trimmed, "Name already present.", sequence)) return;
      **name = trimmed;
    } else {
      **name = text;
    }
  }
}

void PgfEditor::SetFlag(Flag flag, bool on) {
  QrStimulation* sequence = Current();
  if (sequence == nullptr) return;
  // Flags are stored as 0 or 1, while FlagValue reads any nonzero value as on.
  const std::int32_t value = on ? 1 : 0;
  switch (flag) {
    case Flag::kLeakAlternate:
      sequence->leakAlternate = value;
      break;
    case Flag::kWriteEnable:
      sequence->writeEnable = value;
      break;
    case Flag::kUseAlternativeOutput:
      sequence->useAlternativeOutput = value;
      break;
    case Flag::kAbsoluteVoltages:
      sequence->absoluteVoltages = value;
      break;
  }
  Refresh();
}

void PgfEditor::EnterSegmentValue(int column, Row row, const std::string& text) {
  QrStimSegment* segment = SegmentInColumn(column);
  if (segment == nullptr) return;
  // Built anew to compare with exactly what the dialog shows; the null test before it has also
  // proved the column index valid.
  const Column shown = Columns()[column];
  const int r = static_cast<int>(row);
  // Unchanged text must not be written back, since that would cut the stored value to the digits
  // shown.
  if (!shown.enabled[r] || text == shown.texts[r]) return;
  const auto value = RealEntry(text, kRowLabels[r], host_);
  if (!value) return;
  if (row == Row::kDuration && *value < 0.0) return host_.Sorry("A duration cannot be negative");
  if (!WithinStoredRange(*value, StoredRangeOf(row), kRowLabels[r], host_)) return;
  *SegmentTarget(*segment, row) = *value;
  Refresh();
}

void PgfEditor::ChooseClass(int column, Choice choice) {
  QrStimSegment* segment = SegmentInColumn(column);
  if (segment == nullptr) return;
  switch (choice) {
    case Choice::kVHold:
      // The class is left alone, so a wave put at holding keeps its points.
      segment->atHolding = 1;
      break;
    case Choice::kConstant:
    case Choice::kRamp:
    case Choice::kSine: {
      // Indexed by the distance from Choice::kConstant, which needs constant, ramp and sine to be
      // consecutive and in this order in Choice.
      constexpr QrStimSegment::SegmentClass kClasses[] = {QrStimSegment::kConstant, QrStimSegment::kRamp,
                                                          QrStimSegment::kSine};
      segment->segmentClass = kClasses[static_cast<int>(choice) - static_cast<int>(Choice::kConstant)];
      segment->atHolding = 0;
      break;
    }
    case Choice::kWave:
      // A wave that was merely at holding returns without asking for its file again.
      if (segment->IsWave()) {
        segment->atHolding = 0;
      } else {
        LoadWave(*segment);
      }
      break;
  }
  Refresh();
}

// Leaves the segment and the remembered path untouched until the file is read and all its points
// are checked, so a cancelled or failed load loses nothing.
void PgfEditor::LoadWave(QrStimSegment& segment) {
  FileChoiceRequest request;
  request.initialPath = memory_.waveFilePath;
  const auto path = host_.ChooseFileToOpen(request);
  if (!path) return;
  WaveFile wave;
  host_.SetWaitCursor(true);
  const WaveFile::Status status = WaveFile::Load(*path, wave);
  // Reset before the status is examined, so that the message does not appear under a wait cursor.
  host_.SetWaitCursor(false);
  if (status != WaveFile::Status::kRead) return host_.Sorry(wave.Problem(status));
  const std::vector<double>& points = wave.Points();
  // The limit itself is allowed: 100000 mV passes, 100000.5 mV is refused.
  const auto beyond =
      std::find_if(points.begin(), points.end(), [](double point) { return std::fabs(point) > kLevelLimitMv; });
  if (beyond != points.end()) {
    // Points are counted from 1 in the message, so index 0 is reported as point 1.
    return host_.Sorry("Point " + std::to_string(beyond - points.begin() + 1) + " of the wave file, " +
                       FormatSignificant(*beyond, kShownDigits) + " mV, lies beyond " +
                       FormatSignificant(-kLevelLimitMv, kShownDigits) + " .. " +
                       FormatSignificant(kLevelLimitMv, kShownDigits) + " mV");
  }
  memory_.waveFilePath = *path;
  // Takes the points out of the wave, so the reference and iterator above must not be used from
  // here on.
  segment.wavePoints = wave.TakePoints();
  segment.segmentClass = QrStimSegment::kWave;
  segment.atHolding = 0;
  const QrStimulation* sequence = Current();
  // Comes after the points are in place, because the duration is worked out from them and the
  // sample interval.
  segment.UpdateWaveDuration(sequence->sampleIntervalMs);
  host_.NumberBox(segment.WavePointCount(), "NPoints read");
}

// --- the sequence row

void PgfEditor::FirstSequence() {
  if (working_.currentIndex <= 0 && firstSequence_ <= 0) return;
  working_.currentIndex = firstSequence_ = 0;
  Refresh();
}

void PgfEditor::PreviousSequence() {
  if (firstSequence_ <= 0) return;
  --firstSequence_;
  // The current sequence changes just when it would drop off the right edge. If kShown were 6,
  // with first 3 and current 8, the window moves to 2..7 and the current sequence becomes 7.
  if (working_.currentIndex > firstSequence_ + kShown - 1) --working_.currentIndex;
  Refresh();
}

void PgfEditor::NextSequence() {
  // Stops once the last sequence is at the left edge, so the window never becomes empty.
  if (ListItemAt(working_.list, firstSequence_ + 1) == nullptr) return;
  // The current sequence would leave at the left edge, so it moves on with the window.
  if (working_.currentIndex == firstSequence_) ++working_.currentIndex;
  ++firstSequence_;
  Refresh();
}

void PgfEditor::LastSequence() {
  const int count = ListCount(working_.list.get());
  if (count <= 1) return;
  firstSequence_ = std::max(count - (kShown - 1), 0);
  working_.currentIndex = count - 1;
  Refresh();
}

void PgfEditor::PressSequenceButton(int position) {
  if (position < 0 || position >= kShown) return;
  const int index = firstSequence_ + position;
  // A free button creates a sequence; it is appended to the list whichever free button was
  // pressed.
  if (ListItemAt(working_.list, index) == nullptr) return NewSequence();
  working_.currentIndex = index;
  Refresh();
}

// --- the list

bool PgfEditor::NameUsable(const std::string& name, const char* presentMessage, const QrStimulation* renamed) const {
  if (name.empty()) {
    host_.Sorry("A sequence needs a name");
    return false;
  }
  // NIL is refused in any mix of upper and lower case.
  if (EqualsNoCase(name, "NIL")) {
    host_.Sorry("NIL is an inavlid name");
    return false;
  }
  // For a new sequence renamed is null, so any match refuses the name; for a rename a match with
  // the sequence itself is accepted.
  const int present = FindByName(working_.list.get(), name);
  if (present >= 0 && ListItemAt(working_.list, present) != renamed) {
    host_.Sorry(presentMessage);
    return false;
  }
  return true;
}

// Takes ownership, makes the appended sequence current and places the window so that a free button
// follows it.
void PgfEditor::AppendAndShow(std::unique_ptr<QrStimulation> sequence) {
  ListAppend(working_.list, std::move(sequence));
  const int count = ListCount(working_.list.get());
  working_.currentIndex = count - 1;
  firstSequence_ = std::max(count - (kShown - 1), 0);
  Refresh();
}

void PgfEditor::NewSequence() {
  const auto answer = host_.PromptText("Name", "");
  if (!answer) return;
  const std::string name = TrimmedSpaces(*answer);
  if (!NameUsable(name, "Name already present. ", nullptr)) return;
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = name;
  ListAppend(working_.list, std::move(sequence));
  // The window then advances by whole widths until the new sequence is visible. If kShown were 6,
  // index 6 with the window at 0 moves it to 6, so the new sequence gets the first button.
  working_.currentIndex = ListCount(working_.list.get()) - 1;
  while (working_.currentIndex > firstSequence_ + kShown - 1) firstSequence_ += kShown;
  Refresh();
}

void PgfEditor::CopySequence() {
  const QrStimulation* current = Current();
  if (current == nullptr) return;
  const auto answer = host_.PromptText("Name", current->name);
  if (!answer) return;
  const std::string name = TrimmedSpaces(*answer);
  // The prompt offers the present name, so confirming it unchanged is refused as a duplicate.
  if (!NameUsable(name, "Name already present.", nullptr)) return;
  auto copy = current->Copy();
  copy->name = name;
  AppendAndShow(std::move(copy));
}

void PgfEditor::MoveSequence() {
  const auto answer = host_.PromptInteger("new index", working_.currentIndex);
  if (!answer) return;
  // An index behind the end means the last place; a negative one is ignored below.
  const int index = std::min(*answer, ListCount(working_.list.get()) - 1);
  if (index == working_.currentIndex || index < 0) return;
  ListMove(working_.list, working_.currentIndex, index);
  working_.currentIndex = firstSequence_ = index;
  Refresh();
}

void PgfEditor::GoToLinkedSequence() {
  const QrStimulation* current = Current();
  if (current == nullptr || !current->HasLinkedSequence()) return;
  // Links are by name, so a link fails here once its target has been renamed or deleted.
  const int index = FindByName(working_.list.get(), current->linkedSequence);
  if (index < 0) return host_.Sorry("linked sequence not found");
  working_.currentIndex = firstSequence_ = index;
  Refresh();
}

void PgfEditor::DeleteSequence() {
  // One sequence must remain, because the editor works on a current sequence throughout.
  if (ListCount(working_.list.get()) < 2) return host_.Sorry("can't delete last sequence");
  if (!host_.Confirm("Really delete this sequence")) return;
  ListRemoveAt(working_.list, working_.currentIndex);
  // The predecessor becomes current; deleting the first sequence leaves index 0, now its former
  // successor.
  working_.currentIndex = std::max(working_.currentIndex - 1, 0);
  // Pulls the window back if the new current sequence would lie to its left.
  firstSequence_ = std::min(firstSequence_, working_.currentIndex);
  Refresh();
}

void PgfEditor::Load() {
  // Replaces the working list, not the main frame's; a cancelled or failed load returns with the
  // edits intact.
  if (!LoadStimulusFile(working_, host_)) return;
  profileChanged_ = true;
  working_.currentIndex = firstSequence_ = 0;
  Refresh();
}

void PgfEditor::Save() {
  // Writes the working list, including edits not yet committed. No callback for pending entries is
  // passed, so they must have been entered before.
  if (SaveStimulusFile(working_, host_)) profileChanged_ = true;
  Refresh();
}

void PgfEditor::CopyToInternalBuffer() {
  // The buffer belongs to the caller and gets an independent copy, so it outlasts both later edits
  // and Discard.
  if (const QrStimulation* current = Current()) internalBuffer_ = current->Copy();
}

void PgfEditor::PasteFromInternalBuffer() {
  if (!internalBuffer_) return;
  // A duplicate name is merely announced here, unlike in NameUsable, and the sequence is pasted
  // all the same.
  if (FindByName(working_.list.get(), internalBuffer_->name) >= 0)
    host_.Attention("Name already present. It is suggested to rename immediately to avoid confusion.");
  // Pastes a copy, so the buffer can be pasted again.
  AppendAndShow(internalBuffer_->Copy());
}

void PgfEditor::MakeTrain() {
  QrStimulation* sequence = Current();
  if (sequence == nullptr) return;
  const auto answer =
      host_.PromptInteger("Of how many copies of the existing segments shall the train consist?", memory_.trainCopies);
  if (!answer) return;
  // Widened before the sign is dropped, as the absolute value of INT_MIN does not fit an int; the
  // remembered count is capped for the same reason.
  const long long copies = std::llabs(static_cast<long long>(*answer));
  memory_.trainCopies = static_cast<int>(std::min<long long>(copies, INT_MAX));
  const long long segments = sequence->NumberOfSegments();
  if (copies <= 1 || segments == 0) return;
  // Both factors come from int values, so the 64-bit product cannot overflow.
  if (copies * segments > kMaxSegments) {
    return host_.Sorry("A train of " + std::to_string(copies) + " copies of " + std::to_string(segments) +
                       " segments would have more than " + std::to_string(kMaxSegments) + " segments");
  }
  // Copied before the loop, since copying the growing list would double it on each pass. Three
  // segments and four copies append the original three times, giving 12.
  const std::unique_ptr<QrStimSegment> original = ListCopy(sequence->segments.get());
  for (long long i = 1; i < copies; ++i) ListAppend(sequence->segments, ListCopy(original.get()));
  Refresh();
}

// --- the segment columns

void PgfEditor::FirstSegment() {
  if (firstSegment_ == 0) return;
  firstSegment_ = 0;
  Refresh();
}

void PgfEditor::PreviousSegment() {
  if (firstSegment_ <= 0) return;
  --firstSegment_;
  Refresh();
}

void PgfEditor::NextSegment() {
  // Scrolling past the last segment is allowed and shows empty columns; this guard just keeps the
  // increment from overflowing.
  if (firstSegment_ == INT_MAX) return;
  ++firstSegment_;
  Refresh();
}

void PgfEditor::LastSegment() {
  const QrStimulation* sequence = Current();
  if (sequence == nullptr) return;
  // Fills the columns with the last segments and, unlike LastSequence, keeps no free place behind
  // them.
  const int last = std::max(sequence->NumberOfSegments() - kShown, 0);
  if (last == firstSegment_) return;
  firstSegment_ = last;
  Refresh();
}

void PgfEditor::InsertSegment(int column) {
  QrStimulation* sequence = Current();
  if (sequence == nullptr || column < 0 || column >= kShown) return;
  // Prevents gaps: an unused column takes a segment if its left neighbour is in use. Column 0 has
  // no neighbour shown, which lets an empty sequence receive its first segment.
  if (column >= 1 && SegmentInColumn(column - 1) == nullptr) return;
  if (SegmentInColumn(column) != nullptr) {
    // Goes in before the segment shown in this column, which moves one place to the right.
    ListInsertAt(sequence->segments, std::make_unique<QrStimSegment>(sequence), firstSegment_ + column);
  } else {
    sequence->AppendSegment();  // a new segment is CONSTANT with both factors 1
  }
  Refresh();
}

void PgfEditor::DeleteSegment(int column) {
  QrStimulation* sequence = Current();
  if (sequence == nullptr || SegmentInColumn(column) == nullptr) return;
  // The last remaining segment may go too, unlike the last sequence.
  ListRemoveAt(sequence->segments, firstSegment_ + column);
  Refresh();
}

// Every change ends here: the wave durations follow the sample interval, and the maxima and the drawing are
// made again, so that the dialog shows the sequence as it now is.
void PgfEditor::Refresh() {
  QrStimulation* sequence = Current();
  if (sequence == nullptr) {
    host_.Sorry("ERROR 2 in CopyDataIntoLocalData()");
    // Old maxima must not stay on display when there is no sequence, so they are cleared before
    // the empty drawing is made.
    extent_ = {};
    drawing_ = PulseDrawing::Draw(nullptr, vHoldMv_, extent_, host_);
    return;
  }
  firstSegment_ = std::max(firstSegment_, 0);
  // Must precede the maxima, which depend on the segment durations.
  sequence->UpdateWaveDurations();
  extent_.maxTimeMs = sequence->MaxTime(host_);
  // Without a maximum time no point count is requested, and both texts stay empty.
  extent_.maxPoints = extent_.maxTimeMs ? sequence->MaxPoints(host_) : std::nullopt;
  // Comes last because the drawing uses the extent just worked out.
  drawing_ = PulseDrawing::Draw(sequence, vHoldMv_, extent_, host_);
}
