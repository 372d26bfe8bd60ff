/*
 * Shows the stored message lines and an online plot as two pages of one widget. A change in the
 * store posts a refresh to the user-interface thread, where RefreshNow compares revisions and
 * refills the text box only if something changed. The first time the view is shown it also runs an
 * action set from outside.
 */
#include "app/ui/CommandView.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/MessageLineStore.h"

CommandView::CommandView(MessageLineStore& store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName("CommandView");
  pages_ = new QStackedWidget(this);
  textBox_ = new QPlainTextEdit(pages_);
  textBox_->setObjectName("MessageText");
  textBox_->setReadOnly(true);
  textBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
  textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  plotPage_ = new QWidget(pages_);
  plotPage_->setObjectName("OnlinePlotPage");
  plotPage_->setBackgroundRole(QPalette::Base);
  plotPage_->setAutoFillBackground(true);
  pages_->addWidget(textBox_);
  pages_->addWidget(plotPage_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);

  // The store may change on a worker thread once the window is closing; the refresh is always posted
  // to the user-interface thread, and the weak pointer tells whether the view still exists there.
  QPointer<CommandView> self(this);
  store_.SetChangeListener([self] {
    QMetaObject::invokeMethod(
        qApp,
        [self] {
          if (self) self->RefreshNow();
        },
        Qt::QueuedConnection);
  });
  RefreshNow();
}

// Stops new notifications; a refresh already queued finds its weak pointer null and does nothing.
CommandView::~CommandView() { store_.SetChangeListener({}); }

void CommandView::ToggleMode() {
  mode_ = mode_ == Mode::Messages ? Mode::OnlinePlot : Mode::Messages;
  // plotPage_ becomes null if the page is deleted elsewhere; the mode then still changes, but no
  // page is switched to.
  if (mode_ == Mode::Messages || plotPage_ != nullptr)
    pages_->setCurrentWidget(mode_ == Mode::Messages ? static_cast<QWidget*>(textBox_) : plotPage_.data());
  if (mode_ == Mode::Messages) {
    // A value the store's revision will not match, so RefreshNow cannot return early and the text
    // is filled again.
    shownRevision_ = ~std::uint64_t{0};
    RefreshNow();
  }
}

void CommandView::SetPlotPage(QWidget* page) {
  if (page == nullptr || page == plotPage_) return;
  // Determined before the old page is removed, because removal makes the stack choose another
  // current page. The old page is deleted here, and the stack becomes the parent of the new one.
  const bool showing = plotPage_ != nullptr && pages_->currentWidget() == plotPage_;
  if (plotPage_ != nullptr) {
    pages_->removeWidget(plotPage_);
    plotPage_->deleteLater();
  }
  plotPage_ = page;
  pages_->addWidget(plotPage_);
  if (showing) pages_->setCurrentWidget(plotPage_);
}

void CommandView::RefreshNow() {
  // Read before the lines: a line added in between carries a newer revision, so the next refresh
  // picks it up.
  const std::uint64_t revision = store_.Revision();
  if (revision == shownRevision_) return;
  shownRevision_ = revision;
  QStringList lines;
  for (const auto& line : store_.Lines()) lines << QString::fromStdString(line);
  textBox_->setPlainText(lines.join('\n'));
  textBox_->verticalScrollBar()->setValue(textBox_->verticalScrollBar()->maximum());
}

void CommandView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstDrawingDone_) return;
  // Set before the action runs, so a show event during it cannot start it twice. The refresh
  // afterwards shows lines the action wrote without waiting for the queued one.
  firstDrawingDone_ = true;
  if (firstDrawing_) firstDrawing_();
  RefreshNow();
}
