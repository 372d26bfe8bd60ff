#pragma once

#include <QRect>
#include <QWidget>
#include <array>
#include <vector>

#include "model/editor/SimulatedCellControls.h"

class ModelEditor;
class MyEditCtrl;
class QCheckBox;
class QLabel;
class QMenu;
class QuarbelText;

// The state-diagram view that fills the model window: draws the model, edits it with the mouse and three
// context menus, carries the simulated cell's switches and fields along its right edge, and holds the
// model-text window. Every command is one call of the model editor, followed by a full redraw.
class EditStates : public QWidget {
  Q_OBJECT

 public:
  EditStates(ModelEditor& editor, QWidget* parent = nullptr);

  ModelEditor& Editor() { return editor_; }
  MyEditCtrl* TextWindow() const { return textWindow_; }
  QWidget* Control(int control) const { return controls_[static_cast<std::size_t>(control)]; }

  // The context menu a right click at point opens (it sets the menu's context); the caller owns it.
  QMenu* ContextMenuAt(const QPoint& point);
  // Shows the text window with the model's text, unless it is shown already.
  void EditModelInTextWindow();
  void ParseTextWindow();
  void CloseTextWindow();
  // Reads the controls again from the model and the settings.
  void RefreshControls();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void CreateControls();
  void LayOutControls();
  void ShowTextWindow();
  void SetModelSwitchesVisible(bool visible);
  QMenu* StateMenu();
  QMenu* TransitionMenu();
  QMenu* EmptyAreaMenu();

  ModelEditor& editor_;
  std::array<QWidget*, SimulatedCellControls::kCount> controls_{};
  std::array<QLabel*, SimulatedCellControls::kCount> labels_{};
  std::array<QLabel*, SimulatedCellControls::kCount> units_{};
  MyEditCtrl* textWindow_ = nullptr;
  std::vector<QRect> dragOutlines_;  // drawn while a state is dragged, until the next full redraw
};
