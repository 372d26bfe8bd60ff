#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The menu bar, the keys and the toolbar of the main window. Every entry exists from the start; an
// entry is enabled once the part that carries it out connects its command.
class MainFrameCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr int kExecuteEntries = 10;

  explicit MainFrameCommands(QMainWindow& frame);

  // The action of an entry by its menu ("File", "Online Analysis"; "" for commands with a key and a
  // toolbar button but no menu entry) and its text as shown ("E&xit"); null if unknown.
  QAction* Action(const QString& menu, const QString& text) const;
  QMenu* Menu(const QString& title) const;
  QToolBar* ToolBar() const { return toolBar_; }
  QStringList MenuTitles() const;

  // Enables the entry and runs handler when it is chosen.
  void ConnectCommand(const QString& menu, const QString& text, std::function<void()> handler);
  // The recent data files as entries "&1 path" ... of the File menu; "Recent File", disabled, when none.
  void UpdateRecentFiles(const std::vector<std::string>& files, std::function<void(const std::string&)> open);
  // Entry n of the Commands menu runs run(n - 1).
  void ConnectExecuteEntries(std::function<void(int slot)> run);
  // Labels of the ten Execute entries of the Commands menu from the stored command strings.
  void UpdateExecuteEntries(const std::vector<std::string>& commandStrings);
  static QString ExecuteLabel(int number, const std::string& commandString);

 protected:
  // Numpad + and - reach the frame as key presses on X11, where shortcuts with the keypad modifier
  // never match; they are carried out here.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    const char* text;
    std::vector<QKeySequence> keys;
  };
  QMenu* AddMenu(const QString& title, const std::vector<Entry>& entries);
  QAction* AddAction(const QString& menuName, QMenu* menu, const Entry& entry);
  void BuildToolBar();
  void ForwardToFocusedControl(const char* slot);

  QMainWindow& frame_;
  std::map<QString, QAction*> actions_;
  std::map<QString, QMenu*> menus_;
  std::vector<QAction*> executeActions_;
  std::vector<QAction*> recentActions_;
  std::vector<std::string> recentFiles_;
  QAction* recentPlaceholder_ = nullptr;
  QAction* recentAnchor_ = nullptr;
  QToolBar* toolBar_ = nullptr;
};
