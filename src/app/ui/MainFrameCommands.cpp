/*
 * Builds the main window's menus, shortcuts and toolbar from tables and lets other parts plug in
 * their handlers later. Each table entry becomes one disabled QAction, stored under its menu name
 * and text; ConnectCommand finds it there, connects the handler and enables it. Toolbar buttons
 * reuse the same actions, so a button and its menu entry share state and handler. The recent files
 * and the Execute entries are kept in lists of their own, because their labels change at run time.
 */
#include "app/ui/MainFrameCommands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "app/ui/ToolbarIcons.h"

namespace {

// The menu is part of the key because texts repeat: "&Settings" stands in both Edit and Online
// Analysis, and "test" in both Actions and Help.
QString Key(const QString& menu, const QString& text) { return menu + '\n' + text; }

// Menus are stored without the mnemonic mark, so "&Online Analysis" is looked up as "Online
// Analysis". Entry texts keep theirs.
QString MenuName(const QString& title) {
  QString name = title;
  return name.remove('&');
}

QKeySequence K(QKeyCombination combination) { return QKeySequence(combination); }

}  // namespace

// The order of the steps matters: the menus and the keys without a menu fill the maps first, then
// the recent-file anchor, the toolbar and the built-in commands look their actions up there.
MainFrameCommands::MainFrameCommands(QMainWindow& frame) : QObject(&frame), frame_(frame) {
  using Qt::ALT;
  using Qt::CTRL;
  using Qt::SHIFT;
  // An entry with a null text makes a separator. Where several keys are given, Qt treats the first
  // as the primary one, which the menu displays. Other parts connect by these exact texts, so a
  // changed text must be changed at its ConnectCommand callers too.
  AddMenu("&File", {{"&New", {K(CTRL | Qt::Key_N)}},
                    {"&Open read only", {K(CTRL | Qt::Key_O)}},
                    {"Open &Modify", {}},
                    {"Save (&update)", {K(ALT | Qt::Key_U)}},
                    {"Save &As...", {}},
                    {nullptr, {}},
                    {"&Export", {K(CTRL | Qt::Key_E)}},
                    {"Export all series to abf", {}},
                    {"Recover last unsaved series", {}},
                    {nullptr, {}},
                    {"Load Settings", {}},
                    {"Save Settings", {}},
                    {nullptr, {}},
                    {"&Print...", {}},
                    {"Print Pre&view", {}},
                    {"P&rint Setup...", {}},
                    {"Save view as figure...", {}},
                    {nullptr, {}},
                    {"Recent File", {}},
                    {nullptr, {}},
                    {"E&xit", {}}});
  AddMenu("&Edit", {{"&Undo", {K(CTRL | Qt::Key_Z), K(ALT | Qt::Key_Backspace)}},
                    {"Redo", {K(SHIFT | Qt::Key_Z)}},
                    {nullptr, {}},
                    {"Cu&t", {K(CTRL | Qt::Key_X), K(SHIFT | Qt::Key_Delete)}},
                    {"&Copy", {K(CTRL | Qt::Key_Insert)}},
                    {"P&aste", {K(CTRL | Qt::Key_V), K(SHIFT | Qt::Key_Insert)}},
                    {"C&opy pulse-protocol", {}},
                    {nullptr, {}},
                    {"&Settings", {K(Qt::Key_F8)}},
                    {"Stimulation &pulses", {K(Qt::Key_F9), K(CTRL | Qt::Key_P)}},
                    {"&Flags", {K(CTRL | Qt::Key_F)}},
                    {"Show &Info", {K(CTRL | Qt::Key_I)}},
                    {"Fix gain", {}},
                    {"Integration Parameters in Markov Model", {}},
                    {nullptr, {}},
                    {"Define Interface", {}},
                    {"Show interface specifications", {}},
                    {"Initialize ITC16 or ITC18", {}},
                    {"Test NI interface", {}},
                    {"Test ITC18 interface", {}},
                    {nullptr, {}},
                    {"Clear message &window", {K(CTRL | Qt::Key_W)}},
                    {"Delete item", {K(Qt::Key_D), K(SHIFT | Qt::Key_D)}}});
  AddMenu("&View", {{"Show / Hide Markov Model", {K(CTRL | Qt::Key_M)}},
                    {"&Toolbar", {}},
                    {"&Status Bar", {}},
                    {nullptr, {}},
                    {"&Reset Scales", {K(CTRL | Qt::Key_R)}},
                    {"On redraw: show traces", {}},
                    {"On redraw: show numbers", {}},
                    {"Edit format of numbers to show in redraw", {}},
                    {nullptr, {}},
                    {"Show/Hide Pollux controller", {}},
                    {"Reinitialize Pollux", {}}});
  AddMenu("&Show", {{"Show &P/n", {K(Qt::Key_P)}},
                    {"&Leak Subtraction", {K(Qt::Key_L)}},
                    {"&Overlay", {K(Qt::Key_O)}},
                    {"Overlay &All", {K(Qt::Key_Comma)}}});
  AddMenu("&Actions", {{"Read &command file", {K(CTRL | Qt::Key_K)}},
                       {"Calc Rs Cm (when seal test on)", {K(Qt::Key_C), K(CTRL | Qt::Key_C)}},
                       {nullptr, {}},
                       {"&Break", {K(CTRL | Qt::Key_B)}},
                       {"&Stop", {K(CTRL | Qt::Key_S)}},
                       {"Clear Screen", {K(CTRL | Qt::Key_Backspace)}},
                       {"Toggle Subtract Baseline", {K(Qt::Key_B)}},
                       {"Seal &Test", {K(CTRL | Qt::Key_Space)}},
                       {"Store on/off", {K(Qt::Key_S)}},
                       {"Start &gap-free recording", {K(CTRL | Qt::Key_G)}},
                       {"Reset Timer", {K(Qt::Key_T)}},
                       {"Play sound", {K(Qt::Key_F)}},
                       {nullptr, {}},
                       {"Next gain value", {K(CTRL | Qt::Key_Right)}},
                       {"Previous gain value", {K(CTRL | Qt::Key_Left)}},
                       {"Take Time", {}},
                       {"Time Diff", {}},
                       {"Zap", {K(ALT | Qt::Key_Z)}},
                       {"Increase N Average", {K(SHIFT | Qt::Key_A)}},
                       {"Decrease N average", {K(Qt::Key_A)}},
                       {nullptr, {}},
                       {"test", {}}});
  AddMenu("&Online Analysis",
          {{"Show/Hide", {K(Qt::Key_N)}}, {"&Settings", {K(ALT | Qt::Key_O)}}, {"Capacity Analysis Settings", {}}});
  std::vector<Entry> commands = {{"&Edit Commands", {}}, {nullptr, {}}};
  QMenu* commandMenu = AddMenu("&Commands", commands);
  for (int n = 1; n <= kExecuteEntries; ++n) {
    auto* action = commandMenu->addAction(ExecuteLabel(n, {}));
    // Keys run from Ctrl+F1 for n = 1 to Ctrl+F10 for n = 10, with n = 6 left out. The sum is a
    // plain integer and has to be cast back to Qt::Key before it can be combined with the
    // modifier.
    if (n != 6) action->setShortcut(K(CTRL | Qt::Key(Qt::Key_F1 + n - 1)));
    action->setEnabled(false);
    // These actions are not entered in actions_, so Action() does not find them; they are reached
    // by position, entry n at index n - 1.
    executeActions_.push_back(action);
  }
  commandMenu->addSeparator();
  // Added after the loop to stand below the Execute entries. The menu name is given without '&',
  // as AddMenu would have stored it.
  AddAction("Commands", commandMenu, {"&Stop batch execution", {K(ALT | Qt::Key_Q)}});
  AddMenu("&Help", {{"Trigger connection for National Instruments Interfaces", {}},
                    {"test", {}},
                    {"test2", {}},
                    {nullptr, {}},
                    {"&About Quarbel...", {}}});

  // Keys and toolbar buttons without a menu entry.
  for (const Entry& entry : std::vector<Entry>{{"Double Display Gain", {K(Qt::KeypadModifier | Qt::Key_Plus)}},
                                               {"Half Display Gain", {K(Qt::KeypadModifier | Qt::Key_Minus)}},
                                               {"Shift traces up", {K(CTRL | Qt::Key_PageUp)}},
                                               {"Shift traces down", {K(CTRL | Qt::Key_PageDown)}}})
    frame_.addAction(AddAction("", nullptr, entry));
  // Lets eventFilter see the frame's key presses before the frame handles them.
  frame_.installEventFilter(this);

  recentPlaceholder_ = Action("File", "Recent File");
  QMenu* file = Menu("File");
  const auto fileActions = file->actions();
  // The anchor is the action right after "Recent File", in the table a separator. Inserting before
  // it puts the files in the placeholder's place, so "Recent File" must not become the last entry
  // of the menu.
  recentAnchor_ = fileActions[fileActions.indexOf(recentPlaceholder_) + 1];

  BuildToolBar();

  // What the platform does by itself: the focused control's clipboard commands, toolbar and status bar.
  ConnectCommand("Edit", "Cu&t", [this] { ForwardToFocusedControl("cut()"); });
  ConnectCommand("Edit", "&Copy", [this] { ForwardToFocusedControl("copy()"); });
  ConnectCommand("Edit", "P&aste", [this] { ForwardToFocusedControl("paste()"); });
  QAction* toolBarToggle = Action("View", "&Toolbar");
  toolBarToggle->setCheckable(true);
  // Checked before the signal is connected, so setting the initial state does not touch the bar's
  // visibility.
  toolBarToggle->setChecked(true);
  connect(toolBarToggle, &QAction::toggled, toolBar_, &QToolBar::setVisible);
  QAction* statusBarToggle = Action("View", "&Status Bar");
  statusBarToggle->setCheckable(true);
  statusBarToggle->setChecked(true);
  // The status bar is fetched at each toggle, so one that is set later is the one shown or hidden.
  connect(statusBarToggle, &QAction::toggled, &frame_, [this](bool on) { frame_.statusBar()->setVisible(on); });
  // These two entries bypass ConnectCommand, which would otherwise enable them.
  toolBarToggle->setEnabled(true);
  statusBarToggle->setEnabled(true);
}

