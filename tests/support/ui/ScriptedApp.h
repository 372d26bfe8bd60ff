#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/CQuarbelApp.h"
#include "ui/ScriptedQtHost.h"

// An application on a scripted host whose single-instance check sees only this test process.
struct ScriptedApp {
  ScriptedQtHost* host = nullptr;
  std::unique_ptr<CQuarbelApp> app;

  static ScriptedApp Start(const QString& profile, const std::string& processName) {
    auto host = std::make_unique<ScriptedQtHost>(profile);
    ScriptedApp started;
    started.host = host.get();
    started.app =
        std::make_unique<CQuarbelApp>(std::move(host), [processName] { return std::vector<std::string>{processName}; });
    return started;
  }
};
