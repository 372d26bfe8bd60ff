#pragma once

#include <string>
#include <string_view>

// ASCII case folding, independent of the process locale; other bytes are left as they are.
std::string UpperCase(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);
