/*
 * Derives export names from a data file's name by cutting it at the last dot and adding a number
 * and extension; NameWithExportSuffix does the cutting for the other two functions.
 */
#include "data/export/ExportFileName.h"

std::string NameWithExportSuffix(const std::string& dataFileName, const std::string& suffix) {
  const auto dot = dataFileName.rfind('.');
  return (dot == std::string::npos ? dataFileName : dataFileName.substr(0, dot)) + suffix;
}

std::string ProposedExportName(const std::string& dataFileName, bool wholeSeries, int seriesIndex, int sweepIndex,
                               const std::string& extension) {
  // The indices count from 0 and the names from 1, so seriesIndex 2 gives "-s3".
  const std::string number =
      wholeSeries ? "-s" + std::to_string(seriesIndex + 1) : "-e" + std::to_string(sweepIndex + 1);
  return NameWithExportSuffix(dataFileName, number + "." + extension);
}

std::string SeriesAbfPath(const std::string& directory, const std::string& dataFileName, int seriesNumber) {
  const std::string name = NameWithExportSuffix(dataFileName, "-s" + std::to_string(seriesNumber) + ".abf");
  // Without a directory the bare name is returned, as a leading "/" would point to the root.
  return directory.empty() ? name : directory + "/" + name;
}
