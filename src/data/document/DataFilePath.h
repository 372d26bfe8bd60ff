#pragma once

#include <string>

class HostPort;

// Folder and name of the data file. The folder has no trailing separator and is kept in the profile, so
// that the file dialogs start where the user last was.
class DataFilePath {
 public:
  static constexpr const char* kProfileSection = "DataFileNameSection";
  static constexpr const char* kProfileEntry = "DataFileNameItem";
  static constexpr const char* kDefaultName = "data.dat";

  const std::string& Directory() const { return directory_; }
  const std::string& FileName() const { return fileName_; }
  std::string FullPath() const { return directory_ + "/" + fileName_; }
  std::string WindowTitle() const { return "Quarbel - " + FullPath(); }

  // The folder stored in the profile; empty when there is none.
  void ReadDirectoryFromProfile(HostPort& host);
  void WriteDirectoryToProfile(HostPort& host) const;

  // Takes a path chosen in a file dialog: the name after its last "/", the folder before it (empty when the
  // path starts with its only "/" or has none).
  void SetFromChosenPath(const std::string& path);

  // Where a dialog starts: the proposed name inside the folder, or the bare name without a folder.
  std::string InitialPathFor(const std::string& proposedName) const;

  // The next name of a numbered sequence: data.dat gives data-1.dat, data-1.dat gives data-2.dat,
  // cell9.dat gives cell10.dat, cell009.dat gives cell0010.dat, cell000.dat gives cell001.dat.
  static std::string NextFileName(const std::string& name);

 private:
  std::string directory_;
  std::string fileName_ = kDefaultName;
};
