/*
 * Turns each panel action into a small change of the settings record. Every setter passes a lambda
 * to WithSettings, which asks the source for the record at that moment, so no pointer to it is
 * kept between calls. Redrawing is not triggered from here.
 */
#include "analysis/OnlinePanelCommands.h"

#include "analysis/OnlineAnalysisData.h"
#include "settings/SettingsRecord.h"

namespace {

// Does nothing when the source is empty or returns null; calling an empty std::function would
// throw.
template <typename Change>
void WithSettings(const OnlinePanelCommands::SettingsSource& source, Change change) {
  if (SettingsRecord* settings = source ? source() : nullptr) change(*settings);
}

}  // namespace

void OnlinePanelCommands::SetXSegmentOffset(int offset) {
  WithSettings(settings_, [&](SettingsRecord& s) { s.xSegmentOffset = offset; });
}

void OnlinePanelCommands::SetYSegmentOffset(int offset) {
  WithSettings(settings_, [&](SettingsRecord& s) { s.ySegmentOffset = offset; });
}

void OnlinePanelCommands::SetInvertY(bool on) {
  WithSettings(settings_, [&](SettingsRecord& s) { s.invertY = on ? 1 : 0; });
}

void OnlinePanelCommands::SetXValue(int choice) {
  // A choice outside the list is ignored and the previous one stays, whereas XValueOf falls back
  // to the first entry.
  if (choice < 0 || choice >= OnlineAnalysisData::kXValues) return;
  WithSettings(settings_, [&](SettingsRecord& s) { s.onlineXValue = choice; });
}

void OnlinePanelCommands::SetYValue(int choice) {
  if (choice < 0 || choice >= OnlineAnalysisData::kYValues) return;
  WithSettings(settings_, [&](SettingsRecord& s) { s.onlineYValue = choice; });
}

void OnlinePanelCommands::SetMultiplier(double multiplier) {
  WithSettings(settings_, [&](SettingsRecord& s) { s.plotMultiplier = multiplier; });
}

void OnlinePanelCommands::SetOffset(double offset) {
  WithSettings(settings_, [&](SettingsRecord& s) { s.plotOffset = offset; });
}

// Works on the current value, so two calls with factor 2 take a multiplier of 1 to 4.
void OnlinePanelCommands::ScaleMultiplier(double factor) {
  WithSettings(settings_, [&](SettingsRecord& s) { s.plotMultiplier *= factor; });
}

void OnlinePanelCommands::ShiftOffset(double delta) {
  WithSettings(settings_, [&](SettingsRecord& s) { s.plotOffset += delta; });
}

void OnlinePanelCommands::ResetZoom() {
  WithSettings(settings_, [](SettingsRecord& s) {
    s.plotMultiplier = 1.0;
    s.plotOffset = 0.0;
  });
}
