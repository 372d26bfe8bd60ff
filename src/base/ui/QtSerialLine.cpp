#include "base/ui/QtSerialLine.h"

#include <QDeadlineTimer>

namespace {

QSerialPort::Parity ParityOf(SerialLineFormat::Parity parity) {
  switch (parity) {
    case SerialLineFormat::Parity::kEven:
      return QSerialPort::EvenParity;
    case SerialLineFormat::Parity::kOdd:
      return QSerialPort::OddParity;
    case SerialLineFormat::Parity::kNone:
      break;
  }
  return QSerialPort::NoParity;
}

}  // namespace

QtSerialLine::QtSerialLine() {
  QObject::connect(&port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    KeepError();
    lost_ = true;
    // Closed once the port's own handling is over, unless it was opened again meanwhile.
    const int generation = generation_;
    QMetaObject::invokeMethod(
        &port_,
        [this, generation] {
          if (generation == generation_) Close();
        },
        Qt::QueuedConnection);
  });
}

SerialLine::OpenResult QtSerialLine::Open(const std::string& portName) {
  Close();
  errorText_.clear();
  lost_ = false;
  ++generation_;
  port_.setPortName(QString::fromStdString(portName));
  // Qt locks the port against every other program that honours the lock files, so it is not shared.
  if (port_.open(QIODevice::ReadWrite)) return OpenResult::kOpened;
  KeepError();
  return port_.error() == QSerialPort::DeviceNotFoundError ? OpenResult::kNoSuchPort : OpenResult::kRefused;
}

bool QtSerialLine::Configure(const SerialLineFormat& format) {
  const bool configured = port_.setBaudRate(format.baudRate) &&
                          port_.setDataBits(static_cast<QSerialPort::DataBits>(format.dataBits)) &&
                          port_.setStopBits(format.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                          port_.setParity(ParityOf(format.parity)) && port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!configured) {
    KeepError();
    return false;
  }
  // A line without modem lines (a pseudo-terminal, some adapters) has nothing to hold low.
  port_.setDataTerminalReady(false);
  port_.setRequestToSend(false);
  port_.clearError();
  return true;
}

SerialLine::WriteResult QtSerialLine::Write(const std::string& text, int timeoutMs) {
  if (lost_ || !port_.isOpen()) {
    if (errorText_.empty()) errorText_ = "the port is not open";
    Close();
    return WriteResult::kLost;
  }
  port_.clear(QSerialPort::Input);
  port_.readAll();
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  if (port_.write(bytes) != bytes.size()) {
    KeepError();
    return WriteResult::kLost;
  }
  const QDeadlineTimer deadline(timeoutMs);
  while (!lost_ && port_.bytesToWrite() > 0) {
    if (deadline.hasExpired() || !port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) break;
  }
  if (lost_) {
    Close();
    return WriteResult::kLost;
  }
  if (port_.bytesToWrite() == 0 && port_.error() == QSerialPort::NoError) return WriteResult::kWritten;
  if (port_.error() == QSerialPort::NoError || port_.error() == QSerialPort::TimeoutError) {
    // What could not be sent is dropped, so that it does not go out late with the next command.
    errorText_ = "time-out";
    port_.clear(QSerialPort::Output);
    port_.clearError();
    return WriteResult::kTimedOut;
  }
  KeepError();
  return WriteResult::kLost;
}

void QtSerialLine::Close() {
  if (port_.isOpen()) port_.close();
}

void QtSerialLine::KeepError() { errorText_ = port_.errorString().toStdString(); }
