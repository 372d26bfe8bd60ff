/*
 * Encodes sweeps and events on the calling thread, queues them as items under mutex_, and lets one
 * thread, running Run(), write them to the journal file. Path changes, covering saves, discards
 * and flushes travel through the same queue, so each takes effect in order with the records around
 * it. The open file and its bookkeeping belong to the writer thread until it is joined. Every
 * record gets a sequence number, and comparing the last one written with a save's mark decides
 * whether a journal can be deleted.
 */
#include "acq/JournalWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/HostPort.h"
#include "data/GapFreeParams.h"
#include "data/QrSeries.h"
#include "data/RecordingJournal.h"
#include "data/Sweep.h"

// thread_ is the last member declared, so the mutex, the queue and the file fields exist before
// Run() starts using them.
JournalWriter::JournalWriter(HostPort& host) : host_(host), thread_([this] { Run(); }) {}

JournalWriter::~JournalWriter() {
  {
    std::lock_guard lock(mutex_);
    // Run() looks at this flag only when the queue is empty, so items already queued are still
    // written before the join returns.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // Touches writer-thread fields, which is allowed only after the join; false leaves the journal
  // on disk.
  CloseFile(false);
}

void JournalWriter::Push(Item item) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(item));
  }
  wake_.notify_one();
}

void JournalWriter::SweepStored(const QrSeries& series, const Sweep& sweep, bool firstOfSeries) {
  Item item;
  try {
    // The item that opens a series keeps its bytes empty and carries everything in the series
    // record; later sweeps carry their own bytes.
    if (firstOfSeries || !seriesRecord_) {
      ++serial_;
      channels_ = series.NumberOfChannels;
      auto record = RecordingJournal::EncodeSeries(serial_, series, host_);
      seriesRecord_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(record));
    } else {
      item.bytes = RecordingJournal::EncodeSweep(serial_, sweep, channels_, host_);
    }
  } catch (const std::bad_alloc&) {
    return;  // the sweep is in the data file all the same
  }
  sampleWidth_ = sweep.sampleWidth;
  PushRecord(std::move(item));
}

void JournalWriter::EventStored(const GapFreeParams& event) {
  // An event needs a series to belong to, so one that arrives before any series record is dropped.
  if (!seriesRecord_) return;
  Item item;
  try {
    item.bytes = RecordingJournal::EncodeEvent(serial_, event);
  } catch (const std::bad_alloc&) {
    return;
  }
  // WriteRecord takes empty bytes as the sign of a series' opening item, so an event without bytes
  // must not be queued.
  if (item.bytes.empty()) return;
  PushRecord(std::move(item));
}

void JournalWriter::PushRecord(Item item) {
  item.serial = serial_;
  // Every record shares its series' record, because a journal opened in the middle of a series
  // still needs that series' header.
  item.seriesRecord = seriesRecord_;
  item.sampleWidth = sampleWidth_;
  // fetch_add returns the count before this record: three records get 0, 1 and 2, and Mark() then
  // gives 3.
  item.sequence = handed_.fetch_add(1);
  Push(std::move(item));
}

void JournalWriter::SetDataPath(const std::string& dataPath) {
  Item item;
  item.command = Command::kPath;
  // An empty path turns journalling off, since WriteRecord skips records while wantedPath_ is
  // empty.
  item.path = dataPath.empty() ? std::string() : RecordingJournal::PathFor(dataPath);
  {
    std::lock_guard lock(mutex_);
    // JournalPath() answers with the new path at once, while the writer changes files only when it
    // reaches the item.
    journalPath_ = item.path;
  }
  Push(std::move(item));
}

std::string JournalWriter::JournalPath() const {
  std::lock_guard lock(mutex_);
  return journalPath_;
}

void JournalWriter::Covered(std::uint64_t mark) {
  Item item;
  item.command = Command::kCovered;
  item.sequence = mark;
  Push(std::move(item));
}

void JournalWriter::Discard() {
  Item item;
  item.command = Command::kDiscard;
  Push(std::move(item));
  // Done when it returns: the document looks for journals next.
  Flush();
}

