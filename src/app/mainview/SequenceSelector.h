#pragma once

#include <array>
#include <string>

#include "stim/SequencePlaces.h"

struct StimulationStore;

// The window of six sequence buttons over the stimulation list: which sequences are shown and which is
// current. Moves answer whether anything changed (the buttons are then relabelled).
class SequenceSelector {
 public:
  static constexpr int kPositions = kSequencePlaces;

  using Label = SequencePlace;

  explicit SequenceSelector(StimulationStore& store) : store_(store) {}

  int First() const { return first_; }
  int Current() const;
  int Count() const;

  // Makes sure a list exists (the default one, with sequence 0 current), limits the current index to the
  // list and the first shown to current - 5 .. current.
  void Normalize();
  std::array<Label, kPositions> Labels();

  bool MoveLeft();   // "<-"
  bool MoveRight();  // "->"
  bool GoFirst();    // "first"
  bool GoLast();     // "last"

  // The sequence shown at a position, or -1 when none exists there.
  int IndexAt(int position);
  // Makes index current and moves the window so that it is visible; false when no such sequence exists.
  bool MakeCurrent(int index);

 private:
  StimulationStore& store_;
  int first_ = 0;
};
