#pragma once

#include <cstdint>
#include <string>

class HostPort;

// What a reader of a settings or stimulus file asks before it keeps a value outside its inclusive range: the
// "Please confirm" box naming the key and the value (a real with up to 8 significant digits, an integer in
// decimal). True when the user keeps the value.
bool ConfirmOutOfRange(HostPort& host, const std::string& key, double value);
bool ConfirmOutOfRange(HostPort& host, const std::string& key, std::int32_t value);
