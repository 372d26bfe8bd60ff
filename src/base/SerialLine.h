#pragma once

#include <string>

// How the characters travel on a serial line. Flow control is always off and the modem lines DTR and RTS are
// held low: the devices driven here need neither.
struct SerialLineFormat {
  enum class Parity { kNone, kEven, kOdd };

  int baudRate = 9600;
  int dataBits = 8;
  int stopBits = 1;
  Parity parity = Parity::kNone;
};

// A serial port opened exclusively for reading and writing, as the platform offers it (the application's is
// built on Qt's serial port, tests may stand a fake in). The port is named as the platform names it, on Linux its
// device file ("/dev/ttyUSB0"). Nothing the far end sends is kept: the devices on this line are only written to.
class SerialLine {
 public:
  enum class OpenResult {
    kOpened,
    kNoSuchPort,  // the name names no port
    kRefused,     // the port exists but cannot be had: in use, no permission, not a serial device
  };
  enum class WriteResult {
    kWritten,
    kTimedOut,  // the far end did not take every byte in time
    kLost,      // the port has gone (device unplugged, far end closed); it must be opened again
  };

  virtual ~SerialLine() = default;

  virtual OpenResult Open(const std::string& portName) = 0;
  virtual bool Configure(const SerialLineFormat& format) = 0;
  // Writes every byte of text, waiting at most timeoutMs for the far end to take them.
  virtual WriteResult Write(const std::string& text, int timeoutMs) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The platform's words for the last failure ("No such file or directory"), for the user's message.
  virtual std::string ErrorText() const = 0;
};
