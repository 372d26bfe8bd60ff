#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class MessageLineStore;
class QPlainTextEdit;
class QStackedWidget;

// The message pane: the stored message lines in a read-only text box with the newest line visible, or
// (the other display mode) the online plot page. The lines survive switching between the two.
class CommandView : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { Messages = 0, OnlinePlot = 1 };

  explicit CommandView(MessageLineStore& store, QWidget* parent = nullptr);
  ~CommandView() override;

  // Runs once, at the pane's first drawing (the interface line of the start-up).
  void SetFirstDrawingAction(std::function<void()> action) { firstDrawing_ = std::move(action); }

  Mode CurrentMode() const { return mode_; }
  void ToggleMode();
  // The online analysis puts its plot here; until then the page is empty.
  void SetPlotPage(QWidget* page);
  QWidget* PlotPage() const { return plotPage_; }
  QPlainTextEdit* TextBox() const { return textBox_; }

  // Rebuilds the text from the store when it changed since the last refresh.
  void RefreshNow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  MessageLineStore& store_;
  QStackedWidget* pages_ = nullptr;
  QPlainTextEdit* textBox_ = nullptr;
  QPointer<QWidget> plotPage_;  // a page set from outside may be taken down before the view
  Mode mode_ = Mode::Messages;
  std::uint64_t shownRevision_ = ~std::uint64_t{0};
  bool firstDrawingDone_ = false;
  std::function<void()> firstDrawing_;
};
