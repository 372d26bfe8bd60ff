#pragma once

#include <array>
#include <memory>
#include <string>

#include "stim/SequencePlaces.h"
#include "stim/StimulusFile.h"
#include "stim/editor/PulseDrawing.h"

class HostPort;
class SettingsRecord;

// What the stimulation editor remembers from one opening to the next.
struct PgfMemory {
  int trainCopies = 1;       // the last answer of "Make train"
  std::string waveFilePath;  // the wave file chosen last
};

// The stimulation editor ("Pulse Generator File") without widgets. It edits a working copy of the stimulation
// list, its file path and the gap-free fields of the settings: every entry and button changes the copy at once
// and the drawing follows, "OK" puts the copy in place of the list (CommitTo), "Cancel" drops it (Discard).
// The dialog shows what the accessors give and hands every entry and button to one operation.
class PgfEditor {
 public:
  static constexpr int kShown = kSequencePlaces;  // sequence buttons and segment columns

  enum class Field {
    kName,
    kWaitBeforeFirstSweep,
    kNumberOfSweeps,
    kSweepInterval,
    kSampleInterval,
    kLinkedSequence,
    kLinkWait,
    kRepeats,
    kRepeatWait,
    kLeakSize,
    kLeakHolding,
    kLeakDelay,
    kNumberOfLeaks,
    kRelevantX,
    kRelevantY1,
    kRelevantY2,
    kGapFreeSampleTime,
    kGapFreeTimeWindow,
  };
  static constexpr int kFieldCount = 18;
  enum class Flag { kLeakAlternate, kWriteEnable, kUseAlternativeOutput, kAbsoluteVoltages };
  enum class Row { kVoltage, kDuration, kVFactor, kDeltaV, kTFactor, kDeltaT };
  static constexpr int kRows = 6;
  // The entries of a column's class list, in list order.
  enum class Choice { kVHold, kConstant, kRamp, kSine, kWave };

  using SequenceButton = SequencePlace;
  struct Column {
    int index = 0;  // of the segment shown
    bool inUse = false;
    Choice choice = Choice::kConstant;
    std::array<std::string, kRows> texts;
    std::array<bool, kRows> enabled{};
  };
  struct GapFreeFields {
    double sampleTimeMs = 0.1;
    double timeWindowS = 1.0;
  };

  // The editor on sequence sequenceIndex of a copy of store (the default list when it has none); vHoldMv is the
  // holding potential, internalBuffer the main window's copied protocol.
  PgfEditor(HostPort& host, const StimulationStore& store, int sequenceIndex, double vHoldMv, GapFreeFields gapFree,
            std::unique_ptr<QrStimulation>& internalBuffer, PgfMemory& memory);

  // --- the end of the dialog
  // "OK": the working copy replaces the list, its path and current sequence, and the gap-free fields.
  void CommitTo(StimulationStore& store, SettingsRecord& settings);
  // "Cancel": a path that "Load" or "Save" remembered in the profile goes back to the list's own.
  void Discard();

  // --- what the dialog shows
  const StimulationStore& Working() const { return working_; }
  QrStimulation* Current() const;
  int CurrentIndex() const { return working_.currentIndex; }
  int FirstSequenceShown() const { return firstSequence_; }
  int FirstSegmentShown() const { return firstSegment_; }
  std::string Title() const { return working_.filePath; }
  std::array<SequenceButton, kShown> SequenceButtons() const;
  std::array<Column, kShown> Columns() const;
  std::string FieldText(Field field) const;
  bool FlagValue(Flag flag) const;
  std::string MaxPointsText() const;
  std::string MaxTimeText() const;
  std::string GapFreePointsText() const;
  const PulseDrawing& Drawing() const { return drawing_; }
  bool HasInternalBuffer() const { return internalBuffer_ != nullptr; }
  GapFreeFields GapFree() const { return gapFree_; }

  // --- entries: a text typed into a field (taken as the standard conversions read it), a check box
  void EnterField(Field field, const std::string& text);
  void SetFlag(Flag flag, bool on);
  void EnterSegmentValue(int column, Row row, const std::string& text);
  void ChooseClass(int column, Choice choice);

  // --- the sequence row
  void FirstSequence();
  void PreviousSequence();
  void NextSequence();
  void LastSequence();
  void PressSequenceButton(int position);

  // --- the list
  void NewSequence();
  void CopySequence();
  void MoveSequence();
  void GoToLinkedSequence();
  void DeleteSequence();
  void Load();
  void Save();
  void CopyToInternalBuffer();
  void PasteFromInternalBuffer();
  void MakeTrain();

  // --- the segment columns
  void FirstSegment();
  void PreviousSegment();
  void NextSegment();
  void LastSegment();
  void InsertSegment(int column);
  void DeleteSegment(int column);

 private:
  QrStimSegment* SegmentInColumn(int column) const;
  bool NameUsable(const std::string& name, const char* presentMessage, const QrStimulation* renamed) const;
  void AppendAndShow(std::unique_ptr<QrStimulation> sequence);
  void EnterSequenceValue(Field field, const std::string& text);
  void LoadWave(QrStimSegment& segment);
  void Refresh();

  HostPort& host_;
  StimulationStore working_;
  std::string profilePathAtOpen_;
  bool profileChanged_ = false;  // "Load" or "Save" wrote the profile entry
  double vHoldMv_;
  GapFreeFields gapFree_;
  std::unique_ptr<QrStimulation>& internalBuffer_;
  PgfMemory& memory_;
  int firstSequence_ = 0;
  int firstSegment_ = 0;
  PulseDrawing::Extent extent_;
  PulseDrawing drawing_;
};