// Returns the menu so that the caller can append entries that do not come from a table, as the
// constructor does for Commands.
QMenu* MainFrameCommands::AddMenu(const QString& title, const std::vector<Entry>& entries) {
  QMenu* menu = frame_.menuBar()->addMenu(title);
  const QString name = MenuName(title);
  menus_[name] = menu;
  for (const Entry& entry : entries) {
    if (entry.text == nullptr)
      menu->addSeparator();
    else
      AddAction(name, menu, entry);
  }
  return menu;
}

// With a null menu the action belongs to no widget yet, and its keys work only after the caller
// adds it to one, as the constructor does with the frame. The same text twice in one menu would
// replace the first action in the map, leaving that one out of reach of ConnectCommand.
QAction* MainFrameCommands::AddAction(const QString& menuName, QMenu* menu, const Entry& entry) {
  auto* action = new QAction(entry.text, &frame_);
  action->setShortcuts(QList<QKeySequence>(entry.keys.begin(), entry.keys.end()));
  action->setEnabled(false);
  if (menu != nullptr) menu->addAction(action);
  actions_[Key(menuName, entry.text)] = action;
  return action;
}

void MainFrameCommands::BuildToolBar() {
  using P = ToolbarIcons::Picture;
  toolBar_ = frame_.addToolBar("Toolbar");
  // Qt recognizes a toolbar by its object name when a window's state is saved and restored, so the
  // name should stay the same.
  toolBar_->setObjectName("MainToolBar");
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  struct Button {
    const char* menu;
    const char* text;
    const char* tip;
    P picture;
    bool separatorAfter;
  };
  // An empty menu name refers to the actions that have only a key and a button. Menu and text must
  // match an entry made earlier, since the loop below uses the found action without testing for
  // null.
  const Button buttons[] = {
      {"File", "&New", "New", P::New, false},
      {"File", "&Open read only", "Open read only", P::Open, false},
      {"File", "Save (&update)", "Save (update)", P::Save, true},
      {"Edit", "Cu&t", "Cut", P::Cut, false},
      {"Edit", "&Copy", "Copy", P::Copy, false},
      {"Edit", "P&aste", "Paste", P::Paste, true},
      {"File", "&Print...", "Print", P::Print, false},
      {"Edit", "&Undo", "Undo", P::Undo, false},
      {"Help", "&About Quarbel...", "About", P::About, true},
      {"Edit", "&Settings", "Settings", P::Settings, false},
      {"Edit", "Stimulation &pulses", "Stimulation pulses", P::StimulationPulses, true},
      {"", "Double Display Gain", "Double Display Gain", P::DoubleGain, false},
      {"", "Half Display Gain", "Half Display Gain", P::HalfGain, false},
      {"", "Shift traces up", "Shift traces up", P::ShiftUp, false},
      {"", "Shift traces down", "Shift traces down", P::ShiftDown, true},
      {"File", "Load Settings", "Load settings", P::LoadSettings, false},
      {"File", "Save Settings", "Save settings", P::SaveSettings, false},
  };
  for (const Button& button : buttons) {
    QAction* action = Action(button.menu, button.text);
    // Icon and tip are set on the shared action, not on the button, so they belong to the menu
    // entry as well.
    action->setIcon(ToolbarIcons::Icon(button.picture));
    action->setToolTip(button.tip);
    toolBar_->addAction(action);
    if (button.separatorAfter) toolBar_->addSeparator();
  }
}

