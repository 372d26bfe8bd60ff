#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "base/ui/QtHost.h"

// The Qt host with its modal boxes replaced by a record, so a test never blocks on one. Everything else
// (profile file, window messages, timers, message lines) is the real Qt host.
class RecordingQtHost : public QtHost {
 public:
  explicit RecordingQtHost(const QString& profilePath) : QtHost(profilePath) {}

  void Alert(const std::string& text) override { boxes.emplace_back("Alert", text); }
  void Sorry(const std::string& text) override { boxes.emplace_back("Sorry", text); }
  void Attention(const std::string& text) override { boxes.emplace_back("Attention", text); }
  void MessageBox(const std::string& caption, const std::string& text) override { boxes.emplace_back(caption, text); }
  bool Confirm(const std::string& text) override { return AskYesNo("Please confirm", text); }
  bool AskYesNo(const std::string& caption, const std::string& text) override {
    boxes.emplace_back(caption, text);
    return false;
  }
  int AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>&, int) override {
    boxes.emplace_back(caption, text);
    return -1;
  }
  void NumberBox(double, const std::string& caption) override { boxes.emplace_back(caption, ""); }

  std::vector<std::string> Alerts() const {
    std::vector<std::string> texts;
    for (const auto& [caption, text] : boxes)
      if (caption == "Alert") texts.push_back(text);
    return texts;
  }

  std::vector<std::pair<std::string, std::string>> boxes;
};

// Cancels every modal dialog that opens while it lives (the start-up's interface dialog), counting them.
class ModalDialogCanceller : public QObject {
 public:
  ModalDialogCanceller() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        titles.push_back(dialog->windowTitle());
        dialog->reject();
      }
    });
    timer_.start(10);
  }
  QStringList titles;

 private:
  QTimer timer_;
};
