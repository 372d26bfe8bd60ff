#pragma once

#include <string>
#include <string_view>

#include "base/NumberFormat.h"
#include "base/TextCase.h"

// Small locale-independent text helpers shared by the formula parser and the model text.

// White space (blank, tab, CR, LF, vertical tab, form feed) removed at both ends, or at the front only.
std::string_view TrimBoth(std::string_view text);
std::string_view TrimFront(std::string_view text);
