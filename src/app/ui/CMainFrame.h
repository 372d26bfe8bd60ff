#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ui/FrameInterface.h"

class CQuarbelDoc;
class CommandView;
class DataTreePane;
class DocumentCommands;
class MainFrameCommands;
class MainFrameMessages;
class MainFramePanes;
class MainViewPane;
class QLabel;
class QtHost;
class QuarbelCore;
struct PlacementRect;

// The main window: toolbar, menus, the four panes, the start-up questions at the first drawing, files
// dropped on it, its placement across restarts, and the shutdown when it closes.
class CMainFrame : public QMainWindow, public FrameInterface {
  Q_OBJECT

 public:
  // Runs the main frame's start-up work on the core, then builds toolbar, menus and panes.
  CMainFrame(QuarbelCore& core, QtHost& host, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Shows the window with the stored placement (moved onto a screen if needed), else maximised, and
  // schedules the main view's first drawing.
  void ShowAtStart();
  // FrameInterface
  QWidget& Window() override { return *this; }
  QAction* Action(const QString& menu, const QString& text) const override;
  QMenu* Menu(const QString& title) const override;
  void ConnectCommand(const QString& menu, const QString& text, std::function<void()> handler) override;
  void ConnectExecuteEntries(std::function<void(int slot)> run) override;
  void AddKey(const QKeySequence& key, std::function<void()> handler) override;
  void UpdateMenus() override;
  void ReplacePane(Pane pane, QWidget* widget) override;
  QWidget* PaneWidget(Pane pane) const override;
  void SetDataFileQuestion(std::function<bool()> ask) override { askForDataFile_ = std::move(ask); }
  void SetStatusText(const QString& text) override;
  QString StatusText() const;

  MainFrameCommands& Commands() const { return *commands_; }
  MainFramePanes& Panes() const { return *panes_; }
  CommandView& MessageView() const;
  CQuarbelDoc& Document() const { return *document_; }
  DocumentCommands& DocumentMenu() const { return *documentCommands_; }
  MainViewPane& MainView() const { return *mainView_; }
  DataTreePane& DataTree() const { return *dataTree_; }

  // The "Select Interface" dialog; modal.
  void OpenInterfaceDialog();
  void ToggleOnlinePlot();
  void ClearMessages();

  static std::vector<PlacementRect> AvailableScreens();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ConnectCommands();
  void RunFirstDrawing();
  void WaitWhileHandlingMessages(int milliseconds);
  void WritePlacement();
  void ShowAbout();

  QuarbelCore& core_;
  QtHost& host_;
  std::unique_ptr<MainFramePanes> panes_;
  MainFrameCommands* commands_ = nullptr;
  std::unique_ptr<MainFrameMessages> messages_;
  std::function<bool()> askForDataFile_;
  QLabel* statusLine_ = nullptr;
  bool firstDrawingDone_ = false;
  bool closing_ = false;
  std::unique_ptr<CQuarbelDoc> document_;
  std::unique_ptr<DocumentCommands> documentCommands_;  // unhooks before the document goes
  std::unique_ptr<MainViewPane> mainView_;              // joins the recording threads before the document goes
  std::unique_ptr<DataTreePane> dataTree_;              // unhooks from the main view before that goes
};
