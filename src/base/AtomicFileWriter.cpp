#include "base/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
constexpr std::size_t kStreamBufferBytes = 1 << 20;
constexpr const char* kTemporaryMark = ".quarbel-save-";
constexpr std::size_t kRandomPartLength = 6;  // mkstemp's XXXXXX
// Leaves room for the dot, the mark and the random part within the usual 255-byte name limit.
constexpr std::size_t kLongestNamePart = 200;
// As the kernel's own limit on links followed in one path.
constexpr int kMostLinksFollowed = 40;

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithRandomPart(const std::string& name, std::size_t prefixLength) {
  return name.size() == prefixLength + kRandomPartLength;
}

// What the links starting at path end on; a chain that does not end gives ELOOP.
bool FollowLinks(const std::string& path, std::string& resolved, int& error) {
  namespace fs = std::filesystem;
  resolved = path;
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(resolved, code))) return true;
    const fs::path target = fs::read_symlink(resolved, code);
    if (code) {
      error = code.value();
      return false;
    }
    resolved = target.is_absolute() ? target.string() : FolderOf(resolved) + "/" + target.string();
  }
  error = ELOOP;
  return false;
}

// Removes path when it is a regular file that no running save holds locked.
void RemoveIfUnlocked(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return;
  struct stat info {};
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
    ::unlink(path.c_str());
  ::close(descriptor);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
  ::closedir(directory);
  return names;
}

// A temporary file of any target: ".<name>.quarbel-save-XXXXXX", or ".quarbel-save-XXXXXX" as earlier
// versions named them.
bool IsTemporaryName(const std::string& name) {
  if (name.size() <= kRandomPartLength || name[0] != '.') return false;
  const auto mark = name.rfind(kTemporaryMark);
  return mark != std::string::npos && EndsWithRandomPart(name, mark + std::strlen(kTemporaryMark));
}

}  // namespace

void AtomicFileWriter::IgnoreFileSizeSignal() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

std::string AtomicFileWriter::TemporaryPrefixOf(const std::string& targetPath) {
  return FolderOf(targetPath) + "/." + NameOf(targetPath).substr(0, kLongestNamePart) + kTemporaryMark;
}

void AtomicFileWriter::RemoveStaleTemporariesOf(const std::string& targetPath) {
  const std::string prefix = NameOf(TemporaryPrefixOf(targetPath));
  const std::string folder = FolderOf(targetPath);
  for (const auto& name : FolderEntries(folder))
    if (name.compare(0, prefix.size(), prefix) == 0 && EndsWithRandomPart(name, prefix.size()))
      RemoveIfUnlocked(folder + "/" + name);
}

void AtomicFileWriter::RemoveStaleTemporariesIn(const std::string& folder) {
  if (folder.empty()) return;
  for (const auto& name : FolderEntries(folder))
    if (IsTemporaryName(name)) RemoveIfUnlocked(folder + "/" + name);
}

AtomicFileWriter::AtomicFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {
  IgnoreFileSizeSignal();
  int linkError = 0;
  if (!FollowLinks(targetPath_, replacedPath_, linkError)) {
    error_ = std::strerror(linkError);
    return;
  }
  RemoveStaleTemporariesOf(replacedPath_);
  if (!CreateTemporary()) return;
  buffer_ = std::make_unique<char[]>(kStreamBufferBytes);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBufferBytes);
}

bool AtomicFileWriter::CreateTemporary() {
  std::string pattern = TemporaryPrefixOf(replacedPath_) + std::string(kRandomPartLength, 'X');
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  temporaryPath_ = pattern;
  // Held until the descriptor closes: the mark of a save in progress, which the stale-file removal spares.
  ::flock(descriptor, LOCK_EX | LOCK_NB);
  // Keep the target's permissions when it exists, else the usual ones for a new file.
  struct stat existing {};
  if (::stat(replacedPath_.c_str(), &existing) == 0) {
    ::fchmod(descriptor, existing.st_mode & 07777);
  } else {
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
    return false;
  }
  return true;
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

namespace {

// The rename is durable only once the folder's entry is on the disk as well. A file system that cannot
// sync a folder says EINVAL; that is no failure of the save.
bool SyncFolder(const std::string& folder, std::string& error) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return true;
  const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
  if (!synced) error = std::strerror(errno);
  ::close(descriptor);
  return synced;
}

}  // namespace

bool AtomicFileWriter::Commit() {
  if (stream_ == nullptr) {
    if (error_.empty()) error_ = "file not open";
    return false;
  }
  bool ok = std::ferror(stream_) == 0 && std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
  if (!ok) error_ = std::strerror(errno != 0 ? errno : EIO);
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    error_ = std::strerror(errno);
  }
  stream_ = nullptr;
  if (ok && std::rename(temporaryPath_.c_str(), replacedPath_.c_str()) != 0) {
    ok = false;
    error_ = std::strerror(errno);
  }
  if (!ok) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  return ok && SyncFolder(FolderOf(replacedPath_), error_);
}