// The match is exact, with '&' and case: in "File", "&New" is found but "New" gives null.
QAction* MainFrameCommands::Action(const QString& menu, const QString& text) const {
  auto found = actions_.find(Key(menu, text));
  return found == actions_.end() ? nullptr : found->second;
}

// Accepts the title with or without '&', unlike Action(), whose menu name has to come without it.
QMenu* MainFrameCommands::Menu(const QString& title) const {
  auto found = menus_.find(MenuName(title));
  return found == menus_.end() ? nullptr : found->second;
}

// Gives the titles as displayed, '&' included, in the order of the menu bar.
QStringList MainFrameCommands::MenuTitles() const {
  QStringList titles;
  for (QAction* action : frame_.menuBar()->actions()) titles << action->text();
  return titles;
}

// An unknown entry or an empty handler is passed over silently, and the entry stays as it was. A
// second call for the same entry adds to the first: both handlers then run, in the order they were
// connected. Since the connection lasts as long as the action and the frame, whatever a handler
// refers to must be valid whenever the entry can be chosen.
void MainFrameCommands::ConnectCommand(const QString& menu, const QString& text, std::function<void()> handler) {
  QAction* action = Action(menu, text);
  if (action == nullptr || !handler) return;
  connect(action, &QAction::triggered, &frame_, [handler = std::move(handler)] { handler(); });
  action->setEnabled(true);
}

