#include "RecoverCommand.h"

#include <cstdio>

#include "ToolFiles.h"
#include "base/HostPort.h"
#include "data/DataFile.h"
#include "data/RecordingJournal.h"

namespace {

// The journal holds only the sweeps since the last save: written over the journal or over the data file it
// belongs to, the output would replace the one copy of those sweeps or of the series saved before them.
std::string RecoveryReplacesFile(const std::string& journal, const std::string& out) {
  std::string refusal = OutputReplacesInput(out, {journal});
  if (!refusal.empty()) return refusal;
  const std::string dataPath = RecordingJournal::DataPathFor(journal);
  if (!OutputReplacesInput(out, {dataPath}).empty())
    return "-o " + out + " is the data file the journal belongs to: writing it would replace the series saved " +
           "in it by those of the journal; write another file";
  return std::string();
}

}  // namespace

int RunRecover(const std::vector<std::string>& arguments, HostPort& host) {
  if (arguments.size() != 3 || arguments[1] != "-o") {
    std::fprintf(stderr, "quarbel-tool recover: usage: recover JOURNAL -o OUT.dat\n");
    return 2;
  }
  const std::string& journal = arguments[0];
  const std::string& out = arguments[2];
  if (const std::string refusal = RecoveryReplacesFile(journal, out); !refusal.empty()) {
    std::fprintf(stderr, "quarbel-tool recover: %s\n", refusal.c_str());
    return 2;
  }
  DataFile file;
  bool opened = false;
  const RecordingJournal::Report report = RecordingJournal::ReadFromPath(journal, file, host, &opened);
  if (!opened) {
    std::fprintf(stderr, "quarbel-tool recover: %s cannot be opened\n", journal.c_str());
    return 1;
  }
  std::printf("%s\n", report.Summary().c_str());
  if (report.sweepCount == 0) {
    std::fprintf(stderr, "quarbel-tool recover: nothing to recover in %s\n", journal.c_str());
    return 1;
  }
  std::string reason;
  if (file.SaveToPath(out, host, reason) != DataFile::SaveResult::kSaved) {
    std::fprintf(stderr, "quarbel-tool recover: %s cannot be written: %s\n", out.c_str(), reason.c_str());
    return 1;
  }
  return 0;
}
