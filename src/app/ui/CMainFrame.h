#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuarbelDoc;
class CommandView;
class DocumentCommands;
class MainFrameCommands;
class MainFrameMessages;
class MainFramePanes;
class MainViewPane;
class QtHost;
class QuarbelCore;
struct PlacementRect;

// The main window: toolbar, menus, the four panes, the start-up questions at the first drawing, files
// dropped on it, its placement across restarts, and the shutdown when it closes.
class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // Runs the main frame's start-up work on the core, then builds toolbar, menus and panes.
  CMainFrame(QuarbelCore& core, QtHost& host, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Shows the window with the stored placement (moved onto a screen if needed), else maximised, and
  // schedules the main view's first drawing.
  void ShowAtStart();
  // Brings the menu up to date: recent files and Execute entries.
  void UpdateMenus();

  MainFrameCommands& Commands() const { return *commands_; }
  MainFramePanes& Panes() const { return *panes_; }
  CommandView& MessageView() const;
  CQuarbelDoc& Document() const { return *document_; }
  DocumentCommands& DocumentMenu() const { return *documentCommands_; }
  MainViewPane& MainView() const { return *mainView_; }

  // The "Select Interface" dialog; modal.
  void OpenInterfaceDialog();
  void ToggleOnlinePlot();
  void ClearMessages();

  // Asks for the data file to write at the first drawing when storing is on; false when none results.
  // Unset, no data file results and storing is switched off.
  void SetDataFileQuestion(std::function<bool()> ask) { askForDataFile_ = std::move(ask); }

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
  bool firstDrawingDone_ = false;
  bool closing_ = false;
  std::unique_ptr<CQuarbelDoc> document_;
  std::unique_ptr<DocumentCommands> documentCommands_;  // unhooks before the document goes
  std::unique_ptr<MainViewPane> mainView_;              // joins the recording threads before the document goes
};
