/*
 * Builds the Qt window of the stimulation editor and keeps it in step with a PgfEditor, which
 * holds all the data. Every button, field, check box and list hands its signal to Run, which
 * performs one editor operation and then lets Show read all displayed values back from the editor.
 * The flag showing_ is raised during both steps, so signals that the program itself causes are not
 * taken as entries. The widgets are built once in the constructor and must all exist before the
 * first Show. "OK" first takes over a field still being edited and may be held back by a check.
 */
#include "stim/ui/PgfDiag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "stim/ui/PulseDrawWnd.h"

namespace {

using Field = PgfEditor::Field;
using Flag = PgfEditor::Flag;

// In the order of PgfEditor::Choice: the list position is cast to a Choice on a selection and back
// when shown, so RAMP at position 2 is Choice::kRamp. A changed order here would set the wrong
// class.
constexpr const char* kClassNames[] = {"VHOLD", "CONSTANT", "RAMP", "SINE", "WAVE"};
// In the order of PgfEditor::Row, because the row's index is cast to a Row when a value is entered
// and also picks the text shown.
constexpr const char* kRowNames[PgfEditor::kRows] = {"Voltage (mV)",      "Duration (ms)",   "V-Factor/V sine",
                                                     "Delta V-Increment", "t-Factor/ fsine", "Delta t-Increment"};
constexpr int kFieldWidth = 70;

// The box has no parent yet; the layout it is added to gives it one. setLayout makes the box the
// owner of the layout and the parent of the widgets in it.
QGroupBox* Group(const QString& title, QLayout* layout) {
  auto* group = new QGroupBox(title);
  group->setLayout(layout);
  return group;
}

}  // namespace

PgfDiag::PgfDiag(PgfEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
  setObjectName("PgfDiag");
  // The fields scroll on a screen too small for them; "OK" and "Cancel" stay in sight below them.
  auto* outer = new QVBoxLayout(this);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll_);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(MakeSequenceRow());
  layout->addWidget(MakeListButtons());
  layout->addWidget(MakeSequenceGroups());
  layout->addWidget(MakeSegmentGroup());

  auto* bottom = new QHBoxLayout;
  drawing_ = new PulseDrawWnd(editor_.Drawing(), this);
  bottom->addWidget(drawing_, 0, Qt::AlignLeft | Qt::AlignBottom);
  auto* right = new QVBoxLayout;
  right->addWidget(MakeGapFreeFields());
  auto* closing = new QHBoxLayout;
  closing->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
  // would then press one of them. With this off on the dialog's buttons, Enter just finishes the
  // entry.
  for (QPushButton* button : {ok, cancel}) {
    button->setAutoDefault(false);
    closing->addWidget(button);
  }
  connect(ok, &QPushButton::clicked, this, &PgfDiag::accept);
  connect(cancel, &QPushButton::clicked, this, &PgfDiag::reject);
  right->addStretch();
  bottom->addLayout(right, 1);
  layout->addLayout(bottom);
  // The content is handed over with its layout in place, as QScrollArea expects, and belongs to
  // the scroll area from here on.
  scroll_->setWidget(content);
  outer->addWidget(scroll_, 1);
  outer->addLayout(closing);
  // Show writes to every field, label and list made above, so it can't move further up.
  Show();
}

// Hiding the window on its way takes the focus from a field, which must not reach the editor any more.
PgfDiag::~PgfDiag() {
  // The connections made below name the dialog as receiver, so this cuts them all, those with
  // lambdas included. The children themselves are deleted later, by the base class.
  for (QWidget* child : findChildren<QWidget*>()) child->disconnect(this);
}

// --- building

QPushButton* PgfDiag::MakeButton(const QString& text, const QString& name, void (PgfEditor::*action)()) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(name);
  button->setAutoDefault(false);
  // The member pointer is captured by value because the lambda lives as long as the button.
  // Operations that need a position or a text can't go through here and are connected by hand.
  connect(button, &QPushButton::clicked, this, [this, action] { Run([this, action] { (editor_.*action)(); }); });
  return button;
}

