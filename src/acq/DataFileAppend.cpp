/*
 * Performs the whole append under one hold of the data lock, from choosing the file to the journal
 * entry.
 */
#include "acq/DataFileAppend.h"

#include "data/DataFile.h"
#include "data/SweepJournal.h"

bool AppendToDataFile(const AcquisitionContext& context, SweepRouting::Destination route, bool firstSweepOfSeries,
                      std::int32_t sampleWidth, std::unique_ptr<QrSeries> newSeries, QrSeries*& storeSeries,
                      std::unique_ptr<Sweep> sweep) {
  bool createdCurrent = false;
  const std::unique_lock<std::mutex> lock = LockDataFiles(context);
  DataFile* target = SweepRouting::TargetFile(route, firstSweepOfSeries, context.currentFile, context.unsavedFile,
                                              sampleWidth, &createdCurrent);
  // Noted before the move empties newSeries, because the journal call needs it later.
  const bool opened = newSeries != nullptr;
  // storeSeries belongs to the caller, so later sweeps passed without newSeries go into the series
  // opened here.
  if (opened) storeSeries = target->AddSeries(std::move(newSeries));
  const Sweep* stored = storeSeries->AddSweep(std::move(sweep));
  if (route == SweepRouting::Destination::kCurrentFile && context.journal != nullptr)
    context.journal->SweepStored(*storeSeries, *stored, opened);
  return createdCurrent;
}
