/*
 * Creates a temporary file beside the target, lends out a buffered stream on it, and renames it
 * over the target on commit. A non-null stream_ marks a stream still to close, and a non-empty
 * temporaryPath_ marks a file still to remove. Commit and Abandon clear both, so the destructor
 * can call Abandon after either one.
 */
#include "base/AtomicFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kStreamBufferBytes = 1 << 20;

// Keeps the temporary in the target's own folder, since rename cannot cross file systems: "a/b"
// gives "a", "/b" gives "/", and "b" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {
  std::string pattern = FolderOf(targetPath_) + "/.quarbel-save-XXXXXX";
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) {
    error_ = std::strerror(errno);
    return;
  }
  temporaryPath_ = pattern;
  // Keep the target's permissions when it exists, else the usual ones for a new file.
  struct stat existing {};
  if (::stat(targetPath_.c_str(), &existing) == 0) {
    ::fchmod(descriptor, existing.st_mode & 07777);
  } else {
    // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives mode
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
  }
  stream_ = ::fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    error_ = std::strerror(errno);
    ::close(descriptor);
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    return;
  }
  buffer_ = std::make_unique<char[]>(kStreamBufferBytes);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBufferBytes);
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporaryPath_.empty()) {
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

bool AtomicFileWriter::Commit() {
  if (stream_ == nullptr) {
    if (error_.empty()) error_ = "file not open";
    return false;
  }
  // The order matters: flushing hands the buffered bytes to the kernel, and only then can fsync
  // push them to disk, before the rename.
  bool ok = std::ferror(stream_) == 0 && std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
  if (!ok) error_ = std::strerror(errno);
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    error_ = std::strerror(errno);
  }
  stream_ = nullptr;
  if (ok && std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    ok = false;
    error_ = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(temporaryPath_.c_str());
  }
  temporaryPath_.clear();
  return ok;
}
