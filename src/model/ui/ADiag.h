#pragma once

#include <QDialog>
#include <array>

#include "model/Model.h"
#include "model/editor/ParameterTable.h"

class HostPort;
class QCheckBox;
class QuarbelText;

// "Dialog": the parameters A[0] ... A[35] with their "Fit?" boxes, copied to and pasted from the clipboard
// as text. Works on a copy of all 500; OK hands the copy back.
class ADiag : public QDialog {
  Q_OBJECT

 public:
  ADiag(const ParameterTable& table, HostPort& host, QWidget* parent = nullptr);

  // The copy with what the fields show.
  ParameterTable Table() const;
  QuarbelText* Field(int k) const { return fields_[static_cast<std::size_t>(k)]; }
  QCheckBox* FitBox(int k) const { return fits_[static_cast<std::size_t>(k)]; }

  void CopyToClipboard();
  void PasteFromClipboard();

 private:
  void ShowValues();

  ParameterTable table_;
  HostPort& host_;
  std::array<QuarbelText*, Model::kTextParameterCount> fields_{};
  std::array<QCheckBox*, Model::kTextParameterCount> fits_{};
};
