/*
 * Turns a small table of captions and member functions into buttons that all act on the one
 * session_, which lives as long as the dialog.
 */
#include "app/ui/dialogs/ITC18TestDiag.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

ITC18TestDiag::ITC18TestDiag(HostPort& host, QWidget* parent) : QDialog(parent), session_(host) {
  setWindowTitle(Itc18TestSession::kCaption);
  auto* layout = new QVBoxLayout(this);
  const struct {
    const char* text;
    void (Itc18TestSession::*step)();
  } steps[] = {{"Initialize", &Itc18TestSession::Initialize},
               {"Read from ADC", &Itc18TestSession::ReadFromAdc},
               {"Write to DAC", &Itc18TestSession::WriteToDac}};
  for (const auto& step : steps) {
    auto* button = new QPushButton(step.text, this);
    // Keeps Enter from picking a hardware step as the dialog's default button.
    button->setAutoDefault(false);
    layout->addWidget(button);
    // The member pointer is copied into the lambda because the table is gone once the constructor
    // returns.
    connect(button, &QPushButton::clicked, this, [this, call = step.step] { (session_.*call)(); });
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
