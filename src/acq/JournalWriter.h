#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/SweepJournal.h"

class HostPort;

// Appends the stored sweeps to the journal beside the data file on a thread of its own, so that the
// recording thread only encodes and queues; the data reach the disk (fdatasync) at most every kSyncInterval.
// A journal that cannot be written is said once in the message window, and the recording goes on without.
// A journal it did not write itself is never overwritten: one found where the next journal goes (a recording
// whose journal was not recovered) is renamed aside first.
class JournalWriter : public SweepJournal {
 public:
  static constexpr std::chrono::milliseconds kSyncInterval{250};

  explicit JournalWriter(HostPort& host);
  ~JournalWriter() override;  // writes what is queued and joins the thread
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  void SweepStored(const QrSeries& series, const Sweep& sweep, bool firstOfSeries) override;
  void EventStored(const GapFreeParams& event) override;
  void SetDataPath(const std::string& dataPath) override;
  std::uint64_t Mark() const override { return handed_.load(); }
  void Covered(std::uint64_t mark) override;
  void Discard() override;  // returns once the journals are gone
  // Waits until everything handed so far is written and synced.
  void Flush();
  std::string JournalPath() const;

 private:
  enum class Command { kRecord, kPath, kCovered, kDiscard, kFlush };
  struct Item {
    Command command = Command::kRecord;
    std::uint64_t sequence = 0;
    std::int32_t serial = 0;
    std::int32_t sampleWidth = 2;
    std::shared_ptr<const std::vector<std::uint8_t>> seriesRecord;  // of the item's series
    std::vector<std::uint8_t> bytes;                                // a sweep record, or empty
    std::string path;
  };

  // A journal this writer wrote and closed when the data path changed: the data in memory still hold its
  // sweeps, so a covering save or a discard removes it, and the path coming back appends to it.
  struct LeftJournal {
    std::uint64_t lastWritten = 0;
    std::int32_t headerSerial = -1;
    off_t size = 0;
  };

  void Push(Item item);
  void PushRecord(Item item);
  void Run();
  void Handle(Item& item);
  void WriteRecord(const Item& item);
  bool EnsureOpen(std::int32_t sampleWidth);
  bool Reopen(const LeftJournal& left);
  bool Create(std::int32_t sampleWidth);
  void KeepForeignJournalAside();
  bool WriteAll(const std::uint8_t* data, std::size_t size);
  void Sync();
  void CloseFile(bool remove);
  void RemoveLeftJournals(std::uint64_t coveredMark, bool all);
  void GiveUp(const std::string& what, int error);

  HostPort& host_;
  // Recording thread only.
  std::int32_t serial_ = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> seriesRecord_;
  std::int32_t channels_ = 1;
  std::int32_t sampleWidth_ = 2;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Item> queue_;
  bool stopping_ = false;
  std::uint64_t flushesDone_ = 0;
  std::uint64_t flushesAsked_ = 0;
  std::atomic<std::uint64_t> handed_{0};
  std::string journalPath_;  // guarded by mutex_

  // Writer thread only.
  int fd_ = -1;
  std::string openPath_;
  std::string wantedPath_;
  bool failed_ = false;  // said once; nothing is written until the path changes
  bool unsynced_ = false;
  std::uint64_t lastWritten_ = 0;   // sequence of the last record written to the open file, plus one
  std::int32_t headerSerial_ = -1;  // the series whose header the open file holds
  off_t goodSize_ = 0;              // bytes of the open file up to its last complete record
  std::map<std::string, LeftJournal> left_;
  std::chrono::steady_clock::time_point lastSync_{};
  std::thread thread_;
};
