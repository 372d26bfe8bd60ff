#pragma once

#include <QFrame>
#include <QString>
#include <string>
#include <vector>

class QMenu;
class QPlainTextEdit;

// The model-text window: a captioned frame inside the state-diagram view with a free text editor, both scroll
// bars, and the context menu "Menu Edit ctrl". Parse and Close AND DISCARD are the view's to carry out.
class MyEditCtrl : public QFrame {
  Q_OBJECT

 public:
  explicit MyEditCtrl(QWidget* parent);

  QPlainTextEdit* Editor() const { return editor_; }
  QString Text() const;
  void SetLines(const std::vector<std::string>& lines);
  // Selects the first `length` characters of line `line`.
  void SelectLineStart(int line, int length);
  // The context menu as the right button opens it; the caller owns it.
  QMenu* ContextMenu();

 signals:
  void parseRequested();
  void closeRequested();

 private:
  QPlainTextEdit* editor_ = nullptr;
};