QLineEdit* PgfDiag::MakeField(Field field, const QString& name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  edit->setFixedWidth(kFieldWidth);
  // The field files itself under its enum value. Show walks through all kFieldCount places without
  // a null test, so each Field needs exactly one call of MakeField before the first Show.
  fields_[static_cast<int>(field)] = edit;
  // editingFinished comes on Enter and when the field loses the focus, so a half-typed number
  // doesn't reach the editor. The inner lambda may capture by reference since Run calls it before
  // returning.
  connect(edit, &QLineEdit::editingFinished, this,
          [this, field, edit] { Run([&] { editor_.EnterField(field, edit->text().toStdString()); }); });
  return edit;
}

QCheckBox* PgfDiag::MakeFlag(Flag flag, const QString& text, const QString& name) {
  auto* box = new QCheckBox(text, this);
  box->setObjectName(name);
  flags_.emplace_back(box, flag);
  // clicked comes from the user alone and not from setChecked, so Show can set the box without
  // causing an entry.
  connect(box, &QCheckBox::clicked, this, [this, flag](bool on) { Run([&] { editor_.SetFlag(flag, on); }); });
  return box;
}

QLineEdit* PgfDiag::MakeReadOnly(const QString& name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  // Nothing is connected to such a field, and TakeFocusedField passes over it because of this
  // property.
  edit->setReadOnly(true);
  edit->setFixedWidth(kFieldWidth);
  return edit;
}

QWidget* PgfDiag::MakeSequenceRow() {
  auto* row = new QHBoxLayout;
  row->addWidget(MakeButton("First", "SeqFirst", &PgfEditor::FirstSequence), 0, Qt::AlignBottom);
  row->addWidget(MakeButton("<--", "SeqPrevious", &PgfEditor::PreviousSequence), 0, Qt::AlignBottom);
  QFont names("times");
  names.setPointSize(8);
  // The editor counts the positions from 0, the object names from 1: position 0 is "Seq1" with the
  // label "SeqNumber1". Both stay without text until ShowSequenceButtons fills them.
  for (int position = 0; position < PgfEditor::kShown; ++position) {
    auto* place = new QVBoxLayout;
    sequenceNumbers_[position] = new QLabel(this);
    sequenceNumbers_[position]->setObjectName(QString("SeqNumber%1").arg(position + 1));
    sequenceNumbers_[position]->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(this);
    button->setObjectName(QString("Seq%1").arg(position + 1));
    button->setAutoDefault(false);
    button->setFont(names);
    button->setMinimumWidth(80);
    sequenceButtons_[position] = button;
    connect(button, &QPushButton::clicked, this,
            [this, position] { Run([&] { editor_.PressSequenceButton(position); }); });
    place->addWidget(sequenceNumbers_[position]);
    place->addWidget(button);
    row->addLayout(place);
  }
  row->addWidget(MakeButton("-->", "SeqNext", &PgfEditor::NextSequence), 0, Qt::AlignBottom);
  row->addWidget(MakeButton("Last", "SeqLast", &PgfEditor::LastSequence), 0, Qt::AlignBottom);
  row->addStretch();
  auto* widget = new QWidget(this);
  widget->setLayout(row);
  return widget;
}

