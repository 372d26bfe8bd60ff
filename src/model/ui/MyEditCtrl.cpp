/*
 * Provides a plain text editor with a caption, a close button and its own context menu. It edits
 * text only: Parse and both ways of closing just emit signals, and the receiver decides what
 * happens to the text and the window. Text enters as a list of lines through SetLines() and leaves
 * as one string through Text().
 */
#include "model/ui/MyEditCtrl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

MyEditCtrl::MyEditCtrl(QWidget* parent) : QFrame(parent) {
  setObjectName("MyEditCtrl");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  auto* caption = new QHBoxLayout;
  caption->addWidget(new QLabel("Model text", this), 1);
  auto* close = new QToolButton(this);
  close->setObjectName("CloseTextWindow");
  close->setText("x");
  close->setToolTip("Close AND DISCARD");
  caption->addWidget(close);
  layout->addLayout(caption);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("ModelTextEditor");
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Replaces the editor's built-in menu with the signal handled below.
  editor_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(editor_, 1);
  connect(close, &QToolButton::clicked, this, &MyEditCtrl::closeRequested);
  connect(editor_, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = ContextMenu();
    // The point is given relative to the viewport of the scroll area, not to its frame, so it must
    // be mapped from there.
    menu->exec(editor_->viewport()->mapToGlobal(at));
    delete menu;
  });
}

QString MyEditCtrl::Text() const { return editor_->toPlainText(); }

void MyEditCtrl::SetLines(const std::vector<std::string>& lines) {
  QString text;
  // Each line ends in a line break, the last one too, so two lines appear as two lines with an
  // empty one after them.
  for (const std::string& line : lines) text += QString::fromStdString(line) + '\n';
  // setPlainText() also clears the undo history, so Undo cannot bring back the text from before
  // this call.
  editor_->setPlainText(text);
}

void MyEditCtrl::SelectLineStart(int line, int length) {
  const QTextBlock block = editor_->document()->findBlockByNumber(line);
  // Lines count from 0; a number past the end leaves cursor and selection as they were.
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  // A line break counts as one character, so a length beyond the end of the line runs on into the
  // next.
  cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, length);
  editor_->setTextCursor(cursor);
}

QMenu* MyEditCtrl::ContextMenu() {
  auto* menu = new QMenu("Menu Edit ctrl", this);
  menu->addAction("Copy", editor_, &QPlainTextEdit::copy);
  menu->addAction("Cut", editor_, &QPlainTextEdit::cut);
  menu->addAction("Paste", editor_, &QPlainTextEdit::paste);
  menu->addAction("Undo", editor_, &QPlainTextEdit::undo);
  menu->addAction("Select All", editor_, &QPlainTextEdit::selectAll);
  menu->addAction("Delete all text", editor_, [this] {
    // Through the cursor, so that Undo brings the text back.
    QTextCursor cursor = editor_->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
  });
  // textCursor() returns a copy, but removing through it still changes the document. Without a
  // selection nothing happens.
  menu->addAction("Delete", editor_, [this] { editor_->textCursor().removeSelectedText(); });
  menu->addSeparator();
  menu->addAction("Parse", this, &MyEditCtrl::parseRequested);
  menu->addAction("Close AND DISCARD", this, &MyEditCtrl::closeRequested);
  return menu;
}
