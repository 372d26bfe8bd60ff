#pragma once

#include <string>

// What the document tells the windows around it. The defaults do nothing, for a document without windows.
class DocumentViews {
 public:
  virtual ~DocumentViews() = default;

  // The main window's title after a file choice.
  virtual void TitleChanged(const std::string& /*title*/) {}
  // The data tree is to be rebuilt from the current data file.
  virtual void DataTreeChanged() {}
  // The main view is to be redrawn without a sweep.
  virtual void MainViewChanged() {}
  virtual void ActivateMainView() {}
  // A data file was read or written completely (the recent-files list).
  virtual void FileUsed(const std::string& /*path*/) {}
  // A data file could not be opened at all: it is dropped from the recent-files list.
  virtual void FileUnusable(const std::string& /*path*/) {}
};
