/*
 * Labels the check box with its channel number; clicking never moves keyboard focus here.
 */
#include "app/ui/view/ActiveChannelButton.h"

ActiveChannelButton::ActiveChannelButton(int channel, QWidget* parent)
    : QCheckBox(QString::number(channel), parent), channel_(channel) {
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QString("ActiveChannel%1").arg(channel));
}