void JournalWriter::Flush() {
  std::unique_lock lock(mutex_);
  // The ticket and the queue entry are made under one lock, so tickets follow queue order. With
  // tickets 1 and 2 waiting, the first completed flush sets flushesDone_ to 1 and releases only
  // ticket 1.
  const std::uint64_t ticket = ++flushesAsked_;
  Item item;
  item.command = Command::kFlush;
  // Queued directly because Push() would lock mutex_ a second time on this thread.
  queue_.push_back(std::move(item));
  wake_.notify_one();
  done_.wait(lock, [&] { return flushesDone_ >= ticket; });
}

// Holds the lock while it inspects the queue and releases it for all file work, so callers that
// queue items do not wait for the disk.
void JournalWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) break;
      if (unsynced_) {
        // False means the interval ran out with nothing queued. The sync then clears unsynced_,
        // and the next pass waits without a deadline.
        if (!wake_.wait_until(lock, lastSync_ + kSyncInterval, [&] { return !queue_.empty() || stopping_; })) {
          lock.unlock();
          Sync();
          lock.lock();
        }
      } else {
        wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
      }
      continue;
    }
    Item item = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    Handle(item);
    // While items keep coming the idle branch above is not reached, so the interval is also
    // checked after each item.
    if (unsynced_ && std::chrono::steady_clock::now() - lastSync_ >= kSyncInterval) Sync();
    lock.lock();
    // Counted only after Handle() has synced, and under the lock that the waiting Flush() checks
    // its condition with.
    if (item.command == Command::kFlush) {
      ++flushesDone_;
      done_.notify_all();
    }
  }
  lock.unlock();
  Sync();
}

void JournalWriter::Handle(Item& item) {
  switch (item.command) {
    case Command::kRecord:
      WriteRecord(item);
      break;
    case Command::kPath:
      // Naming the same path again keeps the open file and a previous failure; only a different
      // path allows a new attempt.
      if (item.path != wantedPath_) {
        CloseFile(false);
        wantedPath_ = item.path;
        failed_ = false;
      }
      break;
    case Command::kCovered:
      // Sweeps handed during the save stay in the journal until a later save holds them too.
      if (lastWritten_ <= item.sequence) CloseFile(true);
      RemoveLeftJournals(item.sequence, false);
      break;
    case Command::kDiscard:
      CloseFile(true);
      RemoveLeftJournals(0, true);
      break;
    case Command::kFlush:
      Sync();
      break;
  }
}

void JournalWriter::WriteRecord(const Item& item) {
  if (wantedPath_.empty() || failed_ || !item.seriesRecord || item.seriesRecord->empty()) return;
  if (!EnsureOpen(item.sampleWidth)) return;
  // Differs when a new series begins and also after Create(), which sets -1.
  if (item.serial != headerSerial_) {
    // A series whose first sweep a save already holds starts this journal with its header only.
    const bool firstSweep = item.bytes.empty();
    const std::vector<std::uint8_t> header =
        firstSweep ? *item.seriesRecord : RecordingJournal::HeaderOnly(*item.seriesRecord);
    if (!WriteAll(header.data(), header.size())) return;
    headerSerial_ = item.serial;
  }
  if (!item.bytes.empty() && !WriteAll(item.bytes.data(), item.bytes.size())) return;
  // One past the sequence, so it compares directly with a mark: after sequence 2 it is 3, which a
  // mark of 3 covers and a mark of 2 does not.
  lastWritten_ = item.sequence + 1;
  unsynced_ = true;
}

bool JournalWriter::EnsureOpen(std::int32_t sampleWidth) {
  if (fd_ >= 0) return true;
  const auto left = left_.find(wantedPath_);
  if (left != left_.end()) {
    // Copied because the erase destroys the entry. If reopening fails, the file is no longer known
    // as this writer's and is moved aside like a foreign one.
    const LeftJournal journal = left->second;
    left_.erase(left);
    if (Reopen(journal)) return true;
  }
  KeepForeignJournalAside();
  return Create(sampleWidth);
}

bool JournalWriter::Reopen(const LeftJournal& left) {
  // Without O_CREAT, a journal that has disappeared fails here and EnsureOpen goes on to create a
  // new one.
  const int fd = ::open(wantedPath_.c_str(), O_WRONLY | O_CLOEXEC);
  struct stat info {};
  // Shorter than written, it is not ours any more; longer, it ends in the record a failed write tore.
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size < left.size || ::ftruncate(fd, left.size) != 0 ||
      ::lseek(fd, 0, SEEK_END) != left.size) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  fd_ = fd;
  openPath_ = wantedPath_;
  headerSerial_ = left.headerSerial;
  lastWritten_ = left.lastWritten;
  goodSize_ = left.size;
  return true;
}

