#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Saves a file the safe way: the content goes to a temporary file in the target's folder, and only
// Commit() (flush, sync, close, rename, sync the folder) replaces the target. Destroying an uncommitted
// writer removes the temporary file, so a failed or abandoned save leaves the previous file untouched.
// A target that is a symbolic link keeps its link: the file the link points to is the one replaced.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string targetPath);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False when the temporary file could not be created (folder missing, no permission).
  bool IsOpen() const { return stream_ != nullptr; }
  std::FILE* Stream() const { return stream_; }
  // Completes the save; false (and the target unchanged) on any error, including earlier write errors.
  bool Commit();
  void Abandon();
  const std::string& ErrorText() const { return error_; }
  // The file that is replaced: the target, or the end of the chain of links the target starts.
  const std::string& ReplacedPath() const { return replacedPath_; }

  // A process killed during a save leaves its temporary file behind. These remove such files, of one target
  // or of every target in a folder; a save still running holds a lock on its temporary file, which keeps it.
  static void RemoveStaleTemporariesOf(const std::string& targetPath);
  static void RemoveStaleTemporariesIn(const std::string& folder);
  // The name a temporary file of targetPath starts with (the random part follows).
  static std::string TemporaryPrefixOf(const std::string& targetPath);

  // With the default action of SIGXFSZ a file-size limit kills the process in the middle of a write;
  // ignored, the write fails with "File too large" and the save is reported as failed. A handler someone
  // installed is left alone.
  static void IgnoreFileSizeSignal();

 private:
  bool CreateTemporary();

  std::string targetPath_;
  std::string replacedPath_;
  std::string temporaryPath_;
  // Our own stream buffer: glibc ignores the size asked for when it allocates the buffer itself.
  std::unique_ptr<char[]> buffer_;
  std::FILE* stream_ = nullptr;
  std::string error_;
};
