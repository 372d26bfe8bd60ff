/*
 * Hosts the trace windows, their band buttons and the control panel, and passes user input on to
 * the MainViewCore it owns. The core and its display answer through hooks set in the constructor:
 * a changed layout comes back as PlaceTraceWindows(), changed state as RefreshControls(). A resize
 * feeds strip heights and client size to the display. The view itself paints only the background
 * and the separators, and handles their dragging. Modal dialogs run with the refresh timer
 * stopped.
 */
#include "app/ui/view/CQuarbelView.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app/ui/dialogs/GapFreeParametersDiag.h"
#include "app/ui/view/TraceWindow.h"
#include "app/ui/view/ViewControlPanel.h"
#include "base/ui/Button.h"
#include "settings/SettingsSets.h"

namespace {

// Indexed by the BandButton value, so the order has to follow that enum.
constexpr const char* kBandButtonTexts[TraceLayout::kBandButtons] = {"+", "-", "^", "v"};

}  // namespace

CQuarbelView::CQuarbelView(MainViewContext context, std::unique_ptr<MainViewServices> services, QWidget* parent)
    : QWidget(parent), core_(std::make_unique<MainViewCore>(context, std::move(services))) {
  setObjectName("CQuarbelView");
  setMouseTracking(true);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  TraceDisplay& display = core_->Display();
  readout_ = std::make_unique<CursorReadout>(display);
  // Windows and buttons for all kMaxBands channels are made once; later layouts only move, show or
  // hide them.
  for (int channel = 0; channel < TraceLayout::kMaxBands; ++channel) {
    traces_[channel] = new TraceWindow(channel, this);
    display.SetCanvas(channel, &traces_[channel]->Canvas());
    ConnectReadout(channel);
    for (int b = 0; b < TraceLayout::kBandButtons; ++b) {
      // A sibling of the trace window created after it, so it is stacked on top and gets the
      // clicks.
      auto* button = new Button(kBandButtonTexts[b], this);
      button->setObjectName(QString("Band%1%2").arg(channel).arg(b));
      button->setFixedSize(TraceLayout::kButtonSize, TraceLayout::kButtonSize);
      bandButtons_[channel][b] = button;
      connect(button, &QPushButton::clicked, this, [this, channel, b] {
        DisplayControls& controls = core_->Controls();
        switch (b) {
          case TraceLayout::kZoomIn:
            // The steps of each button pair are opposite: 2.0 * 0.5 = 1 for the zoom, 0.1 - 0.1 =
            // 0 for the shift.
            controls.ZoomChannel(channel, 2.0);
            break;
          case TraceLayout::kZoomOut:
            controls.ZoomChannel(channel, 0.5);
            break;
          case TraceLayout::kShiftUp:
            controls.ShiftChannel(channel, 0.1);
            break;
          default:
            controls.ShiftChannel(channel, -0.1);
            break;
        }
      });
    }
  }
  display.SetNumbersSink(
      [this](int channel, const std::string& text) { traces_[channel]->ShowNumbers(QString::fromStdString(text)); });
  notStored_ = new QLabel("NOT STORED ON FILE", this);
  notStored_->setObjectName("NotStored");
  notStored_->setStyleSheet("color: red; font-weight: bold; background: transparent;");
  // No layout manages this label, and PlaceTraceWindows() only moves it, so it takes its size
  // here, after the style sheet has made the text bold.
  notStored_->adjustSize();
  notStored_->hide();

  controls_ = new ViewControlPanel(*core_, *this);
  connect(controls_, &ViewControlPanel::sequenceMenuRequested, this, &CQuarbelView::ShowSequenceMenu);
  connect(controls_, &ViewControlPanel::setMenuRequested, this, &CQuarbelView::ShowSetMenu);
  connect(controls_, &ViewControlPanel::gapFreeMenuRequested, this, &CQuarbelView::ShowGapFreeMenu);

  // Hooks are installed only now because they use controls_, notStored_ and the trace windows,
  // which must exist before the first call.
  MainViewCore::Hooks hooks;
  hooks.refreshControls = [this] { RefreshControls(); };
  hooks.relabelSequences = [this] { controls_->RelabelSequences(); };
  hooks.updateMenus = [this] { UpdateMenus(); };
  hooks.elapsedChanged = [this] { controls_->ShowElapsed(); };
  core_->SetHooks(hooks);
  TraceDisplay::ViewHooks viewHooks;
  viewHooks.layoutChanged = [this] { PlaceTraceWindows(); };
  viewHooks.clearTraceArea = [this] { update(); };
  viewHooks.controlsChanged = [this] { RefreshControls(); };
  display.SetViewHooks(viewHooks);
  controls_->RelabelSequences();
  RefreshControls();
}

