#pragma once

#include <cstdint>
#include <memory>

#include "acq/AcquisitionContext.h"
#include "data/SweepRouting.h"

class QrSeries;
class Sweep;

// How a recording thread hands a stored sweep to the data files, under the context's data lock (the data tree
// walks the lists and edits comments and labels meanwhile on the user-interface thread): the destination's
// file, created as the routing says; newSeries, when given, appended to it and made the series stored into; the
// sweep appended to that series, and journalled when it went into the current file. True when the current file
// had to be created.
bool AppendToDataFile(const AcquisitionContext& context, SweepRouting::Destination route, bool firstSweepOfSeries,
                      std::int32_t sampleWidth, std::unique_ptr<QrSeries> newSeries, QrSeries*& storeSeries,
                      std::unique_ptr<Sweep> sweep);
