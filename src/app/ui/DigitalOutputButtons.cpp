/*
 * Creates all buttons once and afterwards only shows, hides and marks them. A press leaves through
 * this widget's own lineClicked signal; the marks are set by Refresh from the line states, so the
 * owner calls it after a change.
 */
#include "app/ui/DigitalOutputButtons.h"

#include <QLabel>

#include "app/ui/DigIOButton.h"

DigitalOutputButtons::DigitalOutputButtons(DigitalLines& lines, QWidget* parent) : QWidget(parent), lines_(lines) {
  setObjectName("Digital output");
  caption_ = new QLabel("Digital output", this);
  caption_->setGeometry(0, 0, DigitalLines::kCaptionWidth, DigitalLines::kCaptionHeight);
  for (int line = 0; line < DigitalLines::kButtons; ++line) {
    auto* button = new DigIOButton(line, this);
    const DigitalLines::Place place = DigitalLines::ButtonPlace(line);
    button->setGeometry(place.x, place.y, DigitalLines::kButtonWidth, DigitalLines::kButtonHeight);
    connect(button, &DigIOButton::lineClicked, this, &DigitalOutputButtons::lineClicked);
    buttons_[line] = button;
  }
  // A row of n buttons spans n - 1 pitches plus one full button width.
  setMinimumWidth((DigitalLines::kButtonsPerRow - 1) * DigitalLines::kButtonPitch + DigitalLines::kButtonWidth);
  Refresh();
}

void DigitalOutputButtons::Refresh() {
  const int shown = lines_.ShownButtons();
  // The last shown button decides the height; with none shown, the caption's height remains.
  const int lastRowY = shown > 0 ? DigitalLines::ButtonPlace(shown - 1).y : 0;
  setFixedHeight(shown > 0 ? lastRowY + DigitalLines::kButtonHeight : DigitalLines::kCaptionHeight);
  setVisible(lines_.Shown());
  for (int line = 0; line < DigitalLines::kButtons; ++line) {
    buttons_[line]->setVisible(line < shown);
    buttons_[line]->setChecked(lines_.IsHigh(line));
  }
}
