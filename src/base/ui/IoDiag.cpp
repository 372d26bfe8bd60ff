/*
 * Builds a small modal dialog around one edit box and reads the box back in the form asked for.
 * Each Ask function puts the current value into the box, runs the dialog and converts the text
 * only after OK; any other way of closing it gives an empty optional. The dialog lives on the
 * stack of that call and takes its child widgets with it.
 */
#include "base/ui/IoDiag.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/NumberFormat.h"

IoDiag::IoDiag(Kind kind, const QString& prompt, const QString& shown, QWidget* parent) : QDialog(parent), kind_(kind) {
  setObjectName("IoDiag");
  setWindowTitle("Quarbel");
  auto* layout = new QVBoxLayout(this);
  prompt_ = new QLineEdit(prompt, this);
  prompt_->setObjectName("prompt");
  // Read-only, without focus or frame, the line edit looks like a label.
  prompt_->setReadOnly(true);
  prompt_->setFocusPolicy(Qt::NoFocus);
  prompt_->setFrame(false);
  edit_ = new QLineEdit(shown, this);
  edit_->setObjectName("value");
  edit_->setMinimumWidth(260);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Fixed captions replace those that the platform or a translation would supply.
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(prompt_);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
  // With the old value selected, the first key typed replaces it.
  edit_->selectAll();
  edit_->setFocus();
}

QString IoDiag::Shown(int value) { return QString::number(value); }

// OK without typing reads this text back, so the value returns rounded: 1/3 comes back as
// 0.3333333333.
QString IoDiag::Shown(double value) { return QString::fromStdString(FormatGeneral(value, 10)); }

// No validator sits on the box, so any text can arrive here and the conversion decides which
// number it gives.
int IoDiag::IntegerValue() const { return ReadLeadingInteger(edit_->text().toStdString()); }

double IoDiag::RealValue() const { return ParseDecimal(edit_->text().toStdString()); }

std::string IoDiag::TextValue() const { return edit_->text().toStdString(); }

std::optional<int> IoDiag::AskInteger(QWidget* parent, const std::string& prompt, int value) {
  IoDiag dialog(Kind::Integer, QString::fromStdString(prompt), Shown(value), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.IntegerValue();
}

std::optional<double> IoDiag::AskReal(QWidget* parent, const std::string& prompt, double value) {
  IoDiag dialog(Kind::Real, QString::fromStdString(prompt), Shown(value), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.RealValue();
}

std::optional<std::string> IoDiag::AskText(QWidget* parent, const std::string& prompt, const std::string& value) {
  IoDiag dialog(Kind::Text, QString::fromStdString(prompt), QString::fromStdString(value), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // A box emptied before OK gives an empty string, which is distinct from the empty optional of
  // Cancel.
  return dialog.TextValue();
}
