/*
 * Turns an out-of-range value into decimal text and puts one yes-or-no question to the host; both
 * overloads share the wording and pass the answer back unchanged, so acting on a refusal is left
 * to the caller.
 */
#include "base/RangeConfirmation.h"

#include "base/HostPort.h"
#include "base/NumberFormat.h"

namespace {

bool Confirm(HostPort& host, const std::string& key, const std::string& valueText) {
  return host.Confirm("Warning: Parameter " + key + "has a value of " + valueText + " - This seems to be incorrect" +
                      "\r\n Do you want to continue anyway to load this setting file?");
}

}  // namespace

bool ConfirmOutOfRange(HostPort& host, const std::string& key, double value) {
  return Confirm(host, key, FormatSignificant(value, 8));
}

bool ConfirmOutOfRange(HostPort& host, const std::string& key, std::int32_t value) {
  return Confirm(host, key, std::to_string(value));
}