CQuarbelView::~CQuarbelView() {
  // The trace windows go with the widget tree; the core must not draw on them afterwards.
  for (int channel = 0; channel < TraceLayout::kMaxBands; ++channel) {
    core_->Display().SetCanvas(channel, nullptr);
    traces_[channel]->SetPointerHandler({});
    traces_[channel]->SetOverlaySource({});
  }
  // Empty hooks keep the core from calling into a partly destroyed view while the members go.
  core_->SetHooks({});
  core_->Display().SetViewHooks({});
  core_->Display().SetNumbersSink({});
}

bool CQuarbelView::Idle() const { return core_->Commands().Idle(); }

void CQuarbelView::ConnectReadout(int channel) {
  TraceWindow* window = traces_[channel];
  window->SetOverlaySource([this, channel] { return readout_->OverlayFor(channel); });
  // The cursor line and the values are shown in every trace window, so each pointer event repaints them all.
  window->SetPointerHandler([this, channel](TraceWindow::Pointer pointer, int x) {
    switch (pointer) {
      case TraceWindow::Pointer::Move:
        readout_->MoveTo(channel, x);
        break;
      case TraceWindow::Pointer::Leave:
        readout_->Leave();
        break;
      case TraceWindow::Pointer::Click:
        readout_->Click(channel, x);
        break;
      case TraceWindow::Pointer::ClearMarks:
        readout_->ClearMarks();
        break;
    }
    for (TraceWindow* trace : traces_) trace->update();
  });
}

// `modal` has to block until its dialog closes: the timer restarts right after it returns, and
// callers capture locals by reference. If work is under way by then, the timer stays off.
void CQuarbelView::WithoutRefreshTimer(const std::function<void()>& modal) {
  core_->Commands().KillRefreshTimer();
  modal();
  if (Idle()) core_->Commands().StartRefreshTimer();
}

void CQuarbelView::FirstDrawing() {
  if (firstDrawingDone_) return;
  // Set before the calls below, so a nested call returns at once.
  firstDrawingDone_ = true;
  core_->Commands().StartViewTimers();
  controls_->RelabelSequences();
  RefreshControls();
}

void CQuarbelView::RefreshControls() {
  controls_->Refresh();
  // A control shown or hidden may change how many rows the strips need.
  const TraceDisplay& display = core_->Display();
  // Compared first so that an ordinary refresh doesn't redraw the traces. The handler ignores its
  // event, which makes nullptr acceptable.
  if (controls_->TopHeight(width()) != display.TopMargin() ||
      controls_->BottomHeight(width()) != display.BottomMargin())
    resizeEvent(nullptr);
  notStored_->setVisible(core_->State().notStoredShown);
  notStored_->raise();
}

void CQuarbelView::UpdateMenus() {
  if (menuUpdater_) menuUpdater_();
}

void CQuarbelView::PlaceTraceWindows() {
  const TraceLayout& layout = core_->Display().Layout();
  // Runs over all channels, also those beyond BandCount(), to hide what an earlier layout showed:
  // with two bands, channels 0 and 1 may show and the rest are hidden.
  for (int channel = 0; channel < TraceLayout::kMaxBands; ++channel) {
    const bool shown = channel < layout.BandCount();
    const PixelRect& band = layout.Band(channel);
    traces_[channel]->setGeometry(band.left, band.top, band.width, band.height);
    traces_[channel]->setVisible(shown && band.height > 0);
    for (int b = 0; b < TraceLayout::kBandButtons; ++b) {
      const auto which = static_cast<TraceLayout::BandButton>(b);
      const PixelRect r = layout.ButtonRect(channel, which);
      bandButtons_[channel][b]->setGeometry(r.left, r.top, r.width, r.height);
      bandButtons_[channel][b]->setVisible(layout.ButtonVisible(channel, which));
    }
  }
  const int right =
      layout.BandCount() > 1 ? TraceLayout::kRightMarginSeveralChannels : TraceLayout::kRightMarginOneChannel;
  controls_->Place(width(), height(), right);
  // 10 pixels into the trace area, below the sequence strip however high it is.
  notStored_->move(200, core_->Display().TopMargin() + 10 - notStored_->fontMetrics().ascent());
  notStored_->raise();
  update();
}

