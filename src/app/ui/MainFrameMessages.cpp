/*
 * Installs a handler on the host port that captures this object, and replaces it with an empty one
 * on destruction, so that no message reaches a dead object.
 */
#include "app/ui/MainFrameMessages.h"

#include "base/HostPort.h"
#include "base/WindowMessageTable.h"

MainFrameMessages::MainFrameMessages(HostPort& host, WindowMessageTable& table) : host_(host), table_(table) {
  host_.SetMessageHandler([this](int id, std::intptr_t argument) { Handle(id, argument); });
}

MainFrameMessages::~MainFrameMessages() { host_.SetMessageHandler({}); }

void MainFrameMessages::Handle(int id, std::intptr_t argument) { table_.Dispatch(id, argument); }
