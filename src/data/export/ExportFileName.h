#pragma once

#include <string>

// The data file's name (without folder) with everything from its last "." on replaced by suffix, or with
// suffix appended when the name has no ".": exp12.dat and "-s3.abf" give exp12-s3.abf.
std::string NameWithExportSuffix(const std::string& dataFileName, const std::string& suffix);

// The name the Export proposes: "-s" and the series number for a whole series, "-e" and the sweep number for
// one sweep (both counted from 1), then "." and the extension ("abf", or "dat" for the other kinds).
std::string ProposedExportName(const std::string& dataFileName, bool wholeSeries, int seriesIndex, int sweepIndex,
                               const std::string& extension);

// Where "Export all series to abf" writes the series numbered seriesNumber (from 1): beside the data file.
std::string SeriesAbfPath(const std::string& directory, const std::string& dataFileName, int seriesNumber);
