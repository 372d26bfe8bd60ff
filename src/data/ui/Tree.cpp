/*
 * Puts the data tree into a pane and connects it to the core that holds its rules. Clicks, keys
 * and selection changes go from the control to core_, which works on the tree through items_.
 * Updates come from the document's dataTreeChanged signal, from the first showing of the pane and
 * from a timer that watches the stored byte count. The menu actions call the core or the
 * document's export commands.
 */
#include "data/ui/Tree.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "data/ui/CQuarbelDoc.h"
#include "data/ui/QtTreeControl.h"

namespace {

// Where the control sits in the pane.
const QRect kControlRect(10, 1, 240, 339);

// The tree control of the pane: a right click leaves the selection as it is and asks for the pop-up menu,
// Return asks for the selection to be shown.
class TreeWidget : public QTreeWidget {
 public:
  TreeWidget(QWidget* parent, std::function<void(const QPoint&)> rightClick, std::function<void()> returnPressed)
      : QTreeWidget(parent), rightClick_(std::move(rightClick)), returnPressed_(std::move(returnPressed)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::RightButton) {
      QTreeWidget::mousePressEvent(event);
      return;
    }
    // The base class is not called, because it would make the item under the pointer current.
    event->accept();
    rightClick_(event->globalPosition().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base class has not seen the right button's press, so it does not get the release either.
    if (event->button() == Qt::RightButton)
      event->accept();
    else
      QTreeWidget::mouseReleaseEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // The menu key; a mouse's right click has been handled at the press.
    if (event->reason() == QContextMenuEvent::Keyboard) {
      // The menu opens at the middle of the current item, or at the top left corner of the
      // viewport when there is no current item or it has no visible rectangle.
      const QRect shown = currentItem() != nullptr ? visualItemRect(currentItem()) : QRect();
      rightClick_(viewport()->mapToGlobal(shown.isValid() ? shown.center() : QPoint(0, 0)));
    }
    event->accept();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // The key ends here, so the base class does not act on it as well.
      event->accept();
      returnPressed_();
      return;
    }
    QTreeWidget::keyPressEvent(event);
  }

 private:
  std::function<void(const QPoint&)> rightClick_;
  std::function<void()> returnPressed_;
};

}  // namespace

Tree::Tree(CQuarbelDoc& document, QWidget* parent) : QWidget(parent), document_(document) {
  setObjectName("DataTree");
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // The control is made before core_ exists. That works because the callbacks are only stored now
  // and look up core_ when an event runs them.
  auto* control = new TreeWidget(
      this, [this](const QPoint& at) { RightClick(at); }, [this] { core_->ReturnPressed(); });
  control_ = control;
  control_->setObjectName("DataTreeControl");
  control_->setGeometry(kControlRect);
  control_->setHeaderHidden(true);
  control_->setColumnCount(1);
  control_->setRootIsDecorated(true);
  control_->setSelectionMode(QAbstractItemView::SingleSelection);
  control_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  control_->setUniformRowHeights(true);
  setFocusProxy(control_);

  // The order matters: the core works on items_, and the connections below use core_ as soon as a
  // signal arrives. On destruction the members go in reverse, the core before items_.
  items_ = std::make_unique<QtTreeControl>(*control_);
  core_ = std::make_unique<DataTreeCore>(document.Data(), document.Commands(), *items_);
  connect(control_, &QTreeWidget::currentItemChanged, this, [this] { core_->SelectionChanged(); });
  connect(control_, &QTreeWidget::itemExpanded, this, [this] { core_->ItemExpanded(); });
  connect(&document, &CQuarbelDoc::dataTreeChanged, this, [this] { core_->DataFileChanged(); });
  BuildMenus(document);

  refresh_ = new QTimer(this);
  connect(refresh_, &QTimer::timeout, this, [this] { RefreshWhenGrown(); });
  // The timer also runs while the pane is hidden, until StopUpdates.
  refresh_->start(kRefreshMs);
}

// Defined here because the unique_ptr members need the complete type of QtTreeControl to delete
// it.
Tree::~Tree() = default;

void Tree::BuildMenus(CQuarbelDoc& document) {
  // The actions keep references to the core and to the document's command objects, so this runs
  // after core_ is made, and the document must outlive the pane.
  DataTreeCore& core = *core_;
  DataExportCommands& exports = document.DataExports();
  AbfExportCommands& abf = document.AbfExports();
  rootMenu_ = new QMenu("RIGHT_ROOT", this);
  rootMenu_->addAction("Delete all data", this, [&core] { core.DeleteSelected(); });
  rootMenu_->addAction("Export all series as abf", this, [&abf] { abf.ExportAllSeriesAbf(); });
  itemMenu_ = new QMenu("Tree", this);
  itemMenu_->addAction("Display traces", this, [&core] { core.DisplayTraces(false); });
  itemMenu_->addAction("Edit entry name", this, [&core] { core.EditEntryName(); });
  itemMenu_->addAction("Edit comment", this, [&core] { core.EditComment(); });
  itemMenu_->addAction("Export to file", this, [&exports] { exports.ExportSelected(); });
  itemMenu_->addAction("Copy active channel to clipboard", this, [&exports] { exports.CopyActiveChannel(); });
  itemMenu_->addAction("Copy active channel for Ana", this, [&exports] { exports.CopyActiveChannel(); });
  itemMenu_->addAction("Show series info", this, [&exports] { exports.ShowSeriesInfo(); });
  itemMenu_->addSeparator();
  itemMenu_->addAction("Copy pulse-protocol", this, [&core] { core.CopyPulseProtocol(); });
  itemMenu_->addSeparator();
  itemMenu_->addAction("Delete", this, [&core] { core.DeleteSelected(); });
}

void Tree::RightClick(const QPoint& globalPosition) {
  switch (core_->RightClicked()) {
    case DataTreeCore::PopupMenu::kNone:
      return;
    case DataTreeCore::PopupMenu::kRoot:
      // popup returns at once; the chosen action runs later from the event loop.
      rootMenu_->popup(globalPosition);
      return;
    case DataTreeCore::PopupMenu::kTree:
      itemMenu_->popup(globalPosition);
      return;
  }
}

void Tree::StopUpdates() { refresh_->stop(); }

void Tree::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the pane appears, but only the first one fills the tree.
  if (!firstDraw_) return;
  firstDraw_ = false;
  core_->UpdateTree(false);
}

void Tree::RefreshWhenGrown() {
  const std::int64_t bytes = document_.Data().DataBytes();
  // Compares for any difference, so a smaller count updates the tree too. bytesShown_ starts at
  // -1, so a first count of 0 already differs and updates; if the next tick finds 0 again, nothing
  // is done.
  if (bytes == bytesShown_) return;
  bytesShown_ = bytes;
  core_->UpdateTree(false);
}
