#include "app/shell/FrameAcquisition.h"

#include <cmath>

#include "app/shell/InterfaceBackends.h"
#include "settings/SettingsSets.h"
#include "base/HostPort.h"
#include "base/TimeStamp.h"

namespace {

constexpr std::size_t kBuffersAtConstruction = 1000;

// The gain of a recorded channel in volts per unit, as its descriptor gives it without a front panel.
double ChannelGain(const ChannelDescriptor& descriptor) {
  double gain = descriptor.defaultValue;
  if (descriptor.sourceKind == ChannelDescriptor::kSourceValue) gain = descriptor.value;
  if (descriptor.sourceKind >= ChannelDescriptor::kSourceAdc && descriptor.currentValue != 0.0) {
    gain = descriptor.currentValue;
  }
  return std::isfinite(gain) && gain != 0.0 ? gain : 1.0;
}

}  // namespace

FrameAcquisition::FrameAcquisition(HostPort& host, SettingsSets& settings, MarkovSimulator& simulator)
    : host_(host), settings_(settings), adda_(host, state_.clippingDetected), frame_(settings, adda_) {
  adda_.SetSettingsSource([this] { return &settings_.Current(); });
  RegisterInterfaceBackends(adda_, host_, simulator, state_, [this] { return &settings_.Current(); });
  buffers_.Ensure(kBuffersAtConstruction);
  buffers_.Ensure(static_cast<std::size_t>(settings_.InitialBufferBytes()));
  ReadStimulationListAtStartUp(stimulation_, host_);
}

FrameAcquisition::~FrameAcquisition() {
  Shutdown({});
  adda_.Close();
}

InterfaceStartResult FrameAcquisition::StartInterface(int kind) {
  return StartInterfaceWithTestRead(adda_, kind, settings_.Current());
}

std::string FrameAcquisition::DeviceName() {
  std::string name;
  adda_.GetDeviceName(name);
  return name;
}

void FrameAcquisition::ConnectDataFiles(std::unique_ptr<DataFile>& currentFile, std::unique_ptr<DataFile>& unsavedFile,
                                        std::atomic<std::int64_t>* dataByteCount) {
  if (pulsed_) return;
  pulsed_ = std::make_unique<PulsedSeriesControl>(AcquisitionContext{
      host_, state_, adda_, buffers_, frame_, seriesTemplate_, [this] { return &settings_.Current(); },
      stimulation_.list, currentFile, unsavedFile, dataByteCount});
}

void FrameAcquisition::Shutdown(const std::function<void()>& pump) {
  if (pulsed_) pulsed_->Shutdown(pump);
}

void FrameAcquisition::SeriesFrame::FillSeriesHeader(QrSeries& series) {
  const SettingsRecord& current = settings.Current();
  series.holdingPotentialMv = HoldingPotentialMv();
  series.NumberOfChannels = std::clamp(current.numberOfChannels, 1, 4);
  series.averagingCount = std::max(current.averageCount, 1);
  series.RecordingMode = current.recordingMode;
  series.timeStamp = CurrentUtcTime();
  const double fullScaleVolts = adda.GetADCVoltageRange();
  const double fullScaleCounts = adda.GetADCRange();
  for (int c = 0; c < series.NumberOfChannels; ++c) {
    if (fullScaleCounts > 0.0) {
      series.ScaleFactor[c] = fullScaleVolts / fullScaleCounts / ChannelGain(current.channelDescriptors[c]);
    }
  }
}
