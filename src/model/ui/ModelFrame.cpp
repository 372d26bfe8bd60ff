/*
 * Hosts the state diagram in a window of its own and connects menu entries to the model editor.
 * Commands of this window's menus go through AddCommand(), which repaints the view after each one.
 * The dialogs are modal and live on the stack; a table or value is taken from them only after OK.
 * File commands report a new title or a changed model through handlers that the constructor sets
 * and the destructor clears.
 */
#include "model/ui/ModelFrame.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

#include "base/ui/FrameInterface.h"
#include "model/editor/ModelEditor.h"
#include "model/ui/ADiag.h"
#include "model/ui/DiagInitProb.h"
#include "model/ui/DiagIntegrationParams.h"
#include "model/ui/DiagShowVariable.h"
#include "model/ui/EditStates.h"

namespace {

QString WithoutMnemonics(QString text) { return text.remove('&'); }

}  // namespace

ModelFrame::ModelFrame(ModelEditor& editor, QWidget* parent) : QMainWindow(parent), editor_(editor) {
  setObjectName("ModelFrame");
  // Keeps the frame a separate window although it may have a parent.
  setWindowFlag(Qt::Window);
  setWindowTitle("Model");
  resize(900, 650);
  view_ = new EditStates(editor, this);
  setCentralWidget(view_);
  CreateMenus();
  editor_.Files().SetTitleHandler([this](const std::string& path) { setWindowTitle(QString::fromStdString(path)); });
  editor_.Files().SetModelChangedHandler([this] { view_->update(); });
}

ModelFrame::~ModelFrame() {
  // The handlers capture this frame, while the editor lives on after it, so they must be emptied
  // before the frame is gone.
  editor_.Files().SetTitleHandler({});
  editor_.Files().SetModelChangedHandler({});
}

QMenu* ModelFrame::AddMenu(const QString& title) {
  QMenu* menu = menuBar()->addMenu(title);
  // Action() finds the menu by this name, so it has to be stored without the ampersands.
  menu->setObjectName(WithoutMnemonics(title));
  return menu;
}

void ModelFrame::AddCommand(QMenu* menu, const QString& text, std::function<void()> command) {
  QAction* action = menu->addAction(text);
  // The view is repainted even if the command was cancelled, since a command returns nothing to
  // tell the two apart.
  connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
    command();
    view_->update();
  });
}

void ModelFrame::CreateMenus() {
  ModelFileCommands& files = editor_.Files();
  ModelListCommands& lists = editor_.Lists();
  QMenu* file = AddMenu("File");
  AddCommand(file, "Load Model", [&files] { files.LoadModel(); });
  AddCommand(file, "Save Model", [&files] { files.SaveModel(); });
  QMenu* edit = AddMenu("Edit");
  AddCommand(edit, "Array", [this] { OpenParameterDialog(); });
  QMenu* variables = AddMenu("Variables");
  AddCommand(variables, "&Add", [&lists] { lists.AddVariable(); });
  AddCommand(variables, "&Edit", [&lists] { lists.EditVariable(); });
  AddCommand(variables, "&Remove (at end)", [&lists] { lists.RemoveLastVariable(); });
  AddCommand(variables, "Remove (any)", [&lists] { lists.RemoveVariable(); });
  AddCommand(variables, "Insert variable before", [&lists] { lists.InsertVariableBefore(); });
  AddCommand(variables, "Show Value", [this] { OpenShowValueDialog(); });
  QMenu* functions = AddMenu("Functions");
  AddCommand(functions, "&Add", [&lists] { lists.AddFunction(); });
  AddCommand(functions, "&Remove (at end)", [&lists] { lists.RemoveLastFunction(); });
  AddCommand(functions, "Edit", [&lists] { lists.EditFunction(); });
  AddCommand(functions, "Tran&sporter / Gating current function", [&lists] { lists.EditCurrentFunction(); });
  QMenu* initial = AddMenu("Initial Probabilities");
  AddCommand(initial, "Edit", [this] { OpenInitialProbabilityDialog(); });
}

QAction* ModelFrame::Action(const QString& menu, const QString& text) const {
  const QMenu* found = menuBar()->findChild<QMenu*>(WithoutMnemonics(menu));
  if (found == nullptr) return nullptr;
  // The text matches with or without its ampersands, so "Remove (at end)" finds "&Remove (at
  // end)". The first match wins.
  for (QAction* action : found->actions())
    if (action->text() == text || WithoutMnemonics(action->text()) == WithoutMnemonics(text)) return action;
  return nullptr;
}

void ModelFrame::AttachTo(FrameInterface& frame, std::function<int()> interfaceKind) {
  // The interface kind is asked for each time the command runs, not when it is attached, so a
  // later change counts. An empty function stands for kind 0.
  frame.ConnectCommand("View", "Show / Hide Markov Model", [this, kind = std::move(interfaceKind)] {
    if (editor_.ModelWindowAvailable(kind ? kind() : 0)) ToggleVisible();
  });
  // The dialog's parent is the main window, because the model window may be hidden at that moment.
  // The frame is captured by reference and must outlive the command.
  frame.ConnectCommand("Edit", "Integration Parameters in Markov Model",
                       [this, &frame] { OpenIntegrationParameterDialog(&frame.Window()); });
}

void ModelFrame::ToggleVisible() {
  if (isVisible()) {
    hide();
    return;
  }
  show();
  raise();
  activateWindow();
}

void ModelFrame::closeEvent(QCloseEvent* event) {
  // Ignoring the event stops Qt from closing the window itself; the frame and its view live on and
  // ToggleVisible() can show them again.
  event->ignore();
  hide();
}

void ModelFrame::OpenParameterDialog() {
  ADiag dialog(editor_.Parameters(), editor_.Host(), this);
  if (dialog.exec() == QDialog::Accepted) editor_.ApplyParameters(dialog.Table());
}

void ModelFrame::OpenInitialProbabilityDialog() {
  DiagInitProb dialog(editor_.InitialProbabilities(), editor_.Host(), this);
  if (dialog.exec() == QDialog::Accepted) editor_.ApplyInitialProbabilities(dialog.Table());
}

void ModelFrame::OpenShowValueDialog() {
  ModelListCommands& lists = editor_.Lists();
  DiagShowVariable dialog(lists.LastVariableIndex(), lists.ShowValueVoltage(), this);
  // Index and voltage are read only after OK, while the dialog still exists.
  if (dialog.exec() == QDialog::Accepted) lists.ShowValue(dialog.Index(), dialog.VoltageMv());
}

void ModelFrame::OpenIntegrationParameterDialog(QWidget* parent) {
  // The result can be ignored, as the dialog applies the tolerance itself when accepted.
  DiagIntegrationParams dialog(editor_, parent);
  dialog.exec();
}
