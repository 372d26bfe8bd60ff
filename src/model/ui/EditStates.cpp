/*
 * Draws the state diagram of the current model and turns mouse, menu and field input into calls on
 * the model editor. Painting rebuilds the scene from the model each time, so after a command the
 * view only has to call update(). Press, release and double click hand the view's current size to
 * the diagram before they hand it a point. The controls write to the editor on user input and are
 * read back by RefreshControls(). The text window covers the view while open, and its text reaches
 * the model only through ParseTextWindow().
 */
#include "model/ui/EditStates.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "base/ui/QuarbelText.h"
#include "model/Model.h"
#include "model/editor/DiagramScene.h"
#include "model/editor/ModelEditor.h"
#include "model/ui/MyEditCtrl.h"

namespace {

// The model switches stack down from the top right corner. The other controls form a column
// against the right edge, made of label, box and unit: 170 + 100 + 48 = 318 pixels.
constexpr int kSwitchWidth = 220;
constexpr int kRowHeight = 25;
constexpr int kRowPitch = 26;
// Leaves room for nine rows at a pitch of 26, which take 234 pixels.
constexpr int kColumnTop = 235;  // above the bottom edge
constexpr int kLabelWidth = 170;
constexpr int kBoxWidth = 100;
constexpr int kUnitWidth = 48;

// The diagram's fonts: "MyFont" at the height of the default font less delta pixels, normal weight.
QFont DiagramFont(int delta) {
  QFont font("MyFont");
  // Qt accepts only pixel sizes above zero, hence the lower bound. A default font height of 16
  // with a delta of 2 gives 14 pixels.
  font.setPixelSize(std::max(1, QFontMetrics(QApplication::font()).height() - delta));
  font.setWeight(QFont::Normal);
  return font;
}

QColor PenColour(DiagramGeometry::Pen pen) {
  switch (pen) {
    case DiagramGeometry::Pen::Red:
      return QColor(255, 0, 0);
    case DiagramGeometry::Pen::Blue:
      return QColor(0, 0, 255);
    case DiagramGeometry::Pen::Black:
      break;
  }
  return QColor(0, 0, 0);
}

QPoint ToQt(PixelPoint p) { return {p.x, p.y}; }
// The casts drop the fraction, so 10.9 becomes 10, where QPointF::toPoint() gives 11.
PixelPoint FromQt(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

}  // namespace

EditStates::EditStates(ModelEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setObjectName("EditStates");
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setMouseTracking(false);
  CreateControls();
  textWindow_ = new MyEditCtrl(this);
  textWindow_->hide();
  connect(textWindow_, &MyEditCtrl::parseRequested, this, &EditStates::ParseTextWindow);
  connect(textWindow_, &MyEditCtrl::closeRequested, this, &EditStates::CloseTextWindow);
}

void EditStates::CreateControls() {
  const auto& descriptions = SimulatedCellControls::Descriptions();
  // A check box carries its own label, while a field gets a separate one and, if its description
  // names it, a unit. Entries of labels_ and units_ that stay null tell LayOutControls() what to
  // leave out.
  for (int c = 0; c < SimulatedCellControls::kCount; ++c) {
    const auto& description = descriptions[static_cast<std::size_t>(c)];
    const QString label = QString::fromUtf8(description.label);
    if (description.checkBox) {
      auto* box = new QCheckBox(label, this);
      // Qt emits clicked for the user's click but not for setChecked(), so a refresh does not
      // write back into the editor.
      connect(box, &QCheckBox::clicked, this, [this, c](bool checked) {
        editor_.Controls().SetValue(c, checked ? 1 : 0);
        RefreshControls();
        update();
      });
      controls_[static_cast<std::size_t>(c)] = box;
    } else {
      auto* box = new QuarbelText(description.field, this);
      connect(box, &QuarbelText::valueEntered, this, [this, c, box](double value) {
        // The leak function is kept as text, so the field's text is passed on instead of the
        // number in the signal.
        if (c == SimulatedCellControls::LeakFunction)
          editor_.Controls().SetText(c, box->text().toStdString());
        else
          editor_.Controls().SetValue(c, value);
        // Reading back shows what the editor holds after the call rather than what was typed.
        RefreshControls();
      });
      controls_[static_cast<std::size_t>(c)] = box;
      labels_[static_cast<std::size_t>(c)] = new QLabel(label, this);
      if (description.unit[0] != '\0') units_[static_cast<std::size_t>(c)] = new QLabel(description.unit, this);
    }
    controls_[static_cast<std::size_t>(c)]->setObjectName(label);
  }
  RefreshControls();
  LayOutControls();
}

void EditStates::RefreshControls() {
  SimulatedCellControls& values = editor_.Controls();
  for (int c = 0; c < SimulatedCellControls::kCount; ++c) {
    QWidget* control = controls_[static_cast<std::size_t>(c)];
    // Keeps the setters below from emitting signals, which could otherwise run the handlers of
    // CreateControls() in the middle of a refresh.
    const QSignalBlocker block(control);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
      box->setChecked(values.Value(c) != 0);
    } else if (auto* field = qobject_cast<QuarbelText*>(control)) {
      if (c == SimulatedCellControls::LeakFunction)
        field->ShowText(QString::fromStdString(values.Text(c)));
      else
        field->SetValue(values.Value(c));
    }
  }
}

