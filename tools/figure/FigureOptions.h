#pragma once

#include <optional>
#include <string>
#include <vector>

struct FigureOptions {
  std::string dataFile;
  int series = 0;  // from 0
  int sweep = -1;  // -1: every sweep of the series
  int dpi = 300;
  int width = 800;
  int height = 600;
  std::string output;
};

// The arguments after "figure"; empty with error set when they do not make a figure.
std::optional<FigureOptions> ParseFigureOptions(const std::vector<std::string>& arguments, std::string& error);
