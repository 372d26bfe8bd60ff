#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/mainview/MainViewCore.h"
#include "app/trace/CursorReadout.h"
#include "app/trace/TraceLayout.h"

class Button;
class QLabel;
class TraceWindow;
class ViewControlPanel;

// The main view: the trace area with its four trace windows, band buttons and draggable separators, the
// controls around it, and "NOT STORED ON FILE". Its core holds the logic; this widget shows it and
// forwards the user's input.
class CQuarbelView : public QWidget {
  Q_OBJECT

 public:
  CQuarbelView(MainViewContext context, std::unique_ptr<MainViewServices> services = nullptr,
               QWidget* parent = nullptr);
  ~CQuarbelView() override;

  MainViewCore& Core() { return *core_; }
  ViewControlPanel& Controls() { return *controls_; }
  TraceWindow* Trace(int channel) const { return traces_[channel]; }
  const CursorReadout& Readout() const { return *readout_; }
  Button* BandButton(int channel, TraceLayout::BandButton button) const { return bandButtons_[channel][button]; }
  QLabel* NotStoredLabel() const { return notStored_; }

  // The menu entries that show settings (check marks) follow the view through this.
  void SetMenuUpdater(std::function<void()> update) { menuUpdater_ = std::move(update); }
  // Runs a modal dialog with the refresh timer stopped.
  void WithoutRefreshTimer(const std::function<void()>& modal);
  // Starts the view's timers and shows the controls; the main frame calls it at the first drawing.
  void FirstDrawing();
  bool FirstDrawingDone() const { return firstDrawingDone_; }
  void RefreshControls();
  void UpdateMenus();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PlaceTraceWindows();
  void ShowSequenceMenu(int index);
  void ShowSetMenu(int set);
  void ShowGapFreeMenu();
  bool Idle() const;
  void ConnectReadout(int channel);

  std::unique_ptr<MainViewCore> core_;
  std::unique_ptr<CursorReadout> readout_;
  ViewControlPanel* controls_ = nullptr;
  std::array<TraceWindow*, TraceLayout::kMaxBands> traces_{};
  std::array<std::array<Button*, TraceLayout::kBandButtons>, TraceLayout::kMaxBands> bandButtons_{};
  QLabel* notStored_ = nullptr;
  std::function<void()> menuUpdater_;
  bool firstDrawingDone_ = false;
  std::optional<int> draggedSeparator_;
  int dragRow_ = 0;
};
