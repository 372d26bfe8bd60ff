#include "acq/DataFileAppend.h"

#include "data/DataFile.h"

AppendedSweep AppendToDataFile(const AcquisitionContext& context, SweepRouting::Destination route,
                               bool firstSweepOfSeries, std::int32_t sampleWidth, std::unique_ptr<QrSeries> newSeries,
                               QrSeries*& storeSeries, std::unique_ptr<Sweep> sweep) {
  AppendedSweep appended;
  const std::unique_lock<std::mutex> lock = LockDataFiles(context);
  DataFile* target = SweepRouting::TargetFile(route, firstSweepOfSeries, context.currentFile, context.unsavedFile,
                                              sampleWidth, &appended.createdCurrentFile);
  if (newSeries) storeSeries = target->AddSeries(std::move(newSeries));
  appended.sweep = storeSeries->AddSweep(std::move(sweep));
  return appended;
}
