/*
 * Forwards clipboard text to and from the host port, appending when reading.
 */
#include "base/Clipboard.h"

#include "base/HostPort.h"

void SetClipboardText(HostPort& host, const std::string& text) { host.SetClipboardText(text); }

void GetClipboardText(HostPort& host, std::string& text) { text += host.ClipboardText(); }
