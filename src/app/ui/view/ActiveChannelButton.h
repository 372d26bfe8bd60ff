#pragma once

#include <QCheckBox>

// The check button of one channel in the "Act. Ch." group; checked for the active channel.
class ActiveChannelButton : public QCheckBox {
  Q_OBJECT

 public:
  ActiveChannelButton(int channel, QWidget* parent = nullptr);
  int Channel() const { return channel_; }

 private:
  int channel_;
};