void EditStates::LayOutControls() {
  const int right = width();
  int row = 0;
  for (int c = 0; c < SimulatedCellControls::kCount; ++c) {
    QWidget* control = controls_[static_cast<std::size_t>(c)];
    if (SimulatedCellControls::IsModelSwitch(c)) {
      // The height comes from the control's index, so a switch with index 1 sits at y = 25.
      // Switches do not advance the row counter used below.
      control->setGeometry(right - kSwitchWidth, c * kRowHeight, kSwitchWidth, kRowHeight);
      continue;
    }
    // In a view 650 pixels high the first row starts at 650 - 235 = 415 and the second at 441.
    const int y = height() - kColumnTop + row++ * kRowPitch;
    const int boxLeft = right - kUnitWidth - kBoxWidth;
    if (QLabel* label = labels_[static_cast<std::size_t>(c)]) {
      label->setGeometry(boxLeft - kLabelWidth, y, kLabelWidth, kRowHeight);
      control->setGeometry(boxLeft, y, kBoxWidth, kRowHeight);
    } else {
      // Without a separate label the control takes the width of label and box together, 270
      // pixels.
      control->setGeometry(boxLeft - kLabelWidth, y, kLabelWidth + kBoxWidth, kRowHeight);
    }
    if (QLabel* unit = units_[static_cast<std::size_t>(c)])
      unit->setGeometry(right - kUnitWidth + 4, y, kUnitWidth - 4, kRowHeight);
  }
}

void EditStates::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutControls();
  RefreshControls();
  // A hidden text window can be left alone, as ShowTextWindow() fits it to the view before showing
  // it.
  if (textWindow_->isVisible()) textWindow_->setGeometry(rect());
}

