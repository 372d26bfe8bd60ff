#pragma once

#include <memory>

#include "stim/QrStimSegment.h"
#include "stim/QrStimulation.h"

class BinaryReader;
class BinaryWriter;
class HostPort;

// The stimulation record: one sequence with its segments, little-endian, field by field. The version
// is the caller's format version (stimulus files use kStimulusFileVersion; a data file passes its own);
// wave points are stored only for versions above 2.
constexpr int kStimulusFileVersion = 3;
constexpr int kSegmentRecordBytes = 76;            // without wave points
constexpr int kStimulationRecordFixedBytes = 264;  // without the strings' text and the segments

bool WriteOnFile(const QrStimSegment& segment, BinaryWriter& writer, int version);
// Releases the segment's wave points, then reads one segment record; false on a short read.
bool ReadFromFile(QrStimSegment& segment, BinaryReader& reader, int version);

// Alerts: "Error writing list of segments in WriteOnFile".
bool WriteOnFile(const QrStimulation& stimulation, BinaryWriter& writer, int version, HostPort& host);
// Replaces the segments and reads every field; out-of-range values are put to the user ("Please confirm"),
// "No" fails the read. Fields read before a failure keep their new values.
bool ReadFromFile(QrStimulation& stimulation, BinaryReader& reader, int version, HostPort& host);

// Every sequence of the list in order. Alert: "Could not write stim segment in procedure WriteListOnFile".
bool WriteListOnFile(BinaryWriter& writer, const QrStimulation* list, int version, HostPort& host);
// Records until the first that fails (which is dropped); empty when not even one record could be read. The
// lists of stimulus files are played: a segment value (or leak size or holding) that is no number fails its
// record with an alert, one beyond its bounds (100000 mV, 1e8 ms, 1e6 for factors) asks "Please confirm".
std::unique_ptr<QrStimulation> ReadListFromFile(BinaryReader& reader, int version, HostPort& host);
