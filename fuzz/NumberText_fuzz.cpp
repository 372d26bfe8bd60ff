// Number texts as users type them into edit boxes (with an SI prefix and one of the program's units) and
// as the model text stores them: no crash, and every number read comes back from the general format unchanged.
#include <cmath>

#include "FuzzInput.h"
#include "base/NumberFormat.h"

namespace {

constexpr int kExactDigits = 17;

void RequireReadsBack(double value) {
  if (!std::isfinite(value)) return;
  Require(ParseDecimal(FormatGeneral(value, kExactDigits)) == value, "a number reads back from its general format");
  for (const int digits : {4, 8, 10}) {
    const std::string shown = FormatGeneral(value, digits);
    Require(FormatGeneral(ParseDecimal(shown), digits) == shown, "a rounded number reads back as shown");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RequireReadsBack(ParseDecimal(text));
  for (const char* unit : {"V", "A", "Ohm", "F", "s", "Hz"}) {
    double value = 0.0;
    if (!ParseWithPrefix(text, unit, value)) continue;
    RequireReadsBack(value);
    double shown = 0.0;
    Require(!std::isfinite(value) || ParseWithPrefix(FormatWithPrefix(value, unit), unit, shown),
            "a number shown with its prefix reads again");
  }
  return 0;
}
