#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "acq/AcquisitionContext.h"
#include "acq/WorkerThread.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

class GapFreeParams;
class QrSeries;

// One gap-free recording on its own worker thread: samples all channels continuously into the interface's ring,
// drains it into chunks of a fixed number of points, draws them as they arrive, and stores every chunk as one
// sweep of a single gap-free series. A holding change or a comment ends the current chunk early and is recorded
// as an event at its sample position. It ends on Break (the partial chunk is dropped unless the interface
// reported an error), on Stop after the next complete chunk, or when a chunk cannot be stored for lack of
// memory. The object that starts it (GapFreeControl) joins it; the thread never outlives its context.
class GapFreeThread {
 public:
  static constexpr int kMaxChannels = 4;

  explicit GapFreeThread(const AcquisitionContext& context);
  ~GapFreeThread();  // joins
  GapFreeThread(const GapFreeThread&) = delete;
  GapFreeThread& operator=(const GapFreeThread&) = delete;

  // false when the thread could not be created.
  bool Start();
  // The recording has ended (its end messages may still be in delivery).
  bool RecordingEnded() const { return recordingEnded_.load(); }
  bool Ended() const { return worker_.Ended(); }
  bool WaitForEnd(int timeoutMs) { return worker_.WaitForEnd(timeoutMs); }
  void Join() { worker_.Join(); }

 private:
  void Record();
  bool Refused();
  void StartSampling();
  void Loop();
  void HoldingChanged();
  void CommentTyped(std::string comment);
  void Collect();
  bool StoreChunk(bool filterLast);
  void AnalyseChunk();
  bool AddChunkToFile();
  std::unique_ptr<QrSeries> MakeSeries();
  void AppendEvent(std::int32_t kind, double atS, const std::string& comment);
  void WriteChunkLine();
  void DrawNew(bool filter);
  bool CopyNewPoints(bool filter);
  void DrawChunk();
  void EndGapFree();

  void Line(const std::string& text);
  void Send(int id);
  double FilterCutoff() const;
  std::span<std::int16_t> Chunk() const;

  AcquisitionContext context_;
  HostPort& host_;
  AcquisitionState& state_;
  const SettingsRecord* settings_ = nullptr;
  SettingsRecord defaultSettings_;

  std::atomic<bool> recordingEnded_{false};
  bool ending_ = false;
  bool sampling_ = false;
  int channels_ = 1;
  double holdingMv_ = 0.0;
  double sampleTimeMs_ = 0.0;
  std::int32_t chunkPoints_ = 0;
  double activeChannelScale_ = 1.0;
  int chunkCount_ = 0;
  bool chunkLinePending_ = false;
  std::int32_t fill_ = 0;       // points of the current chunk copied so far
  std::int32_t available_ = 0;  // points of it handed to the display
  std::int32_t copied_ = 0;     // points of it copied into the display buffers
  bool newSeries_ = false;
  bool storing_ = false;
  SystemTime chunkStart_{};
  SystemTime recordingStart_{};
  double recordingStartS_ = 0.0;
  std::string pendingComment_;
  std::unique_ptr<GapFreeParams> events_;  // until the series that takes them over exists
  QrSeries* storeSeries_ = nullptr;
  bool storedInCurrentFile_ = false;  // storeSeries_ is journalled
  WorkerThread worker_;               // last: joined before the members it uses go
};
