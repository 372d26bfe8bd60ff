/*
 * Converts the three size pairs to one line of text and back for the profile. Decoding moves a
 * single position through the text, each helper leaving it just past what it read, and gives no
 * result at the first mismatch.
 */
#include "app/shell/PaneSizes.h"

#include <charconv>

#include "base/HostPort.h"

namespace {

std::string PairText(const std::array<int, 2>& pair) { return std::to_string(pair[0]) + "," + std::to_string(pair[1]); }

// Reads one number of at most kLargest at text[at], moving at past it.
bool ReadSize(const std::string& text, std::size_t& at, int& size) {
  const char* begin = text.data() + at;
  const char* end = text.data() + text.size();
  // from_chars accepts no leading space or plus sign but does accept a minus, hence the test for a
  // negative size. A number too large for an int comes back as an error.
  const auto [past, error] = std::from_chars(begin, end, size);
  if (error != std::errc() || past == begin || size < 0 || size > PaneSizes::kLargest) return false;
  at = static_cast<std::size_t>(past - text.data());
  return true;
}

bool ReadPair(const std::string& text, std::size_t& at, std::array<int, 2>& pair) {
  if (!ReadSize(text, at, pair[0]) || at >= text.size() || text[at] != ',') return false;
  ++at;
  // One size of a pair may be 0, so "0,150" passes and "0,0" does not. The sum cannot overflow, as
  // both are at most kLargest.
  return ReadSize(text, at, pair[1]) && pair[0] + pair[1] > 0;
}

}  // namespace

std::string PaneSizes::Encode() const { return PairText(columns) + ";" + PairText(left) + ";" + PairText(right); }

std::optional<PaneSizes> PaneSizes::Decode(const std::string& text) {
  PaneSizes sizes;
  std::size_t at = 0;
  for (std::array<int, 2>* pair : {&sizes.columns, &sizes.left, &sizes.right}) {
    if (pair != &sizes.columns) {
      if (at >= text.size() || text[at] != ';') return std::nullopt;
      ++at;
    }
    if (!ReadPair(text, at, *pair)) return std::nullopt;
  }
  // Anything after the third pair, even a closing ";", makes the whole text invalid.
  if (at != text.size()) return std::nullopt;
  return sizes;
}

std::optional<PaneSizes> PaneSizes::ReadFromProfile(HostPort& host) {
  return Decode(host.ProfileString(kSection, kEntry));
}

void PaneSizes::WriteToProfile(HostPort& host) const { host.WriteProfileString(kSection, kEntry, Encode()); }
