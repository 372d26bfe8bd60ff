/*
 * Lets the user pick one interface kind and applies it through InterfaceSelection, which
 * translates between the stored choice and the controls. The constructor reads the selection to
 * set the controls; accept() reads it afresh, replaces what the dialog shows and applies it.
 * "Cancel" leaves the choice untouched.
 */
#include "app/ui/dialogs/InterfaceDiag.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell/InterfaceChoice.h"
#include "app/shell/InterfaceSelection.h"

InterfaceDiag::InterfaceDiag(HostPort& host, InterfaceChoice& choice, QWidget* parent)
    : QDialog(parent), host_(host), choice_(choice) {
  setWindowTitle("Select Interface");
  setObjectName("InterfaceDiag");
  auto* group = new QGroupBox("Interface", this);
  auto* grid = new QGridLayout(group);
  struct Row {
    int kind;
    const char* label;
  };
  // The kind is the index into kindButtons_, while the position in this table is only the place on
  // screen. The seven kinds must cover the indexes 0 to 6, because accept() uses each entry
  // without a null test.
  const Row rows[] = {{InterfaceChoice::kTraditionalNidaq, "National Instruments (traditional Nidaq)"},
                      {InterfaceChoice::kNidaqmx, "National Instruments (Nidaqmx)"},
                      {InterfaceChoice::kItc16, "ITC16"},
                      {InterfaceChoice::kItc18, "ITC18"},
                      {InterfaceChoice::kMarkovModel, "Markov Model"},
                      {InterfaceChoice::kOffline, "offline"},
                      {InterfaceChoice::kElements, "Elements"}};
  int row = 0;
  for (const auto& entry : rows) {
    auto* button = new QRadioButton(entry.label, group);
    kindButtons_[entry.kind] = button;
    grid->addWidget(button, row++, 0);
  }
  // The user cannot pick this kind, but its button must exist for the loop in accept().
  kindButtons_[InterfaceChoice::kElements]->setEnabled(false);
  monitorNidaq_ = new QCheckBox("Monitor digital input", group);
  monitorNidaqmx_ = new QCheckBox("Monitor digital input", group);
  // Grid rows 0 and 1 have to match the places of the two National Instruments kinds in the table
  // above.
  grid->addWidget(monitorNidaq_, 0, 1);
  grid->addWidget(monitorNidaqmx_, 1, 1);

  const InterfaceSelection selection = InterfaceSelection::FromChoice(choice_);
  kindButtons_[selection.kind]->setChecked(true);
  monitorNidaq_->setChecked(selection.monitorNidaq);
  monitorNidaqmx_->setChecked(selection.monitorNidaqmx);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &InterfaceDiag::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &InterfaceDiag::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

void InterfaceDiag::accept() {
  // Starting from the present choice keeps whatever else the selection holds; only the kind and
  // the two monitor switches are replaced.
  InterfaceSelection selection = InterfaceSelection::FromChoice(choice_);
  std::array<bool, 7> checked{};
  for (int kind = 0; kind < 7; ++kind) checked[kind] = kindButtons_[kind]->isChecked();
  selection.kind = selection.KindFromChecked(checked);
  selection.monitorNidaq = monitorNidaq_->isChecked();
  selection.monitorNidaqmx = monitorNidaqmx_->isChecked();
  selection.Apply(host_, choice_);
  QDialog::accept();
}
