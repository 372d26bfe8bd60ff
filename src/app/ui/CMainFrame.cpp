/*
 * Builds the main window around the core and carries it from start-up to shutdown. The constructor
 * creates the panes, document and views in a fixed order; ShowAtStart then places the window and
 * defers pane sizing and the first drawing to the event loop. Menu commands, keys and dropped
 * files are passed on to the core or to the part that handles them. Closing runs the shutdown
 * sequence, which may refuse, and which is given callbacks for waiting and for storing the
 * placement.
 */
#include "app/ui/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/shell/FirstDrawing.h"
#include "app/shell/QuarbelCore.h"
#include "app/shell/ShutdownSequence.h"
#include "app/shell/WindowPlacement.h"
#include "app/ui/CommandView.h"
#include "app/ui/DataTreePane.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainFrameMessages.h"
#include "app/ui/MainFramePanes.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/dialogs/InterfaceDiag.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/ui/QtHost.h"
#include "data/ui/CQuarbelDoc.h"

namespace {

// Gives an empty list for missing data or data without URLs, and skips URLs that are not local
// files, so callers need only test for empty.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace

// The order of construction matters: the command handlers need commands_, the message view needs
// panes_, and the document must exist before the menu, tree and main view are attached to it.
CMainFrame::CMainFrame(QuarbelCore& core, QtHost& host, QWidget* parent)
    : QMainWindow(parent), core_(core), host_(host) {
  setObjectName("CMainFrame");
  setWindowTitle("Quarbel");
  // The settings files come first: the working buffers and the view are sized from the current set.
  core_.Settings().ReadSetsAtStartup();
  mainView_ = std::make_unique<MainViewPane>(core_, host_);
  core_.ConstructFrameState();
  commands_ = new MainFrameCommands(*this);
  panes_ = std::make_unique<MainFramePanes>(core_.Messages(), this);
  setCentralWidget(panes_->Columns());
  statusLine_ = new QLabel(this);
  statusLine_->setObjectName("StatusLine");
  statusBar()->addWidget(statusLine_, 1);
  messages_ = std::make_unique<MainFrameMessages>(host_, core_.WindowMessages());
  // Has to be set before the window is shown, because CommandView runs the action only in its
  // first show event.
  MessageView().SetFirstDrawingAction([this] { core_.WriteInterfaceLine(); });
  host_.SetMainWindow(this);
  ConnectCommands();
  document_ = std::make_unique<CQuarbelDoc>(host_, core_.Settings());
  documentCommands_ = std::make_unique<DocumentCommands>(*this, core_, *document_);
  dataTree_ = std::make_unique<DataTreePane>(*this, core_, *document_);
  // The main view was created before the document existed, so it is given the document here in a
  // second step.
  mainView_->Attach(*this, *document_);
  dataTree_->AttachMainView(*mainView_);
  setAcceptDrops(true);
}

CMainFrame::~CMainFrame() {
  host_.SetMainWindow(nullptr);
  // Members are destroyed in reverse order of declaration, which would leave messages_ alive until
  // after the views and the document. Resetting it here makes it go first.
  messages_.reset();
}

CommandView& CMainFrame::MessageView() const { return *panes_->Messages(); }

void CMainFrame::ConnectCommands() {
  commands_->ConnectCommand("File", "E&xit", [this] { close(); });
  commands_->ConnectCommand("Edit", "Define Interface", [this] { OpenInterfaceDialog(); });
  commands_->ConnectCommand("Edit", "Clear message &window", [this] { ClearMessages(); });
  commands_->ConnectCommand("Online Analysis", "Show/Hide", [this] { ToggleOnlinePlot(); });
  commands_->ConnectCommand("Help", "&About Quarbel...", [this] { ShowAbout(); });
  AddKey(QKeySequence(Qt::Key_F6), [this] { panes_->FocusNextPane(1); });
  AddKey(QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { panes_->FocusNextPane(-1); });
}

// The primary screen is put at the front of the list; without one, Qt's own order stays.
std::vector<PlacementRect> CMainFrame::AvailableScreens() {
  std::vector<PlacementRect> screens;
  QList<QScreen*> all = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary != nullptr) {
    all.removeAll(primary);
    all.prepend(primary);
  }
  for (QScreen* screen : all) {
    const QRect r = screen->availableGeometry();
    // Right and bottom are exclusive. QRect::right() would be one less: for left 0 and width 1920
    // it gives 1919, while this gives 1920.
    screens.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  }
  return screens;
}

void CMainFrame::ShowAtStart() {
  auto placement = WindowPlacement::ReadFromProfile(host_);
  if (placement) {
    placement->MoveOntoScreens(AvailableScreens());
    const PlacementRect& r = placement->normal;
    // The normal geometry is set even when the window is then maximised, so that there is a size
    // to restore to. A placement stored as minimised is shown as a normal window.
    setGeometry(r.left, r.top, r.Width(), r.Height());
    if (placement->showCommand == WindowPlacement::kShowMaximized)
      showMaximized();
    else
      show();
  } else {
    // Without a window manager the maximise request is not honoured; the window then still fills the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
  }
  // The zero timer fires once the event loop runs, after the show request above, so the start
  // sizes are worked out from the central widget as laid out. With this as context, nothing runs
  // if the frame is destroyed first.
  QTimer::singleShot(0, this, [this] {
    if (const auto sizes = PaneSizes::ReadFromProfile(host_))
      panes_->ApplySizes(*sizes);
    else
      panes_->ApplyStartSizes(centralWidget()->size());
    RunFirstDrawing();
  });
}

