#include "model/ui/ADiag.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/HostPort.h"
#include "base/ui/QuarbelText.h"
#include "model/ui/DiagFields.h"

namespace {
constexpr int kRowsPerColumn = 12;
}  // namespace

ADiag::ADiag(const ParameterTable& table, HostPort& host, QWidget* parent)
    : QDialog(parent), table_(table), host_(host) {
  setObjectName("ADiag");
  setWindowTitle("Dialog");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int k = 0; k < Model::kTextParameterCount; ++k) {
    const int row = k % kRowsPerColumn;
    const int column = (k / kRowsPerColumn) * 3;
    const QString name = QString("A[%1]").arg(k);
    auto* field = MakeRealBox(0.0, this);
    field->setObjectName(name);
    auto* fit = new QCheckBox("Fit?", this);
    fit->setObjectName(name + " Fit?");
    grid->addWidget(new QLabel(name, this), row, column);
    grid->addWidget(field, row, column + 1);
    grid->addWidget(fit, row, column + 2);
    fields_[static_cast<std::size_t>(k)] = field;
    fits_[static_cast<std::size_t>(k)] = fit;
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* copy = buttons->addButton("Copy to clipboard", QDialogButtonBox::ActionRole);
  QPushButton* paste = buttons->addButton("Paste from clipboard", QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(copy, &QPushButton::clicked, this, &ADiag::CopyToClipboard);
  connect(paste, &QPushButton::clicked, this, &ADiag::PasteFromClipboard);
  ShowValues();
  for (int k = 0; k < Model::kTextParameterCount; ++k)
    fits_[static_cast<std::size_t>(k)]->setChecked(table_.fitFlags[static_cast<std::size_t>(k)] != 0);
}

void ADiag::ShowValues() {
  for (int k = 0; k < Model::kTextParameterCount; ++k)
    fields_[static_cast<std::size_t>(k)]->SetValue(table_.values[static_cast<std::size_t>(k)]);
}

ParameterTable ADiag::Table() const {
  ParameterTable table = table_;
  for (int k = 0; k < Model::kTextParameterCount; ++k) {
    table.values[static_cast<std::size_t>(k)] = fields_[static_cast<std::size_t>(k)]->Value();
    table.fitFlags[static_cast<std::size_t>(k)] = fits_[static_cast<std::size_t>(k)]->isChecked() ? 1 : 0;
  }
  return table;
}

// The values the dialog holds, as opened or as last pasted; typing in a field does not change them.
void ADiag::CopyToClipboard() { QApplication::clipboard()->setText(QString::fromStdString(table_.ClipboardText())); }

void ADiag::PasteFromClipboard() {
  if (!table_.Paste(QApplication::clipboard()->text().toStdString())) {
    host_.Alert("NData = 0");
    return;
  }
  ShowValues();
}