void EditStates::paintEvent(QPaintEvent*) {
  // Commands given elsewhere, such as loading a model, only request a repaint of the view, so this
  // is where the controls catch up with them.
  RefreshControls();
  editor_.Diagram().SetSize(width(), height());
  const QFont textFont = DiagramFont(2);
  const QFont labelFont = DiagramFont(1);
  const QFontMetrics text(textFont);
  const QFontMetrics labels(labelFont);
  // The scene gets the average character width of the label font, so the arrow labels must be
  // drawn in that same font below.
  const DiagramScene scene = DiagramScene::Build(editor_.GetModel(), width(), height(), labels.averageCharWidth());

  QPainter painter(this);
  painter.setFont(textFont);
  painter.setPen(QPen(Qt::black, 1));
  const int lineHeight = text.height();
  // k + 1 leaves one line height free at the top, and the ascent turns the top of a line into the
  // baseline that drawText() expects.
  for (std::size_t k = 0; k < scene.textBlock.size(); ++k)
    painter.drawText(DiagramScene::kTextBlockX, static_cast<int>(k + 1) * lineHeight + text.ascent(),
                     QString::fromStdString(scene.textBlock[k]));
  const int half = DiagramGeometry::kHalfBox;
  for (const DiagramScene::StateBox& box : scene.states) {
    // With a pen one pixel wide the outline covers 2 * half + 1 pixels each way, which puts the
    // centre pixel exactly in the middle.
    painter.drawRect(box.centre.x - half, box.centre.y - half, 2 * half, 2 * half);
    for (std::size_t line = 0; line < box.lines.size(); ++line)
      painter.drawText(box.textOrigin.x, box.textOrigin.y + static_cast<int>(line) * lineHeight + text.ascent(),
                       QString::fromStdString(box.lines[line]));
  }
  for (const DiagramGeometry::Arrow& arrow : scene.arrows) {
    painter.setPen(QPen(PenColour(arrow.pen), 1));
    painter.drawLine(ToQt(arrow.start), ToQt(arrow.end));
    if (arrow.hasHead) {
      painter.drawLine(ToQt(arrow.end), ToQt(arrow.head1));
      painter.drawLine(ToQt(arrow.end), ToQt(arrow.head2));
    }
  }
  painter.setPen(QPen(Qt::black, 1));
  painter.setFont(labelFont);
  for (const DiagramScene::ArrowLabel& label : scene.labels) {
    painter.save();
    painter.translate(ToQt(label.placement.origin));
    // The escapement is in tenths of a degree and counts counterclockwise, while Qt turns
    // clockwise for positive angles: 900 becomes -90, text that reads upwards. save() and
    // restore() keep the turn from affecting the next label.
    painter.rotate(-label.placement.escapement / 10.0);
    painter.drawText(0, labels.ascent(), QString::fromStdString(label.text));
    painter.restore();
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(scene.ready ? QColor(0, 255, 0) : QColor(255, 0, 0));
  // Both corners belong to the rectangle, so the status dot is 9 by 9 pixels.
  painter.drawEllipse(QRect(QPoint(1, 1), QPoint(9, 9)));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  // Every outline collected since the drag began is drawn, so the box leaves a trail until the
  // button is released.
  for (const QRect& outline : dragOutlines_) painter.drawRect(outline);
}

// --- mouse

void EditStates::mousePressEvent(QMouseEvent* event) {
  editor_.Diagram().SetSize(width(), height());
  const PixelPoint point = FromQt(event->position());
  if (event->button() == Qt::LeftButton) {
    editor_.Diagram().LeftButtonDown(point);
  } else if (event->button() == Qt::RightButton) {
    // The chosen command runs inside exec(), before the menu is deleted. The menu is a child of
    // the view, so without the delete each right click would leave one behind until the view
    // itself goes.
    QMenu* menu = ContextMenuAt(event->position().toPoint());
    menu->exec(event->globalPosition().toPoint());
    delete menu;
    update();
  }
}

void EditStates::mouseMoveEvent(QMouseEvent* event) {
  // Mouse tracking is off, so moves arrive only while a button is held down.
  if (!editor_.Diagram().Moving()) return;
  const int half = DiagramGeometry::kHalfBox;
  const QPoint at = event->position().toPoint();
  dragOutlines_.emplace_back(at.x() - half, at.y() - half, 2 * half, 2 * half);
  update();
}

void EditStates::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !editor_.Diagram().Moving()) return;
  editor_.Diagram().SetSize(width(), height());
  editor_.Diagram().LeftButtonUp(FromQt(event->position()));
  // The trail must be gone before the repaint, or it would be drawn over the finished move.
  dragOutlines_.clear();
  update();
}

void EditStates::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  editor_.Diagram().SetSize(width(), height());
  // Qt delivers the press and release of the first click before this event, so LeftButtonDown()
  // has already run once.
  editor_.Diagram().DoubleClick(FromQt(event->position()));
  update();
}

// --- context menus

QMenu* EditStates::ContextMenuAt(const QPoint& point) {
  editor_.Diagram().SetSize(width(), height());
  // This call must come before a menu is built: it picks the menu that fits the point and sets the
  // context that the menu's commands then work on.
  switch (editor_.Diagram().RightButtonDown({point.x(), point.y()})) {
    case DiagramCommands::Menu::State:
      return StateMenu();
    case DiagramCommands::Menu::Transition:
      return TransitionMenu();
    case DiagramCommands::Menu::EmptyArea:
      break;
  }
  return EmptyAreaMenu();
}

QMenu* EditStates::StateMenu() {
  auto* menu = new QMenu(this);
  // The lambdas refer to the diagram object itself, so they stay valid after this function
  // returns.
  DiagramCommands& diagram = editor_.Diagram();
  menu->addAction("EditState", this, [this, &diagram] {
    diagram.EditContextState();
    update();
  });
  menu->addAction("DuplicateState", this, [this, &diagram] {
    diagram.DuplicateContextState();
    update();
  });
  menu->addAction("RemoveState", this, [this, &diagram] {
    diagram.RemoveContextState();
    update();
  });
  return menu;
}

