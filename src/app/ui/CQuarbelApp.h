#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ui/QtHost.h"

class CMainFrame;
class ModelFrame;
class QuarbelCore;

// The application object: the host port, the core, the clipboard format, and the main frame; runs the
// start-up sequence. Construct it after the QApplication.
class CQuarbelApp : public QObject {
  Q_OBJECT

 public:
  // The name under which the analysis exchange format goes on the clipboard.
  static constexpr const char* kClipboardFormat = "QUARBEL_ANA_EXCHANGE";
  static QString ClipboardMimeType();

  using ProcessNameSource = std::function<std::vector<std::string>()>;

  // Without a host, the Qt host with the profile in the user's configuration folder is used; without a
  // process source, the processes are read from /proc.
  explicit CQuarbelApp(std::unique_ptr<QtHost> host = nullptr, ProcessNameSource processes = {});
  ~CQuarbelApp() override;

  // The start-up sequence; false when the process is to end (another instance runs).
  bool Start(const QStringList& arguments);

  QtHost& Host() const { return *host_; }
  QuarbelCore& Core() const { return *core_; }
  CMainFrame* MainFrame() const { return frame_.get(); }
  // Owned by the main frame; null before the start-up has created it.
  ModelFrame* ModelWindow() const { return modelFrame_; }
  // Where the example models are looked for: installed beside the program, then in the source tree it was
  // built from.
  static std::vector<std::string> ExampleFolders();
  const QString& ClipboardFormatName() const { return clipboardFormat_; }
  // The data file named on the command line, if any: the first argument that is no option, or the one after "--".
  static QString DataFileArgument(const QStringList& arguments);

 private:
  void RegisterClipboardFormat();

  std::unique_ptr<QtHost> host_;
  std::unique_ptr<QuarbelCore> core_;
  std::unique_ptr<CMainFrame> frame_;
  ModelFrame* modelFrame_ = nullptr;
  ProcessNameSource processes_;
  QString clipboardFormat_;
};
