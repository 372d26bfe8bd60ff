#pragma once

#include <QDialog>
#include <array>

#include "data/document/SeriesGains.h"

class QuarbelText;

// "Fix gain": the gains of channels 0..3 of a series, to be edited.
class FixGainDiag : public QDialog {
  Q_OBJECT

 public:
  FixGainDiag(const SeriesGains::Gains& gains, QWidget* parent = nullptr);
  SeriesGains::Gains Gains() const;
  QuarbelText* GainBox(int channel) const { return boxes_[channel]; }

 private:
  std::array<QuarbelText*, SeriesGains::kChannels> boxes_{};
};
