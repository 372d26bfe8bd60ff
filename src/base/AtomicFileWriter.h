#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Saves a file the safe way: the content goes to a temporary file in the target's folder, and only
// Commit() (flush, sync, close, rename) replaces the target. Destroying an uncommitted writer removes
// the temporary file, so a failed or abandoned save leaves the previous file untouched.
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

 private:
  std::string targetPath_;
  std::string temporaryPath_;
  // Our own stream buffer: glibc ignores the size asked for when it allocates the buffer itself.
  std::unique_ptr<char[]> buffer_;
  std::FILE* stream_ = nullptr;
  std::string error_;
};
