#pragma once

#include <string>

class HostPort;

// Plain-text clipboard access of the commands that copy and paste text (through the host's clipboard).

// Replaces the clipboard's contents by text; nothing happens when the clipboard cannot be reached.
void SetClipboardText(HostPort& host, const std::string& text);
// Appends the clipboard's plain text, if it holds any, to text.
void GetClipboardText(HostPort& host, std::string& text);
