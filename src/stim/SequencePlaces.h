#pragma once

#include <array>
#include <string>

class QrStimulation;

// One of the six places of a row of sequence buttons (the main view's and the stimulation editor's): the sequence
// at index first + place of the list, or "--" where the list has none.
struct SequencePlace {
  int index = 0;
  std::string name;
  bool exists = false;
  bool current = false;
};

constexpr int kSequencePlaces = 6;

std::array<SequencePlace, kSequencePlaces> SequencePlaces(const QrStimulation* list, int first, int current);
