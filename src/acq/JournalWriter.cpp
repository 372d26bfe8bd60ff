#include "acq/JournalWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/HostPort.h"
#include "data/QrSeries.h"
#include "data/RecordingJournal.h"
#include "data/Sweep.h"

JournalWriter::JournalWriter(HostPort& host) : host_(host), thread_([this] { Run(); }) {}

JournalWriter::~JournalWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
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
  item.serial = serial_;
  item.seriesRecord = seriesRecord_;
  item.sampleWidth = sampleWidth_;
  item.sequence = handed_.fetch_add(1);
  Push(std::move(item));
}

void JournalWriter::SetDataPath(const std::string& dataPath) {
  Item item;
  item.command = Command::kPath;
  item.path = dataPath.empty() ? std::string() : RecordingJournal::PathFor(dataPath);
  {
    std::lock_guard lock(mutex_);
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
}

void JournalWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = ++flushesAsked_;
  Item item;
  item.command = Command::kFlush;
  queue_.push_back(std::move(item));
  wake_.notify_one();
  done_.wait(lock, [&] { return flushesDone_ >= ticket; });
}

void JournalWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) break;
      if (unsynced_) {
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
    if (unsynced_ && std::chrono::steady_clock::now() - lastSync_ >= kSyncInterval) Sync();
    lock.lock();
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
      if (item.path != wantedPath_) {
        CloseFile(false);
        wantedPath_ = item.path;
        failed_ = false;
      }
      break;
    case Command::kCovered:
      // Sweeps handed during the save stay in the journal until a later save holds them too.
      if (lastWritten_ <= item.sequence) CloseFile(true);
      break;
    case Command::kDiscard:
      CloseFile(true);
      break;
    case Command::kFlush:
      Sync();
      break;
  }
}

void JournalWriter::WriteRecord(const Item& item) {
  if (wantedPath_.empty() || failed_ || !item.seriesRecord || item.seriesRecord->empty()) return;
  if (!EnsureOpen(item.sampleWidth)) return;
  if (item.serial != headerSerial_) {
    // A series whose first sweep a save already holds starts this journal with its header only.
    const bool firstSweep = item.bytes.empty();
    const std::vector<std::uint8_t> header =
        firstSweep ? *item.seriesRecord : RecordingJournal::HeaderOnly(*item.seriesRecord);
    if (!WriteAll(header.data(), header.size())) return;
    headerSerial_ = item.serial;
  }
  if (!item.bytes.empty() && !WriteAll(item.bytes.data(), item.bytes.size())) return;
  lastWritten_ = item.sequence + 1;
  unsynced_ = true;
}

bool JournalWriter::EnsureOpen(std::int32_t sampleWidth) {
  if (fd_ >= 0) return true;
  fd_ = ::open(wantedPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    GiveUp("cannot be created", errno);
    return false;
  }
  openPath_ = wantedPath_;
  headerSerial_ = -1;
  lastWritten_ = 0;
  const std::vector<std::uint8_t> header = RecordingJournal::EncodeHeader(sampleWidth);
  return WriteAll(header.data(), header.size());
}

bool JournalWriter::WriteAll(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      GiveUp("cannot be written", written < 0 ? errno : ENOSPC);
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void JournalWriter::Sync() {
  if (fd_ >= 0 && unsynced_) ::fdatasync(fd_);
  unsynced_ = false;
  lastSync_ = std::chrono::steady_clock::now();
}

void JournalWriter::CloseFile(bool remove) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unsynced_ = false;
  headerSerial_ = -1;
  lastWritten_ = 0;
  if (remove && !openPath_.empty()) ::unlink(openPath_.c_str());
  openPath_.clear();
}

void JournalWriter::GiveUp(const std::string& what, int error) {
  host_.WriteLine("The recording journal " + wantedPath_ + " " + what + " (" + std::strerror(error) +
                  "): recording goes on without it");
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = true;
}
