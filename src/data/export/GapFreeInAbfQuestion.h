#pragma once

#include <functional>

// The "Export Gap free in abf file" question: a gap-free series of several sweeps goes into the ABF file
// either as many traces (one episode per sweep) or as 1 trace (the sweeps joined). It gets the choice to
// start from and gives the one the user leaves it with. The application asks with a dialog; without a
// question the choice it starts from stands.
using GapFreeInAbfQuestion = std::function<bool(bool asOneTrace)>;
