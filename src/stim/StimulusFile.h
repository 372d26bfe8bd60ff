#pragma once

#include <functional>
#include <memory>
#include <string>

#include "stim/QrStimulation.h"

class HostPort;

// Profile entry remembering the stimulus file last loaded or saved.
inline constexpr char kStimSection[] = "StimSection";
inline constexpr char kStimItem[] = "StimItem";

// The main frame's stimulation list, its current sequence and the file it came from.
struct StimulationStore {
  std::unique_ptr<QrStimulation> list;  // empty: no stimulation list yet
  int currentIndex = 0;
  std::string filePath;
};

// A stimulus file holds the records of a list back to back (version 3), with no header.
// Reading stops at the first damaged record; empty when the file cannot be opened or holds no complete record.
std::unique_ptr<QrStimulation> ReadStimulusFile(const std::string& path, HostPort& host);

// The editor's "Load": asks for a file, replaces the list on success (current sequence 0) and remembers the
// path in the profile. True when the list was replaced.
bool LoadStimulusFile(StimulationStore& store, HostPort& host);
// The editor's "Save": asks for a name, lets the editor apply its pending entries, writes the list and
// remembers the path in the profile. The old file is replaced only once the whole list is written. True when saved.
bool SaveStimulusFile(StimulationStore& store, HostPort& host, const std::function<void()>& applyPendingEdits = {});

// Start-up: an empty profile entry gives the default list; otherwise the path is remembered and the list
// read from it when the file exists (a missing or unreadable file leaves no list).
void ReadStimulationListAtStartUp(StimulationStore& store, HostPort& host);