void JournalWriter::KeepForeignJournalAside() {
  if (::access(wantedPath_.c_str(), F_OK) != 0) return;
  const std::string aside = RecordingJournal::AsidePathFor(wantedPath_);
  if (std::rename(wantedPath_.c_str(), aside.c_str()) == 0)
    host_.WriteLine("An earlier recording journal is kept as " + aside);
}

bool JournalWriter::Create(std::int32_t sampleWidth) {
  // Exclusive: a journal that could not be moved aside is not overwritten.
  fd_ = ::open(wantedPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    GiveUp("cannot be created", errno);
    return false;
  }
  openPath_ = wantedPath_;
  headerSerial_ = -1;
  lastWritten_ = 0;
  goodSize_ = 0;
  const std::vector<std::uint8_t> header = RecordingJournal::EncodeHeader(sampleWidth);
  if (!WriteAll(header.data(), header.size())) return false;
  // The new name must survive a power cut as well as the records the syncs bring to the disk.
  const std::size_t slash = wantedPath_.find_last_of('/');
  // The slash is kept, so "/rec/a" gives "/rec/" and "/a" gives "/"; a bare name means the current
  // directory.
  const std::string folder = slash == std::string::npos ? "." : wantedPath_.substr(0, slash + 1);
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

bool JournalWriter::WriteAll(const std::uint8_t* data, std::size_t size) {
  const std::size_t whole = size;
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so it is reported as a full disk.
      GiveUp("cannot be written", written < 0 ? errno : ENOSPC);
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  // Advanced only once the whole block is out, so after a failure it still marks the place to cut
  // the file back to.
  goodSize_ += static_cast<off_t>(whole);  // every call writes one record, or the file header
  return true;
}

void JournalWriter::Sync() {
  if (fd_ >= 0 && unsynced_) ::fdatasync(fd_);
  unsynced_ = false;
  lastSync_ = std::chrono::steady_clock::now();
}

void JournalWriter::CloseFile(bool remove) {
  if (fd_ >= 0) {
    if (unsynced_) ::fdatasync(fd_);
    ::close(fd_);
  }
  fd_ = -1;
  unsynced_ = false;
  // An empty path means there is no file to remove or remember; GiveUp() clears it for a file that
  // must not be used again.
  if (!openPath_.empty()) {
    if (remove)
      ::unlink(openPath_.c_str());
    else
      left_[openPath_] = LeftJournal{lastWritten_, headerSerial_, goodSize_};
  }
  headerSerial_ = -1;
  lastWritten_ = 0;
  goodSize_ = 0;
  openPath_.clear();
}

void JournalWriter::RemoveLeftJournals(std::uint64_t coveredMark, bool all) {
  for (auto left = left_.begin(); left != left_.end();) {
    if (all || left->second.lastWritten <= coveredMark) {
      ::unlink(left->first.c_str());
      left = left_.erase(left);
    } else {
      ++left;
    }
  }
}

void JournalWriter::GiveUp(const std::string& what, int error) {
  host_.WriteLine("The recording journal " + wantedPath_ + " " + what + " (" + std::strerror(error) +
                  "): recording goes on without it");
  if (fd_ >= 0) {
    // What is in the journal stays readable: the record the failed write tore is cut off, and a file
    // without its header goes.
    const bool holdsHeader = goodSize_ >= RecordingJournal::kHeaderBytes;
    if (holdsHeader) {
      // The -1 marks a torn record that could not be cut off, which the branches below tell apart
      // from a usable file.
      if (::ftruncate(fd_, goodSize_) != 0) goodSize_ = -1;
      ::fdatasync(fd_);
    }
    ::close(fd_);
    fd_ = -1;
    unsynced_ = false;
    if (!holdsHeader) {
      ::unlink(openPath_.c_str());
      openPath_.clear();
    } else if (goodSize_ < 0) {
      openPath_.clear();  // not to be appended to, nor removed: it is read up to its torn end
    }
    // fd_ is already -1, so this does not close it twice; it remembers a journal cut back to whole
    // records for a later reopening or removal.
    CloseFile(false);
  }
  failed_ = true;
}
