#pragma once

#include <string>
#include <string_view>

#include "base/TextCase.h"

// Small locale-independent text helpers shared by the formula parser and the model text.

// The standard integer conversion: leading blanks skipped, an optional sign, then the leading digits;
// 0 when there are none. Values beyond the int range saturate instead of overflowing.
int ReadLeadingInteger(std::string_view text);

// White space (blank, tab, CR, LF, vertical tab, form feed) removed at both ends, or at the front only.
std::string_view TrimBoth(std::string_view text);
std::string_view TrimFront(std::string_view text);
