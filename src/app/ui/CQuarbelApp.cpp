#include "app/ui/CQuarbelApp.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <new>

#include "app/shell/InstanceCheck.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "base/ui/QtHost.h"
#include "model/ui/ModelFrame.h"

QString CQuarbelApp::ClipboardMimeType() { return QString("application/x-%1").arg(kClipboardFormat); }

CQuarbelApp::CQuarbelApp(std::unique_ptr<QtHost> host, ProcessNameSource processes)
    : host_(host ? std::move(host) : std::make_unique<QtHost>()), processes_(std::move(processes)) {
  core_ = std::make_unique<QuarbelCore>(*host_);
  host_->AttachLineStore(&core_->Messages());
  RegisterClipboardFormat();
}

CQuarbelApp::~CQuarbelApp() {
  host_->StopDelivery();
  frame_.reset();
  host_->AttachLineStore(nullptr);
}

void CQuarbelApp::RegisterClipboardFormat() {
  // The toolkit needs no registration of its own; what can fail is reaching the clipboard.
  if (QGuiApplication::clipboard() == nullptr) {
    host_->Alert("could not open clipboard");
    return;
  }
  clipboardFormat_ = ClipboardMimeType();
}

QString CQuarbelApp::DataFileArgument(const QStringList& arguments) {
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (optionsEnded || !arguments[i].startsWith('-')) return arguments[i];
    optionsEnded = arguments[i] == "--";
  }
  return {};
}

bool CQuarbelApp::Start(const QStringList& arguments) {
  core_->RecentFiles().Load(*host_);
  const auto names = processes_ ? processes_() : InstanceCheck::RunningExecutableNames();
  if (!InstanceCheck::StartAllowed(*host_, names)) return false;

  frame_ = std::make_unique<CMainFrame>(*core_, *host_);
  // The file given on the command line is opened before the window is shown: its boxes come before the first
  // drawing's questions (a file opened read only makes the data-file question unnecessary), never under them.
  const QString dataFile = DataFileArgument(arguments);
  if (!dataFile.isEmpty()) core_->RequestOpenDataFile(dataFile.toStdString());
  frame_->ShowAtStart();
  host_->SeedRandom(static_cast<unsigned>(QDateTime::currentSecsSinceEpoch()));
  // The model window lives, hidden until asked for, as long as the main window that owns it.
  modelFrame_ = new (std::nothrow) ModelFrame(core_->Editor(), frame_.get());
  if (modelFrame_ == nullptr) {
    host_->Alert("could not load model frame");
    return false;
  }
  modelFrame_->AttachTo(*frame_, [this] { return core_->Interface().kind; });
  core_->LoadModelAtStartup(ExampleFolders());
  frame_->UpdateMenus();
  return true;
}

std::vector<std::string> CQuarbelApp::ExampleFolders() {
  const QDir programFolder(QCoreApplication::applicationDirPath());
  return {QDir::cleanPath(programFolder.filePath(QUARBEL_INSTALLED_EXAMPLES)).toStdString(), QUARBEL_SOURCE_EXAMPLES};
}
