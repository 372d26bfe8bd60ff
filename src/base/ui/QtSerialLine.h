#pragma once

#include <QSerialPort>
#include <string>

#include "base/SerialLine.h"

// A serial line on Qt's serial port. Writes wait for the port's output to drain (the calls block for at most
// their time-out, as a serial write does); what the far end sends is thrown away before every write, so that a
// chattering device cannot fill memory. A port that goes away (unplugged) is closed at once, while idle too.
class QtSerialLine : public SerialLine {
 public:
  QtSerialLine();
  ~QtSerialLine() override { Close(); }

  OpenResult Open(const std::string& portName) override;
  bool Configure(const SerialLineFormat& format) override;
  WriteResult Write(const std::string& text, int timeoutMs) override;
  void Close() override;
  bool IsOpen() const override { return port_.isOpen(); }
  std::string ErrorText() const override { return errorText_; }

 private:
  void KeepError();

  QSerialPort port_;
  std::string errorText_;
  bool lost_ = false;
  int generation_ = 0;  // counts the openings
};
