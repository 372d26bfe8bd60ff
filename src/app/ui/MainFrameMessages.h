#pragma once

#include <cstdint>

class HostPort;
class WindowMessageTable;

// Routes the numbered window messages that reach the host port to the core's message table while the
// main frame exists. Parts register their handlers in the table; this only owns the routing.
class MainFrameMessages {
 public:
  MainFrameMessages(HostPort& host, WindowMessageTable& table);
  ~MainFrameMessages();
  MainFrameMessages(const MainFrameMessages&) = delete;
  MainFrameMessages& operator=(const MainFrameMessages&) = delete;

  void Handle(int id, std::intptr_t argument);

 private:
  HostPort& host_;
  WindowMessageTable& table_;
};
