#pragma once

#include <QWidget>
#include <functional>

class PolluxCore;
class QPushButton;
class QuarbelText;

// The "Pollux" tool window: the position, the step of "<-" and "->" with "^" and "v" to change it by the
// increment, "Go Home" and "Set pos. as home". Move results are not shown here (a lost port is reported in the
// message window). Closing it only hides it.
class PolluxWnd : public QWidget {
  Q_OBJECT

 public:
  // owner: the front panel; closed: called when the user closes the window.
  PolluxWnd(PolluxCore& controller, QWidget* owner, std::function<void()> closed);
  ~PolluxWnd() override;

  void ShowPosition();
  void ShowStep();

  // --- for tests
  QuarbelText* PositionField() const { return position_; }
  QuarbelText* StepField() const { return step_; }
  QuarbelText* IncrementField() const { return increment_; }
  QPushButton* StepUpButton() const { return stepUp_; }
  QPushButton* StepDownButton() const { return stepDown_; }
  QPushButton* BackButton() const { return back_; }
  QPushButton* ForwardButton() const { return forward_; }
  QPushButton* GoHomeButton() const { return goHome_; }
  QPushButton* SetHomeButton() const { return setHome_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void Connect();

  PolluxCore& controller_;
  std::function<void()> closed_;
  QuarbelText* position_ = nullptr;
  QuarbelText* step_ = nullptr;
  QuarbelText* increment_ = nullptr;
  QPushButton* stepUp_ = nullptr;
  QPushButton* stepDown_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  QPushButton* goHome_ = nullptr;
  QPushButton* setHome_ = nullptr;
};