void CQuarbelView::resizeEvent(QResizeEvent*) {
  // The strip heights depend on the width, so they are computed anew for each resize, before the
  // client size is passed on.
  core_->Display().SetStripHeights(controls_->TopHeight(width()), controls_->BottomHeight(width()));
  core_->Display().SetClientSize(width(), height());
  if (Idle()) {
    core_->Display().RedrawFromBuffers();
  } else {
    core_->Display().ClearScreen();
  }
}

void CQuarbelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Needed because automatic background filling is off.
  painter.fillRect(rect(), Qt::white);
  const TraceLayout& layout = core_->Display().Layout();
  if (layout.BandCount() < 2) return;
  painter.setPen(QPen(QColor(0, 0, 255), 2));
  const int left = layout.SeparatorLeft();
  // Separator n lies between bands n - 1 and n, so three bands give two lines. The dragged one
  // follows the mouse; the layout keeps its old row until the drop.
  for (int separator = 1; separator < layout.BandCount(); ++separator) {
    const int row = draggedSeparator_ == separator ? dragRow_ : layout.SeparatorRow(separator);
    painter.drawLine(left, row, left + TraceLayout::kSeparatorWidth, row);
  }
}

void CQuarbelView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    draggedSeparator_ = core_->Display().Layout().SeparatorAt(at.x(), at.y());
    if (draggedSeparator_) {
      dragRow_ = at.y();
      // With the mouse grabbed, the release arrives even outside the view, so a drag can't be left
      // hanging there.
      grabMouse(Qt::SizeVerCursor);
      update();
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void CQuarbelView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (draggedSeparator_) {
    dragRow_ = at.y();
    update();
    return;
  }
  // Reached without a pressed button because mouse tracking is on.
  const bool onSeparator = core_->Display().Layout().SeparatorAt(at.x(), at.y()).has_value();
  if (onSeparator) {
    setCursor(Qt::SizeVerCursor);
  } else {
    unsetCursor();
  }
}

void CQuarbelView::mouseReleaseEvent(QMouseEvent* event) {
  if (!draggedSeparator_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const int separator = *draggedSeparator_;
  // The drag ends before the drop, so anything DropSeparator() triggers already sees the layout's
  // own row. The row passed may lie outside the view.
  draggedSeparator_.reset();
  releaseMouse();
  core_->Display().DropSeparator(separator, event->position().toPoint().y());
  core_->Controls().Changed();
}

void CQuarbelView::ShowSequenceMenu(int index) {
  QMenu menu(this);
  QAction* edit = menu.addAction("E&dit");
  MainViewServices& services = core_->Services();
  edit->setEnabled(services.Has(ViewService::StimulationEditor) && Idle());
  // A dismissed menu returns null, and a disabled entry can't be chosen, so the editor opens only
  // if the view was idle when the menu appeared.
  if (menu.exec(QCursor::pos()) == edit) WithoutRefreshTimer([&] { services.OpenStimulationEditor(index); });
}

void CQuarbelView::ShowSetMenu(int set) {
  QMenu menu(this);
  QAction* edit = menu.addAction("E&dit");
  MainViewServices& services = core_->Services();
  edit->setEnabled(services.Has(ViewService::SettingsDialog) && Idle());
  if (menu.exec(QCursor::pos()) == edit) {
    WithoutRefreshTimer([&] { services.EditSettings(set); });
    // Done whatever the dialog's outcome.
    RefreshControls();
  }
}

void CQuarbelView::ShowGapFreeMenu() {
  QMenu menu(this);
  QAction* edit = menu.addAction("E&dit");
  edit->setEnabled(Idle());
  if (menu.exec(QCursor::pos()) != edit) return;
  // Built here and not through a service, so being idle is the only condition for the entry.
  GapFreeParametersDiag dialog(core_->Settings(), this);
  WithoutRefreshTimer([&] { dialog.exec(); });
}
