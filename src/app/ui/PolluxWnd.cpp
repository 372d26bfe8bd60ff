/*
 * Shows a PolluxCore's position and step in a small window and passes button clicks and entered
 * values on to it. Changes come back through the two hooks set in the constructor, which redraw
 * the position and the step; the window keeps no copy of either beyond the text in its boxes. The
 * controller is held by reference and must outlive the window.
 */
#include "app/ui/PolluxWnd.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPushButton>

#include "app/control/PolluxCore.h"
#include "base/ui/QuarbelText.h"

namespace {

// Range of the position box's field, to both sides of zero; it limits no movement.
constexpr double kPositionLimitUm = 10000.0;
constexpr int kStepDigits = 5;

}  // namespace

PolluxWnd::PolluxWnd(PolluxCore& controller, QWidget* owner, std::function<void()> closed)
    : QWidget(owner, Qt::Window), controller_(controller), closed_(std::move(closed)) {
  setObjectName("PolluxWnd");
  setWindowTitle("Pollux");
  Build();
  Connect();
  // Left 50, top 50, right 195, bottom 215.
  setGeometry(50, 50, 145, 165);
  // The boxes are filled by hand once, because the hooks are set only afterwards and report later
  // changes. The increment has no hook, so its box is filled only here and by the user.
  ShowPosition();
  ShowStep();
  increment_->SetValue(controller_.StepIncrement());
  controller_.SetHooks({[this] { ShowPosition(); }, [this] { ShowStep(); }});
}

// The hooks capture this window, so they must not stay in the controller after it.
PolluxWnd::~PolluxWnd() { controller_.SetHooks({}); }

void PolluxWnd::Build() {
  const double stepLimit = PolluxCore::kStepLimitUm;
  position_ = new QuarbelText(NumericField::Real(-kPositionLimitUm, kPositionLimitUm), this);
  // The position is display only: it changes through the move and home buttons, while the step and
  // the increment can be typed in.
  position_->setReadOnly(true);
  step_ = new QuarbelText(NumericField::Real(-stepLimit, stepLimit, kStepDigits), this);
  increment_ = new QuarbelText(NumericField::Real(-stepLimit, stepLimit), this);
  stepUp_ = new QPushButton("^", this);
  stepDown_ = new QPushButton("v", this);
  back_ = new QPushButton("<-", this);
  forward_ = new QPushButton("->", this);
  goHome_ = new QPushButton("Go Home", this);
  setHome_ = new QPushButton("Set pos. as home", this);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  grid->addWidget(position_, 0, 0, 1, 2);
  grid->addWidget(step_, 1, 0, 1, 2);
  grid->addWidget(stepUp_, 2, 0);
  grid->addWidget(stepDown_, 2, 1);
  grid->addWidget(increment_, 3, 0, 1, 2);
  grid->addWidget(back_, 4, 0);
  grid->addWidget(forward_, 4, 1);
  grid->addWidget(goHome_, 5, 0, 1, 2);
  grid->addWidget(setHome_, 6, 0, 1, 2);
}

void PolluxWnd::Connect() {
  // The slots capture the controller rather than the window; with this as the context object, Qt
  // drops the connections when the window is destroyed.
  PolluxCore& controller = controller_;
  connect(back_, &QPushButton::clicked, this, [&controller] { controller.MoveStepBack(); });
  connect(forward_, &QPushButton::clicked, this, [&controller] { controller.MoveStepForward(); });
  connect(goHome_, &QPushButton::clicked, this, [&controller] { controller.GoHome(); });
  connect(setHome_, &QPushButton::clicked, this, [&controller] { controller.SetHome(); });
  connect(stepUp_, &QPushButton::clicked, this, [&controller] { controller.IncreaseStep(); });
  connect(stepDown_, &QPushButton::clicked, this, [&controller] { controller.DecreaseStep(); });
  connect(step_, &QuarbelText::valueEntered, this, [&controller](double value) { controller.SetStep(value); });
  connect(increment_, &QuarbelText::valueEntered, this,
          [&controller](double value) { controller.SetStepIncrement(value); });
}

void PolluxWnd::ShowPosition() {
  // Shown as it is, also beyond the box's range, which would clamp it.
  const std::string text =
      controller_.PositionKnown() ? position_->Field().Format(controller_.Position()) : std::string("unknown");
  position_->ShowText(QString::fromStdString(text));
}

// Unlike the position, the step goes through the box's own range, which is
// PolluxCore::kStepLimitUm to both sides.
void PolluxWnd::ShowStep() { step_->SetValue(controller_.Step()); }

// Closing only hides the window, so its hooks stay set and its boxes keep following the controller
// until it is shown again. The callback then tells the owner, which would otherwise still take the
// window for visible; it may be empty.
void PolluxWnd::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
  if (closed_) closed_();
}