void CMainFrame::RunFirstDrawing() {
  if (firstDrawingDone_) return;
  // Set before the steps run, since they can open a modal dialog whose event loop could lead back
  // here.
  firstDrawingDone_ = true;
  FirstDrawing::Steps steps;
  steps.openInterfaceDialog = [this] { OpenInterfaceDialog(); };
  steps.startViewTimers = [this] { mainView_->FirstDrawing(); };
  // Copied at this moment, so SetDataFileQuestion has to be called before the first drawing to
  // have an effect.
  steps.askForDataFile = askForDataFile_;
  core_.RunFirstDrawing(steps);
  // A cancelled data-file question has switched storing off.
  if (CQuarbelView* view = mainView_->View()) view->RefreshControls();
  UpdateMenus();
}

QAction* CMainFrame::Action(const QString& menu, const QString& text) const { return commands_->Action(menu, text); }

QMenu* CMainFrame::Menu(const QString& title) const { return commands_->Menu(title); }

void CMainFrame::ConnectCommand(const QString& menu, const QString& text, std::function<void()> handler) {
  commands_->ConnectCommand(menu, text, std::move(handler));
}

void CMainFrame::ConnectExecuteEntries(std::function<void(int slot)> run) {
  commands_->ConnectExecuteEntries(std::move(run));
}

void CMainFrame::AddKey(const QKeySequence& key, std::function<void()> handler) {
  auto* action = new QAction(this);
  action->setShortcut(key);
  connect(action, &QAction::triggered, this, std::move(handler));
  // A shortcut works only when its action belongs to a widget; this action is in no menu, so it is
  // added to the window itself.
  addAction(action);
}

void CMainFrame::ReplacePane(Pane pane, QWidget* widget) { panes_->ReplacePane(pane, widget); }

QWidget* CMainFrame::PaneWidget(Pane pane) const { return panes_->PaneWidget(pane); }

// Both lists are read from the core at each call, so this has to be called again after the recent
// files or the command strings change.
void CMainFrame::UpdateMenus() {
  commands_->UpdateRecentFiles(core_.RecentFiles().Files(),
                               [this](const std::string& path) { core_.RequestOpenDataFile(path); });
  const auto& strings = core_.Settings().Current().commandStrings;
  commands_->UpdateExecuteEntries(std::vector<std::string>(strings.begin(), strings.end()));
}

void CMainFrame::OpenInterfaceDialog() {
  InterfaceDiag dialog(host_, core_.Interface(), this);
  CQuarbelView* view = mainView_->View();
  // The dialog is modal but timers go on firing in its event loop, so it is run through the view's
  // WithoutRefreshTimer. Without a view it runs directly.
  if (view != nullptr)
    view->WithoutRefreshTimer([&dialog] { dialog.exec(); });
  else
    dialog.exec();
}

void CMainFrame::SetStatusText(const QString& text) {
  if (statusLine_->text() != text) statusLine_->setText(text);
}

QString CMainFrame::StatusText() const { return statusLine_->text(); }

void CMainFrame::ToggleOnlinePlot() { MessageView().ToggleMode(); }

void CMainFrame::ClearMessages() { core_.Messages().Clear(); }

void CMainFrame::ShowAbout() {
  QMessageBox::about(
      this, "About Quarbel",
      QString("Quarbel %1\n\nPatch-clamp acquisition and analysis.").arg(QApplication::applicationVersion()));
}

void CMainFrame::WaitWhileHandlingMessages(int milliseconds) {
  // Workers that are finishing may still send window messages; they are handled meanwhile.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < milliseconds) {
    // User input is left in the queue, so no click or key is handled in mid-shutdown. The short
    // sleep keeps the loop from taking a whole processor, and the wait can overrun by about one
    // round.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CMainFrame::WritePlacement() {
  WindowPlacement placement;
  // Maximised is tested first because Qt can report both states at once: a maximised window that
  // was then minimised is stored as maximised.
  placement.showCommand = isMaximized()   ? WindowPlacement::kShowMaximized
                          : isMinimized() ? WindowPlacement::kShowMinimized
                                          : WindowPlacement::kShowNormal;
  // For a maximised or minimised window the restored size is stored, not the current one; if Qt
  // has no valid one, the current geometry is used.
  QRect r = placement.showCommand == WindowPlacement::kShowNormal ? geometry() : normalGeometry();
  if (!r.isValid() || r.isEmpty()) r = geometry();
  placement.normal = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  placement.WriteToProfile(host_);
  panes_->CurrentSizes().WriteToProfile(host_);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The shutdown handles events while it waits, so a second close can arrive before the first is
  // finished. It is ignored, and the first decides.
  if (closing_) {
    event->ignore();
    return;
  }
  closing_ = true;
  const bool closed = ShutdownSequence::Run(core_.ShutdownSteps(
      [this](int milliseconds) { WaitWhileHandlingMessages(milliseconds); }, [this] { WritePlacement(); }));
  // Lowered again because a refused shutdown leaves the window open, and a later close must be
  // able to try again.
  closing_ = false;
  if (closed)
    event->accept();
  else
    event->ignore();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Accepted only with at least one local file; otherwise Qt sends no drop for this drag.
  if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const auto files = LocalFiles(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  for (const auto& path : files) core_.RequestOpenDataFile(path);
}
