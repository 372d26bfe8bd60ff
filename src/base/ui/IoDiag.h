#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

// The modal value prompt: a read-only prompt line, an edit box that has the focus when the dialog opens, "OK" and
// "Cancel". An integer is shown in decimal and read with the integer conversion, a real shown with 10 significant
// digits and read with the real conversion, a text taken as typed. Cancel leaves the caller's value as it was.
class IoDiag : public QDialog {
  Q_OBJECT

 public:
  enum class Kind { Integer, Real, Text };

  IoDiag(Kind kind, const QString& prompt, const QString& shown, QWidget* parent = nullptr);

  static std::optional<int> AskInteger(QWidget* parent, const std::string& prompt, int value);
  static std::optional<double> AskReal(QWidget* parent, const std::string& prompt, double value);
  static std::optional<std::string> AskText(QWidget* parent, const std::string& prompt, const std::string& value);

  // How each kind shows its value.
  static QString Shown(int value);
  static QString Shown(double value);

  QLineEdit* PromptLine() const { return prompt_; }
  QLineEdit* ValueEdit() const { return edit_; }
  int IntegerValue() const;
  double RealValue() const;
  std::string TextValue() const;

 private:
  Kind kind_;
  QLineEdit* prompt_ = nullptr;
  QLineEdit* edit_ = nullptr;
};
