#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "stim/editor/PgfEditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class PulseDrawWnd;

// "Pulse Generator File", the stimulation editor: shows its PgfEditor and hands every entry and button to it,
// with the protocol drawing following each change. "OK" accepts (the opener then puts the working copy in
// place), "Cancel" or closing the window rejects.
class PgfDiag : public QDialog {
  Q_OBJECT

 public:
  PgfDiag(PgfEditor& editor, QWidget* parent = nullptr);
  ~PgfDiag() override;

  // The new-sequence prompt opens as soon as the dialog is shown.
  void AskForNameAtOpen() { askForName_ = true; }
  // Asked before "OK" closes the dialog; false keeps it open (the check tells the user why).
  void SetAcceptCheck(std::function<bool()> check) { acceptCheck_ = std::move(check); }

  PulseDrawWnd* DrawingWindow() const { return drawing_; }
  QLineEdit* FieldEdit(PgfEditor::Field field) const { return fields_[static_cast<int>(field)]; }
  QLineEdit* SegmentEdit(int column, PgfEditor::Row row) const { return columns_[column].rows[static_cast<int>(row)]; }
  QComboBox* ClassList(int column) const { return columns_[column].classList; }
  QPushButton* SequenceButton(int position) const { return sequenceButtons_[position]; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct ColumnWidgets {
    QPushButton* insert = nullptr;
    QPushButton* remove = nullptr;
    QLabel* number = nullptr;
    QComboBox* classList = nullptr;
    std::array<QLineEdit*, PgfEditor::kRows> rows{};
  };

  QWidget* MakeSequenceRow();
  QWidget* MakeListButtons();
  QWidget* MakeSequenceGroups();
  QWidget* MakeSegmentGroup();
  QWidget* MakeGapFreeFields();
  QPushButton* MakeButton(const QString& text, const QString& name, void (PgfEditor::*action)());
  QLineEdit* MakeField(PgfEditor::Field field, const QString& name);
  QCheckBox* MakeFlag(PgfEditor::Flag flag, const QString& text, const QString& name);
  QLineEdit* MakeReadOnly(const QString& name);
  // Runs one editor operation and shows the result.
  void Run(const std::function<void()>& operation);
  // A field that still has the focus hands its text over before the dialog closes.
  void TakeFocusedField();
  void FitOnScreen();
  void Show();
  void ShowSequenceButtons();
  void ShowColumns();

  PgfEditor& editor_;
  std::array<QLineEdit*, PgfEditor::kFieldCount> fields_{};
  std::vector<std::pair<QCheckBox*, PgfEditor::Flag>> flags_;
  std::array<QPushButton*, PgfEditor::kShown> sequenceButtons_{};
  std::array<QLabel*, PgfEditor::kShown> sequenceNumbers_{};
  std::array<ColumnWidgets, PgfEditor::kShown> columns_{};
  QLineEdit* maxPoints_ = nullptr;
  QLineEdit* maxTime_ = nullptr;
  QLineEdit* gapFreePoints_ = nullptr;
  QPushButton* paste_ = nullptr;
  PulseDrawWnd* drawing_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::function<bool()> acceptCheck_;
  bool askForName_ = false;
  bool shown_ = false;
  bool showing_ = false;
};
