/*
 * Splits the decision from its effect: Route picks a destination without changing anything, and
 * TargetFile carries it out, creating the file when needed. The caller's two unique_ptr objects
 * keep ownership, so the returned pointer is only borrowed.
 */
#include "data/SweepRouting.h"

#include "data/DataFile.h"

SweepRouting::Destination SweepRouting::Route(bool storing, bool keepUnsaved, const DataFile* current) {
  // No current file counts as writable, so TargetFile can create one.
  const bool readOnly = current != nullptr && current->readOnly != 0;
  if (!storing || readOnly) return keepUnsaved ? Destination::kUnsavedFile : Destination::kNotStored;
  return Destination::kCurrentFile;
}

DataFile* SweepRouting::TargetFile(Destination destination, bool firstSweepOfSeries, std::unique_ptr<DataFile>& current,
                                   std::unique_ptr<DataFile>& unsaved, std::int32_t sampleWidth, bool* createdCurrent) {
  if (createdCurrent != nullptr) *createdCurrent = false;
  switch (destination) {
    case Destination::kNotStored:
      return nullptr;
    case Destination::kUnsavedFile:
      // Replacing the unsaved file destroys the old one, and pointers to it become invalid.
      if (firstSweepOfSeries || !unsaved) unsaved = std::make_unique<DataFile>(sampleWidth);
      return unsaved.get();
    case Destination::kCurrentFile:
      if (!current) {
        current = std::make_unique<DataFile>(sampleWidth);
        if (createdCurrent != nullptr) *createdCurrent = true;
      }
      return current.get();
  }
  return nullptr;
}
