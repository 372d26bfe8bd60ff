#pragma once

// The main view as the data tree and the data exports see it: it draws stored series and sweeps of the
// current data file and is made ready for a series whose text is taken. Indices are zero-based.
class StoredDataViewer {
 public:
  virtual ~StoredDataViewer() = default;

  virtual void ShowStoredSeries(int seriesIndex) = 0;
  virtual void ShowStoredSweep(int seriesIndex, int sweepIndex) = 0;
  // The view takes the series' channel count and display buffer.
  virtual void PrepareForSeries(int seriesIndex) = 0;
};
