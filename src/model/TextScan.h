#pragma once

#include <string>
#include <string_view>

// Small locale-independent text helpers shared by the formula parser and the model text.

// The standard integer conversion: leading blanks skipped, an optional sign, then the leading digits;
// 0 when there are none. Values beyond the int range saturate instead of overflowing.
int ReadLeadingInteger(std::string_view text);

// White space (blank, tab, CR, LF, vertical tab, form feed) removed at both ends, or at the front only.
std::string_view TrimBoth(std::string_view text);
std::string_view TrimFront(std::string_view text);

// ASCII case folding; other bytes are left as they are.
std::string UpperCase(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);