QWidget* PgfDiag::MakeListButtons() {
  auto* row = new QHBoxLayout;
  row->addWidget(MakeButton("Load", "Load", &PgfEditor::Load));
  row->addWidget(MakeButton("Save", "Save", &PgfEditor::Save));
  row->addWidget(new QLabel("Sequence", this));
  QLineEdit* name = MakeField(Field::kName, "Name");
  // Replaces the width set by MakeField, 70 pixels, with 140, as names are longer than numbers.
  name->setFixedWidth(2 * kFieldWidth);
  row->addWidget(name);
  row->addWidget(MakeButton("Copy", "Copy", &PgfEditor::CopySequence));
  row->addWidget(MakeButton("Move", "Move", &PgfEditor::MoveSequence));
  row->addWidget(MakeButton("Linked", "Linked", &PgfEditor::GoToLinkedSequence));
  row->addWidget(MakeButton("Delete", "Delete", &PgfEditor::DeleteSequence));
  row->addSpacing(20);
  row->addWidget(MakeButton("Copy in internal buffer", "CopyToBuffer", &PgfEditor::CopyToInternalBuffer));
  // Kept in a member because Show enables it only while the internal buffer holds a sequence.
  paste_ = MakeButton("Paste from internal buffer", "PasteFromBuffer", &PgfEditor::PasteFromInternalBuffer);
  row->addWidget(paste_);
  row->addWidget(MakeButton("Make train", "MakeTrain", &PgfEditor::MakeTrain));
  row->addStretch();
  auto* widget = new QWidget(this);
  widget->setLayout(row);
  return widget;
}

QWidget* PgfDiag::MakeSequenceGroups() {
  // Puts each pair on a grid row of its own, label in column 0 and widget in column 1. A null
  // label stands for a widget that brings its own text, such as a check box; it starts in column 0
  // and spans both.
  const auto form = [this](std::initializer_list<std::pair<const char*, QWidget*>> rows) {
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& [label, widget] : rows) {
      if (label != nullptr) grid->addWidget(new QLabel(label, this), row, 0);
      grid->addWidget(widget, row, label != nullptr ? 1 : 0, 1, label != nullptr ? 1 : 2);
      ++row;
    }
    return grid;
  };
  auto* groups = new QHBoxLayout;
  groups->addWidget(
      Group("Timing", form({{"wait before 1st sweep", MakeField(Field::kWaitBeforeFirstSweep, "WaitBeforeFirstSweep")},
                            {"No. of sweeps", MakeField(Field::kNumberOfSweeps, "NumberOfSweeps")},
                            {"Sweep Interval (s)", MakeField(Field::kSweepInterval, "SweepInterval")},
                            {"Sample Int. (ms)", MakeField(Field::kSampleInterval, "SampleInterval")}})));
  auto* repeats = new QHBoxLayout;
  repeats->addWidget(MakeField(Field::kRepeats, "Repeats"));
  repeats->addWidget(MakeField(Field::kRepeatWait, "RepeatWait"));
  // The form takes one widget per row, so the two repeat fields are wrapped in one. Without
  // margins they line up with the fields above.
  auto* repeatsWidget = new QWidget(this);
  repeats->setContentsMargins(0, 0, 0, 0);
  repeatsWidget->setLayout(repeats);
  groups->addWidget(Group("Chain", form({{"Linked Seq.", MakeField(Field::kLinkedSequence, "LinkedSequence")},
                                         {"Link wait", MakeField(Field::kLinkWait, "LinkWait")},
                                         {"repeats / wait", repeatsWidget}})));
  groups->addWidget(
      Group("Leak", form({{"Leak Size", MakeField(Field::kLeakSize, "LeakSize")},
                          {"Leak Holding (mV)", MakeField(Field::kLeakHolding, "LeakHolding")},
                          {"Leak Delay (sec)", MakeField(Field::kLeakDelay, "LeakDelay")},
                          {"No. of Leaks", MakeField(Field::kNumberOfLeaks, "NumberOfLeaks")},
                          {nullptr, MakeFlag(Flag::kLeakAlternate, "Leak Alternate", "LeakAlternate")}})));
  // These two are made ahead of the group because Show needs their pointers later to fill them.
  maxPoints_ = MakeReadOnly("MaxPoints");
  maxTime_ = MakeReadOnly("MaxTime");
  groups->addWidget(Group("Length", form({{"Max. points", maxPoints_},
                                          {"Max time (ms)", maxTime_},
                                          {nullptr, MakeFlag(Flag::kWriteEnable, "Write Enable", "WriteEnable")}})));
  auto* right = new QVBoxLayout;
  right->addWidget(Group("Relevant Seg.", form({{"Rel X Seg", MakeField(Field::kRelevantX, "RelXSeg")},
                                                {"Rel YSeg 1", MakeField(Field::kRelevantY1, "RelYSeg1")},
                                                {"Rel YSeg 2", MakeField(Field::kRelevantY2, "RelYSeg2")}})));
  right->addWidget(MakeFlag(Flag::kUseAlternativeOutput, "Use Alternative Output DAC", "UseAlternativeOutput"));
  right->addWidget(MakeFlag(Flag::kAbsoluteVoltages, "Absolute V, else relative to VHold", "AbsoluteVoltages"));
  groups->addLayout(right);
  groups->addStretch();
  auto* widget = new QWidget(this);
  widget->setLayout(groups);
  return widget;
}