QMenu* EditStates::TransitionMenu() {
  auto* menu = new QMenu(this);
  DiagramCommands& diagram = editor_.Diagram();
  // Read once while the menu is built, so the enabled entries match this right click only; build a
  // new menu for the next one.
  const DiagramCommands::TransitionMenuState state = diagram.TransitionMenu();
  using T = DiagramCommands::Transition;
  using Command = void (DiagramCommands::*)(T);
  // One row per command, with its text for either transition. whenExists is what must hold for an
  // entry to be enabled: New needs the transition to be missing, the others need it to be present.
  struct Entry {
    const char* first;
    const char* second;
    Command command;
    bool whenExists;
  };
  const Entry entries[] = {
      {"&New Transition1", "Ne&w Transition2", &DiagramCommands::NewTransition, false},
      {"&Edit Transition1", "Ed&it Transition2", &DiagramCommands::EditTransition, true},
      {"&Delete Transition1", "Delete Transition&2", &DiagramCommands::DeleteTransition, true},
      {"Toggle&Activation Transition1", "To&ggleActivation Transition2", &DiagramCommands::ToggleActivation, true}};
  for (const Entry& entry : entries) {
    for (T which : {T::First, T::Second}) {
      // The command and the transition are captured by value, since the table and the loop
      // variables are gone when the action fires.
      QAction* action = menu->addAction(which == T::First ? entry.first : entry.second, this,
                                        [this, &diagram, command = entry.command, which] {
                                          (diagram.*command)(which);
                                          update();
                                        });
      // If only the first transition exists, New Transition2 and the Edit, Delete and
      // ToggleActivation entries of Transition1 are enabled, and the other four are grey.
      action->setEnabled(state.exists[static_cast<int>(which)] == entry.whenExists);
    }
  }
  QAction* fastSlow = menu->addAction("T&oggleFastSlow", this, [this, &diagram] {
    diagram.ToggleFastSlow();
    update();
  });
  fastSlow->setEnabled(state.fastSlowEnabled);
  return menu;
}

QMenu* EditStates::EmptyAreaMenu() {
  auto* menu = new QMenu(this);
  menu->addAction("NewState", this, [this] {
    editor_.Diagram().NewStateAtContextPoint();
    update();
  });
  menu->addAction("Edit model in text window", this, &EditStates::EditModelInTextWindow);
  return menu;
}

// --- text window

void EditStates::SetModelSwitchesVisible(bool visible) {
  // Only these two switches are hidden; the other controls just lie beneath the raised text
  // window.
  controls_[SimulatedCellControls::UseChannelCurrent]->setVisible(visible);
  controls_[SimulatedCellControls::UseGatingCurrent]->setVisible(visible);
}

void EditStates::ShowTextWindow() {
  SetModelSwitchesVisible(false);
  textWindow_->setGeometry(rect());
  textWindow_->show();
  textWindow_->raise();
  textWindow_->Editor()->setFocus();
}

void EditStates::EditModelInTextWindow() {
  // An open window may hold text that has not been parsed yet, which SetLines() would overwrite.
  if (textWindow_->isVisible()) return;
  textWindow_->SetLines(editor_.ModelText());
  ShowTextWindow();
}

void EditStates::ParseTextWindow() {
  if (!textWindow_->isVisible()) return;
  const ModelTextWindow::ParseOutcome outcome = editor_.ParseText(textWindow_->Text().toStdString());
  // After a successful parse the window stays open, so the user can go on editing; only the
  // diagram behind it is repainted.
  if (outcome.success) {
    update();
    return;
  }
  // A negative line means that no line is marked, and the user's text stays as typed. Otherwise
  // the returned lines replace it.
  if (outcome.markedLine >= 0) textWindow_->SetLines(outcome.lines);
  ShowTextWindow();
  // Selects as many characters at the start of the marked line as the marker is long, so the next
  // key typed replaces them. This must follow SetLines(), which resets the cursor.
  if (outcome.markedLine >= 0)
    textWindow_->SelectLineStart(outcome.markedLine,
                                 static_cast<int>(std::char_traits<char>::length(ModelTextWindow::kMarker)));
}

void EditStates::CloseTextWindow() {
  if (!textWindow_->isVisible()) return;
  // The text is dropped unread; the next EditModelInTextWindow() fills the window from the model
  // again.
  textWindow_->hide();
  SetModelSwitchesVisible(true);
  update();
}
