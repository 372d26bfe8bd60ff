#pragma once

#include <QDialog>
#include <array>

#include "model/editor/ParameterTable.h"

class HostPort;
class QCheckBox;
class QuarbelText;

// "Initial probabilities": the stored values of states 0 ... 23 with their "Fit?" boxes, each in 0 ... 1; the
// dialog does not close while a shown value lies outside.
class DiagInitProb : public QDialog {
  Q_OBJECT

 public:
  DiagInitProb(const InitialProbabilityTable& table, HostPort& host, QWidget* parent = nullptr);

  InitialProbabilityTable Table() const;
  QuarbelText* Field(int k) const { return fields_[static_cast<std::size_t>(k)]; }
  QCheckBox* FitBox(int k) const { return fits_[static_cast<std::size_t>(k)]; }

  void accept() override;

 private:
  InitialProbabilityTable table_;
  HostPort& host_;
  std::array<QuarbelText*, InitialProbabilityTable::kShown> fields_{};
  std::array<QCheckBox*, InitialProbabilityTable::kShown> fits_{};
};
