#pragma once

#include <QMainWindow>
#include <functional>

class EditStates;
class FrameInterface;
class ModelEditor;
class QAction;
class QMenu;

// The model window: its own top-level window, titled "Model" and then after the model file of every load or
// save, whose whole client area is the state diagram. Closing it only hides it. It needs a parent window and
// the model editor, and attaches its entries of the main window's menu through the frame interface.
class ModelFrame : public QMainWindow {
  Q_OBJECT

 public:
  ModelFrame(ModelEditor& editor, QWidget* parent = nullptr);
  ~ModelFrame() override;

  EditStates* View() const { return view_; }
  // An entry of the window's menu by its menu and its text as shown; null if unknown.
  QAction* Action(const QString& menu, const QString& text) const;

  // "Show / Hide Markov Model" (Ctrl+M) on the interface kind interfaceKind gives, and "Integration Parameters
  // in Markov Model" of the main window's "Edit" menu.
  void AttachTo(FrameInterface& frame, std::function<int()> interfaceKind);
  void ToggleVisible();

  // The menus' commands.
  void OpenParameterDialog();
  void OpenInitialProbabilityDialog();
  void OpenShowValueDialog();
  void OpenIntegrationParameterDialog(QWidget* parent);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenus();
  QMenu* AddMenu(const QString& title);
  void AddCommand(QMenu* menu, const QString& text, std::function<void()> command);

  ModelEditor& editor_;
  EditStates* view_ = nullptr;
};
