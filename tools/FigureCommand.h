#pragma once

#include <string>
#include <vector>

// "figure": drawn by the Qt program quarbel-figure, built beside this one and installed among the programs' own
// files, so that this program needs no Qt.
int RunFigure(const char* self, const std::vector<std::string>& arguments);
