#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// What a window, pane or command set may ask of the main window: its menu entries and keys, the four panes,
// the menu refresh and the data-file question at the first drawing. Parts attach through this, never through
// the main window's class, so that they need nothing above them.
class FrameInterface {
 public:
  // The panes in the order the views are created.
  enum Pane { MainView = 0, DataTree = 1, FrontPanel = 2, MessageView = 3 };

  virtual ~FrameInterface() = default;

  // The main window itself: the parent of dialogs and the owner of window-wide keys.
  virtual QWidget& Window() = 0;

  // The action of an entry by its menu ("File", "Online Analysis"; "" for commands with a key and a toolbar
  // button but no menu entry) and its text as shown ("E&xit"); null if unknown.
  virtual QAction* Action(const QString& menu, const QString& text) const = 0;
  virtual QMenu* Menu(const QString& title) const = 0;
  // Enables the entry and runs handler when it is chosen.
  virtual void ConnectCommand(const QString& menu, const QString& text, std::function<void()> handler) = 0;
  // Enables the ten Execute entries of the Commands menu; entry n runs run(n - 1). A frame without them ignores it.
  virtual void ConnectExecuteEntries(std::function<void(int slot)> /*run*/) {}
  // A key of the main window without a menu entry.
  virtual void AddKey(const QKeySequence& key, std::function<void()> handler) = 0;
  // Brings the menu up to date: recent files and Execute entries.
  virtual void UpdateMenus() = 0;

  // Puts a part's own widget in place of a pane (the message view stays).
  virtual void ReplacePane(Pane pane, QWidget* widget) = 0;
  virtual QWidget* PaneWidget(Pane pane) const = 0;

  // The status line of the main window (what runs); a frame without one ignores it.
  virtual void SetStatusText(const QString& /*text*/) {}

  // Asks for the data file to write at the first drawing when storing is on; false when none results.
  // Unset, no data file results and storing is switched off.
  virtual void SetDataFileQuestion(std::function<bool()> ask) = 0;
};
