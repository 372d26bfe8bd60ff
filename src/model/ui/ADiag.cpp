/*
 * Builds the parameter dialog and moves values between its fields, the held table and the
 * clipboard. The table starts as the caller's copy and changes only through a paste, which then
 * refreshes the fields; typing changes the fields alone. Table merges the two, so the caller reads
 * it after the dialog was accepted.
 */
#include "model/ui/ADiag.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/HostPort.h"
#include "base/ui/QuarbelText.h"
#include "model/ui/DiagFields.h"

ADiag::ADiag(const ParameterTable& table, HostPort& host, QWidget* parent)
    : QDialog(parent), table_(table), host_(host) {
  setObjectName("ADiag");
  setWindowTitle("Dialog");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int k = 0; k < Model::kTextParameterCount; ++k) {
    // The boxes get the dialog as parent, and Qt deletes them with it. The two arrays only point
    // to them, in parameter order.
    const auto row = AddValueRow(grid, k, QString("A[%1]").arg(k), table.values[static_cast<std::size_t>(k)],
                                 table.fitFlags[static_cast<std::size_t>(k)] != 0, this);
    fields_[static_cast<std::size_t>(k)] = row.field;
    fits_[static_cast<std::size_t>(k)] = row.fit;
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Buttons with ActionRole trigger neither accepted nor rejected, so the dialog stays open after
  // a copy or a paste.
  QPushButton* copy = buttons->addButton("Copy to clipboard", QDialogButtonBox::ActionRole);
  QPushButton* paste = buttons->addButton("Paste from clipboard", QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(copy, &QPushButton::clicked, this, &ADiag::CopyToClipboard);
  connect(paste, &QPushButton::clicked, this, &ADiag::PasteFromClipboard);
}

// Refreshes every shown field, also those whose line the paste skipped, so a number typed but not
// in the table is replaced by the table's. The fit boxes keep their state, because a paste carries
// no flags.
void ADiag::ShowValues() {
  for (int k = 0; k < Model::kTextParameterCount; ++k)
    fields_[static_cast<std::size_t>(k)]->SetValue(table_.values[static_cast<std::size_t>(k)]);
}

ParameterTable ADiag::Table() const {
  // Starting from the held table keeps the parameters without a field, including those a long
  // paste has set. The held table itself is not updated here.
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
  // A failed paste has changed nothing in the table, so the fields are left alone and keep what
  // was typed.
  if (!table_.Paste(QApplication::clipboard()->text().toStdString())) {
    host_.Alert("NData = 0");
    return;
  }
  ShowValues();
}
