/*
 * Moves a window of kPositions places over the stimulation list and keeps the current sequence
 * inside it. The current index lives in the shared store, where other code can change it, so the
 * methods that use the window call Normalize first.
 */
#include "app/mainview/SequenceSelector.h"

#include <algorithm>

#include "stim/StimulusFile.h"

int SequenceSelector::Count() const { return ListCount(store_.list.get()); }

int SequenceSelector::Current() const { return store_.currentIndex; }

void SequenceSelector::Normalize() {
  if (!store_.list) {
    store_.list = MakeDefaultStimulationList();
    store_.currentIndex = 0;
  }
  store_.currentIndex = std::clamp(store_.currentIndex, 0, std::max(0, Count() - 1));
  // The lower bound keeps the current sequence from falling off the right end, the upper bound off
  // the left.
  first_ = std::clamp(first_, std::max(0, store_.currentIndex - (kPositions - 1)), store_.currentIndex);
}

std::array<SequenceSelector::Label, SequenceSelector::kPositions> SequenceSelector::Labels() {
  Normalize();
  return SequencePlaces(store_.list.get(), first_, store_.currentIndex);
}

bool SequenceSelector::MoveLeft() {
  Normalize();
  if (first_ == 0) return false;
  --first_;
  if (store_.currentIndex > first_ + kPositions - 1) --store_.currentIndex;
  return true;
}

bool SequenceSelector::MoveRight() {
  Normalize();
  if (first_ + 1 >= Count()) return false;
  // A current sequence in the first place moves along, or it would leave the window.
  if (store_.currentIndex == first_) ++store_.currentIndex;
  ++first_;
  return true;
}

bool SequenceSelector::GoFirst() {
  Normalize();
  if (store_.currentIndex == 0) return false;
  store_.currentIndex = 0;
  first_ = 0;
  return true;
}

bool SequenceSelector::GoLast() {
  Normalize();
  const int count = Count();
  if (count < 2) return false;
  store_.currentIndex = count - 1;
  // A long list leaves the last place empty: with 10 sequences and 4 places, first_ becomes 7.
  first_ = std::max(0, count - (kPositions - 1));
  return true;
}

int SequenceSelector::IndexAt(int position) {
  Normalize();
  if (position < 0 || position >= kPositions) return -1;
  const int index = first_ + position;
  return index < Count() ? index : -1;
}

bool SequenceSelector::MakeCurrent(int index) {
  Normalize();
  if (index < 0 || index >= Count()) return false;
  store_.currentIndex = index;
  if (first_ > index) first_ = index;
  if (index > first_ + kPositions - 1) first_ = index - (kPositions - 1);
  return true;
}
