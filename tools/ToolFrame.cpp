/*
 * Captures the readings once, at construction, then passes those same values with the settings to
 * the free functions that fill series headers and sweeps.
 */
#include "ToolFrame.h"

#include "base/TimeStamp.h"
#include "settings/SettingsRecord.h"

// Only a reference to the settings is kept, so they must outlive this frame.
ToolFrame::ToolFrame(const SettingsRecord& settings, double holdingMv, double fullScaleVolts, double fullScaleCount)
    : settings_(settings) {
  readings_.holdingPotentialMv = holdingMv;
  readings_.fullScaleVolts = fullScaleVolts;
  readings_.fullScaleCount = fullScaleCount;
  // Stops at the smaller of the two limits; later gains are not set here.
  for (int channel = 0; channel < QrSeries::kMaxChannels && channel < SettingsRecord::kChannelDescriptors; ++channel) {
    const ChannelDescriptor& descriptor = settings.channelDescriptors[channel];
    readings_.channelGain[channel] =
        descriptor.sourceKind == ChannelDescriptor::kSourceValue ? descriptor.value : descriptor.defaultValue;
  }
}

// The leading :: is needed because the member's name hides the free function; the time is taken
// afresh at each call.
void ToolFrame::FillSeriesHeader(QrSeries& seriesTemplate) {
  ::FillSeriesHeader(seriesTemplate, settings_, readings_, CurrentUtcTime());
}

void ToolFrame::FillSweepReadings(Sweep& sweep) { ::FillSweepReadings(sweep, settings_, readings_); }
