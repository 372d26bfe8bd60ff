#pragma once

#include <cstdint>
#include <memory>

class DataFile;

// Where a recorded sweep whose protocol asks for storing goes: the current data file, the separate file that
// keeps only the last series recorded while storing was impossible, or nowhere.
class SweepRouting {
 public:
  enum class Destination { kNotStored, kUnsavedFile, kCurrentFile };

  // Storing off keeps the sweep only with keepUnsaved; so does a read-only current file; else the current file.
  static Destination Route(bool storing, bool keepUnsaved, const DataFile* current);

  // The file the sweep is stored in, null when not stored. The current file is created when absent
  // (createdCurrent then tells so); the unsaved file is replaced by a fresh one at the first sweep of every
  // series routed there, so it never holds more than the last series.
  static DataFile* TargetFile(Destination destination, bool firstSweepOfSeries, std::unique_ptr<DataFile>& current,
                              std::unique_ptr<DataFile>& unsaved, std::int32_t sampleWidth,
                              bool* createdCurrent = nullptr);
};
