/*
 * Shows a table of probabilities as one row per state, a number field with a fit box, and builds
 * an edited table on request. The constructor keeps a copy of the table it is given. OK runs
 * accept(), which closes the dialog only if the fields pass the range check; the caller then
 * fetches the result with Table().
 */
#include "model/ui/DiagInitProb.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "base/ui/QuarbelText.h"
#include "model/ui/DiagFields.h"

DiagInitProb::DiagInitProb(const InitialProbabilityTable& table, HostPort& host, QWidget* parent)
    : QDialog(parent), table_(table), host_(host) {
  setObjectName("DiagInitProb");
  setWindowTitle("Initial probabilities");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int k = 0; k < InitialProbabilityTable::kShown; ++k) {
    const auto row = AddValueRow(grid, k, QString("state %1").arg(k), table.values[static_cast<std::size_t>(k)],
                                 table.fitFlags[static_cast<std::size_t>(k)] != 0, this);
    fields_[static_cast<std::size_t>(k)] = row.field;
    fits_[static_cast<std::size_t>(k)] = row.fit;
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

InitialProbabilityTable DiagInitProb::Table() const {
  // Starting from the stored copy hands back unchanged whatever part of the table has no row here.
  InitialProbabilityTable table = table_;
  for (int k = 0; k < InitialProbabilityTable::kShown; ++k) {
    table.values[static_cast<std::size_t>(k)] = fields_[static_cast<std::size_t>(k)]->Value();
    table.fitFlags[static_cast<std::size_t>(k)] = fits_[static_cast<std::size_t>(k)]->isChecked() ? 1 : 0;
  }
  return table;
}

void DiagInitProb::accept() {
  // The first field that fails ends the check; without the base call the dialog stays open with
  // its entries intact.
  for (QuarbelText* field : fields_)
    if (!CheckRange(host_, field, 0.0, 1.0)) return;
  QDialog::accept();
}
