#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/RecordingQtHost.h"

// The recording host that also answers file choices from a list (cancelled when it is empty) and remembers
// the titles of the choices it was asked for.
class ScriptedQtHost : public RecordingQtHost {
 public:
  using RecordingQtHost::RecordingQtHost;

  std::optional<std::string> ChooseFileToOpen(const FileChoiceRequest& request) override { return Next(request); }
  std::optional<std::string> ChooseFileToSave(const FileChoiceRequest& request) override { return Next(request); }

  std::deque<std::string> files;
  std::vector<std::string> titles;

 private:
  std::optional<std::string> Next(const FileChoiceRequest& request) {
    titles.push_back(request.title);
    if (files.empty()) return std::nullopt;
    std::string path = files.front();
    files.pop_front();
    return path;
  }
};