QWidget* PgfDiag::MakeSegmentGroup() {
  auto* layout = new QVBoxLayout;
  auto* navigation = new QHBoxLayout;
  navigation->addWidget(MakeButton("First", "SegFirst", &PgfEditor::FirstSegment));
  navigation->addWidget(MakeButton("<--", "SegPrevious", &PgfEditor::PreviousSegment));
  navigation->addWidget(MakeButton("-->", "SegNext", &PgfEditor::NextSegment));
  navigation->addWidget(MakeButton("Last", "SegLast", &PgfEditor::LastSegment));
  navigation->addStretch();
  layout->addLayout(navigation);

  auto* grid = new QGridLayout;
  // Grid rows 0 to 2 hold the N and D buttons, the segment number and the class list, so the six
  // values take rows 3 to 8. Column 0 holds the row names, which moves segment column i to grid
  // column i + 1.
  constexpr int kFirstValueRow = 3;
  for (int row = 0; row < PgfEditor::kRows; ++row)
    grid->addWidget(new QLabel(kRowNames[row], this), kFirstValueRow + row, 0);
  for (int i = 0; i < PgfEditor::kShown; ++i) {
    ColumnWidgets& column = columns_[i];
    auto* buttons = new QHBoxLayout;
    column.insert = new QPushButton("N", this);
    column.insert->setObjectName(QString("Insert%1").arg(i + 1));
    column.remove = new QPushButton("D", this);
    column.remove->setObjectName(QString("Remove%1").arg(i + 1));
    for (QPushButton* button : {column.insert, column.remove}) {
      button->setAutoDefault(false);
      button->setFixedWidth(30);
      buttons->addWidget(button);
    }
    // What is passed is the column's place on the screen, not the segment's number; which segment
    // stands there depends on how far the editor has scrolled.
    connect(column.insert, &QPushButton::clicked, this, [this, i] { Run([&] { editor_.InsertSegment(i); }); });
    connect(column.remove, &QPushButton::clicked, this, [this, i] { Run([&] { editor_.DeleteSegment(i); }); });
    grid->addLayout(buttons, 0, i + 1);
    column.number = new QLabel(this);
    column.number->setObjectName(QString("SegNumber%1").arg(i + 1));
    column.number->setAlignment(Qt::AlignCenter);
    grid->addWidget(column.number, 1, i + 1);
    column.classList = new QComboBox(this);
    column.classList->setObjectName(QString("Class%1").arg(i + 1));
    for (const char* name : kClassNames) column.classList->addItem(name);
    // activated comes only when the user picks an entry, not from setCurrentIndex, so ShowColumns
    // can set the list without choosing a class.
    connect(column.classList, &QComboBox::activated, this,
            [this, i](int choice) { Run([&] { editor_.ChooseClass(i, static_cast<PgfEditor::Choice>(choice)); }); });
    grid->addWidget(column.classList, 2, i + 1);
    for (int row = 0; row < PgfEditor::kRows; ++row) {
      auto* edit = new QLineEdit(this);
      edit->setObjectName(QString("Segment%1Row%2").arg(i + 1).arg(row + 1));
      edit->setFixedWidth(kFieldWidth + 20);
      column.rows[row] = edit;
      // The enum value is fixed here once per field: "Segment2Row3" has i = 1 and row = 2, which
      // is Row::kVFactor of the second column.
      const auto valueRow = static_cast<PgfEditor::Row>(row);
      connect(edit, &QLineEdit::editingFinished, this, [this, i, valueRow, edit] {
        Run([&] { editor_.EnterSegmentValue(i, valueRow, edit->text().toStdString()); });
      });
      grid->addWidget(edit, kFirstValueRow + row, i + 1);
    }
  }
  layout->addLayout(grid);
  return Group("Segments", layout);
}

