/*
 * Builds the shared parts of a recording and hands them to the three controls through one context.
 * Each control is created on first use, with the data-file slots connected at that moment.
 */
#include "acq/RecordingRig.h"

#include "data/DataFile.h"

RecordingRig::RecordingRig(HostPort& host, SettingsSource settings, PulsedSeriesFrame* frame)
    : host_(host),
      settings_(std::move(settings)),
      adda_(host, state_.clippingDetected),
      ownFrame_(settings_, adda_),
      frame_(frame != nullptr ? frame : &ownFrame_) {
  // The parameter has been moved from, so the member is used here.
  adda_.SetSettingsSource(settings_);
  buffers_.Ensure(kBuffersAtConstruction);
}

RecordingRig::~RecordingRig() {
  // The threads are joined before the interface they work with is closed.
  Shutdown({});
  adda_.Close();
}

void RecordingRig::ConnectDataFiles(std::unique_ptr<DataFile>& currentFile, std::unique_ptr<DataFile>& unsavedFile,
                                    std::atomic<std::int64_t>* dataByteCount, std::mutex* dataLock) {
  // A control already built holds a context with the earlier slots, so a late call changes
  // nothing.
  if (pulsed_ || gapFree_ || continuousSealTest_) return;
  currentFile_ = &currentFile;
  unsavedFile_ = &unsavedFile;
  dataBytes_ = dataByteCount;
  // Without a lock from the owner, the rig's own stays in use.
  if (dataLock != nullptr) dataLock_ = dataLock;
}

AcquisitionContext RecordingRig::Context() {
  return AcquisitionContext{
      host_,         state_,        adda_,      buffers_,  *frame_,  seriesTemplate_, settings_, stimulation_.list,
      *currentFile_, *unsavedFile_, dataBytes_, &journal_, dataLock_};
}

PulsedSeriesControl& RecordingRig::Pulsed() {
  if (!pulsed_) pulsed_ = std::make_unique<PulsedSeriesControl>(Context());
  return *pulsed_;
}

GapFreeControl& RecordingRig::GapFree() {
  if (!gapFree_) gapFree_ = std::make_unique<GapFreeControl>(Context());
  return *gapFree_;
}

ContinuousSealTestControl& RecordingRig::ContinuousSealTest() {
  if (!continuousSealTest_) continuousSealTest_ = std::make_unique<ContinuousSealTestControl>(Context());
  return *continuousSealTest_;
}

void RecordingRig::Shutdown(const std::function<void()>& pump) {
  // Only controls that were used exist, and shutting down creates none.
  if (pulsed_) pulsed_->Shutdown(pump);
  if (gapFree_) gapFree_->Shutdown(pump);
  if (continuousSealTest_) continuousSealTest_->Shutdown(pump);
}
