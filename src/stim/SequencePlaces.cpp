/*
 * Fills a row of button places in one walk of the list: it steps to index first, then moves on one
 * sequence per place, so places behind the list's end come out as absent.
 */
#include "stim/SequencePlaces.h"

#include "stim/QrStimulation.h"

std::array<SequencePlace, kSequencePlaces> SequencePlaces(const QrStimulation* list, int first, int current) {
  const QrStimulation* sequence = list;
  for (int index = 0; sequence != nullptr && index < first; ++index) sequence = sequence->Next();
  // A negative first skips nothing, so the head would otherwise appear under a negative index.
  if (first < 0) sequence = nullptr;
  std::array<SequencePlace, kSequencePlaces> places;
  for (int position = 0; position < kSequencePlaces; ++position) {
    SequencePlace& place = places[position];
    place.index = first + position;
    place.exists = sequence != nullptr;
    place.name = place.exists ? sequence->name : "--";
    place.current = place.exists && place.index == current;
    if (sequence != nullptr) sequence = sequence->Next();
  }
  return places;
}