QWidget* PgfDiag::MakeGapFreeFields() {
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Sample Time for gap-free recordings (in ms)", this), 0, 0);
  grid->addWidget(MakeField(Field::kGapFreeSampleTime, "GapFreeSampleTime"), 0, 1);
  grid->addWidget(new QLabel("Time window for gap-free recordings (in sec)", this), 1, 0);
  grid->addWidget(MakeField(Field::kGapFreeTimeWindow, "GapFreeTimeWindow"), 1, 1);
  grid->addWidget(new QLabel("Number of points per gap-free sweep", this), 2, 0);
  // Calculated by the editor from the two entries above it, hence read-only.
  gapFreePoints_ = MakeReadOnly("GapFreePoints");
  grid->addWidget(gapFreePoints_, 2, 1);
  auto* widget = new QWidget(this);
  widget->setLayout(grid);
  return widget;
}

// --- running

void PgfDiag::Run(const std::function<void()>& operation) {
  // Setting the fields' texts, and the boxes an operation shows, take the focus from a field; that is no entry.
  if (showing_) return;
  // An operation may run an event loop of its own while it shows a box. Signals that arrive in
  // that time are dropped, not kept for later, so one operation can't start inside another.
  showing_ = true;
  operation();
  showing_ = false;
  Show();
}

// "OK" can be reached while a field still has the focus, for example where a click on a button
// doesn't move it. Sending the field's own signal runs the same handler as leaving it, for
// sequence and segment fields alike.
void PgfDiag::TakeFocusedField() {
  if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit != nullptr && !edit->isReadOnly())
    emit edit->editingFinished();
}

void PgfDiag::accept() {
  TakeFocusedField();
  // The entry above comes first so that the check sees the list with it included. If the check
  // says no, the dialog stays open and the entry stays in the editor; with no check set, the
  // dialog closes right away.
  if (acceptCheck_ && !acceptCheck_()) return;
  QDialog::accept();
}

void PgfDiag::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event comes again when a hidden window is shown anew. The size the user gave the window
  // must survive that, and the new sequence must not be asked for twice.
  if (shown_) return;
  shown_ = true;
  FitOnScreen();
  // The zero timer fires once control is back in the event loop, so this show event is finished
  // before the operation starts. Going through Run brings the new sequence into the fields.
  if (askForName_) QTimer::singleShot(0, this, [this] { Run([this] { editor_.NewSequence(); }); });
}

