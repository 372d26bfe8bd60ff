#pragma once

#include <cstdint>
#include <string>

class GapFreeParams;
class QrSeries;
class Sweep;

// Where the recording threads hand every sweep they have just stored in the current data file, so that a
// crash loses at most the sweep in flight, and what the document tells it about its file.
class SweepJournal {
 public:
  virtual ~SweepJournal() = default;
  // On the recording thread, which must not wait on the disk: sweep is the one just added to series;
  // firstOfSeries tells that series was opened for it.
  virtual void SweepStored(const QrSeries& series, const Sweep& sweep, bool firstOfSeries) = 0;
  // On the recording thread: event was just added to the series of the last sweep handed, after its first
  // chunk (the events before it travel with the series).
  virtual void EventStored(const GapFreeParams& event) = 0;
  // The data file the journal goes beside (empty: none); the next sweeps go to its journal.
  virtual void SetDataPath(const std::string& dataPath) = 0;
  // Before a save: a mark of every sweep handed so far. After a complete save: those sweeps are on disk and
  // their journal goes.
  virtual std::uint64_t Mark() const = 0;
  virtual void Covered(std::uint64_t mark) = 0;
  // The data were dropped on purpose (a new file, a discard): the journal goes.
  virtual void Discard() = 0;
};