// With an unchanged list the existing entries keep the open function they were made with, and the
// one passed in is dropped. An empty list removes the old entries and brings the disabled
// placeholder back.
void MainFrameCommands::UpdateRecentFiles(const std::vector<std::string>& files,
                                          std::function<void(const std::string&)> open) {
  // The menu is brought up to date with every settings change; the entries are made again only when they change.
  if (!recentActions_.empty() && files == recentFiles_) return;
  recentFiles_ = files;
  QMenu* file = Menu("File");
  for (QAction* action : recentActions_) {
    file->removeAction(action);
    // Opening a recent file can itself lead to a new list while this action is still delivering
    // its signal, so deletion waits for the event loop.
    action->deleteLater();
  }
  recentActions_.clear();
  recentPlaceholder_->setVisible(files.empty());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A single '&' in a path would be taken as a mnemonic mark, so it is doubled: the second file
    // "/d/a&b" becomes "&2 /d/a&&b", shown as "2 /d/a&b" with the 2 as its key.
    const QString label = QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i]).replace("&", "&&"));
    auto* action = new QAction(label, &frame_);
    const std::string path = files[i];
    connect(action, &QAction::triggered, &frame_, [open, path] {
      if (open) open(path);
    });
    // Each new entry goes directly before the fixed anchor and thus after the previous one, which
    // keeps the order of the list.
    file->insertAction(recentAnchor_, action);
    recentActions_.push_back(action);
  }
}