// As large as the fields want, as far as the screen has room, title bar and frame included.
void PgfDiag::FitOnScreen() {
  const QScreen* shown = screen();
  if (shown == nullptr) return;
  const QRect room = shown->availableGeometry();
  // The window manager's title bar and frame are not known before the window first shows: leave room for them.
  constexpr QSize kDecoration(16, 48);
  // The larger value counts in each direction: a frame not yet known measures 0 x 0 and becomes 16
  // x 48, while one of 2 x 60 becomes 16 x 60.
  const QSize frame = (frameGeometry().size() - size()).expandedTo(kDecoration);
  const QSize around = size() - scroll_->viewport()->size();  // margins, the button row, the scroll frame
  // The width of a vertical scroll bar is added in advance. If the height has to be cut, the bar
  // then takes that space and not the fields', which would bring up a horizontal bar as well.
  const QSize wanted =
      scroll_->widget()->sizeHint() + around + QSize(scroll_->verticalScrollBar()->sizeHint().width(), 0);
  // Each direction is cut on its own: 1200 x 900 wanted in a room of 1280 x 800 with a frame of 16
  // x 48 gives 1200 x 752, and the fields scroll vertically.
  resize(wanted.boundedTo(room.size() - frame));
  // Centres the window, but never puts its left or top edge outside the room, so the title bar
  // stays within reach.
  move(std::max(room.left(), room.center().x() - frameGeometry().width() / 2),
       std::max(room.top(), room.center().y() - frameGeometry().height() / 2));
}

// --- showing

void PgfDiag::Show() {
  // Everything is read again after each operation, since one entry can change other values, the
  // maxima and the drawing. A text the editor didn't take over as typed is replaced by the value
  // it holds.
  showing_ = true;
  const std::string title = editor_.Title();
  setWindowTitle(title.empty() ? QString("Pulse Generator File") : QString::fromStdString(title));
  ShowSequenceButtons();
  // The index is cast to a Field, so kFieldCount has to grow with the enum, whose values run from
  // 0 to 17 without a gap.
  for (int i = 0; i < PgfEditor::kFieldCount; ++i) {
    fields_[i]->setText(QString::fromStdString(editor_.FieldText(static_cast<Field>(i))));
    // setText leaves the cursor at the end, which would show only the tail of a text too long for
    // the field.
    fields_[i]->setCursorPosition(0);
  }
  for (const auto& [box, flag] : flags_) box->setChecked(editor_.FlagValue(flag));
  ShowColumns();
  maxPoints_->setText(QString::fromStdString(editor_.MaxPointsText()));
  maxTime_->setText(QString::fromStdString(editor_.MaxTimeText()));
  gapFreePoints_->setText(QString::fromStdString(editor_.GapFreePointsText()));
  paste_->setEnabled(editor_.HasInternalBuffer());
  drawing_->update();
  showing_ = false;
}

void PgfDiag::ShowSequenceButtons() {
  const auto buttons = editor_.SequenceButtons();
  for (int position = 0; position < PgfEditor::kShown; ++position) {
    const PgfEditor::SequenceButton& shown = buttons[position];
    QPushButton* button = sequenceButtons_[position];
    button->setText(QString::fromStdString(shown.name));
    // The current sequence can't be pressed again. A disabled button would look greyed out, so the
    // style sheet marks it in the highlight colours; an empty style sheet brings back the normal
    // look.
    button->setEnabled(!shown.current);
    button->setStyleSheet(shown.current ? "background-color: palette(highlight); color: palette(highlighted-text);"
                                        : QString());
    sequenceNumbers_[position]->setText(QString::number(shown.index));
  }
}

void PgfDiag::ShowColumns() {
  const auto columns = editor_.Columns();
  for (int i = 0; i < PgfEditor::kShown; ++i) {
    const PgfEditor::Column& shown = columns[i];
    ColumnWidgets& column = columns_[i];
    column.number->setText(QString::number(shown.index));
    column.classList->setCurrentIndex(static_cast<int>(shown.choice));
    // In a column not in use, the class list and the D button are off. The N button is left alone,
    // so a segment can be asked for there too, while each value row follows the editor's own flag.
    column.classList->setEnabled(shown.inUse);
    column.remove->setEnabled(shown.inUse);
    for (int row = 0; row < PgfEditor::kRows; ++row) {
      column.rows[row]->setText(QString::fromStdString(shown.texts[row]));
      column.rows[row]->setCursorPosition(0);
      column.rows[row]->setEnabled(shown.enabled[row]);
    }
  }
}