// The first arg fills both places marked %1. Numbers below 10 get an extra space to line up with
// 10: 3 starts "Execute F&3  Ctrl+F3", 10 starts "Execute F&10 Ctrl+F10". The command string goes
// in last, so a "%1" inside it is left alone.
QString MainFrameCommands::ExecuteLabel(int number, const std::string& commandString) {
  return QString("Execute F&%1%2 Ctrl+F%1: \"%3\"")
      .arg(number)
      .arg(number < 10 ? " " : "")
      .arg(QString::fromStdString(commandString));
}

// Slots count from 0, so "Execute F1" runs slot 0 and the tenth entry slot 9. An empty function
// leaves the entries disabled. Calling this twice would run a command twice per choice, as
// connections add up.
void MainFrameCommands::ConnectExecuteEntries(std::function<void(int slot)> run) {
  if (!run) return;
  for (int slot = 0; slot < kExecuteEntries; ++slot) {
    QAction* action = executeActions_[slot];
    connect(action, &QAction::triggered, &frame_, [run, slot] { run(slot); });
    action->setEnabled(true);
  }
}

void MainFrameCommands::UpdateExecuteEntries(const std::vector<std::string>& commandStrings) {
  for (int n = 1; n <= kExecuteEntries; ++n) {
    // Missing strings give empty quotes and surplus ones are ignored: with three strings, n = 4
    // compares 3 < 3 and gets an empty text. The size is cast so that the comparison stays between
    // signed numbers.
    const std::string text = n - 1 < static_cast<int>(commandStrings.size()) ? commandStrings[n - 1] : std::string();
    executeActions_[n - 1]->setText(ExecuteLabel(n, text));
  }
}

// Returning true consumes the key press; false lets the frame handle it as usual, which also
// happens while the matching action is still disabled.
bool MainFrameCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &frame_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad modifier has to be present and alone. Plus on the main keyboard fails the first
  // test, and Ctrl with the numpad's plus fails the second, because Ctrl remains once the keypad
  // bit is masked out.
  if (!key->modifiers().testFlag(Qt::KeypadModifier) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  const char* text = key->key() == Qt::Key_Plus    ? "Double Display Gain"
                     : key->key() == Qt::Key_Minus ? "Half Display Gain"
                                                   : nullptr;
  QAction* action = text != nullptr ? Action("", text) : nullptr;
  if (action == nullptr || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

// Works with any focused widget that has a method of this signature without arguments, such as a
// text box; otherwise the command does nothing.
void MainFrameCommands::ForwardToFocusedControl(const char* slot) {
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || focused->metaObject()->indexOfMethod(slot) < 0) return;
  QByteArray name(slot);
  // The lookup above needs the full signature, but invokeMethod takes the bare name, so the
  // closing "()" is cut off: "copy()" becomes "copy".
  name.chop(2);
  QMetaObject::invokeMethod(focused, name.constData());
}
