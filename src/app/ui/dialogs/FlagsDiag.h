#pragma once

#include <QDialog>
#include <vector>

#include "base/NumericField.h"
#include "settings/SettingsRecord.h"

class HostPort;
class QButtonGroup;
class QCheckBox;
class QuarbelText;
class SettingsSets;

// "Flags" (Ctrl+F): the display, storage, seal-test, Rs/Cm and sound switches of the current settings, on a copy
// that Edited() gives, and the profile's permission for several instances.
class FlagsDiag : public QDialog {
  Q_OBJECT

 public:
  FlagsDiag(const SettingsRecord& settings, bool multipleInstances, QWidget* parent = nullptr);

  const SettingsRecord& Edited();
  bool MultipleInstances() const;

  void accept() override;

  // The Ctrl+F command: the dialog on the current settings; on "OK" the copy goes back (SettingsEdits) and the
  // profile entry for several instances is written. True when "OK" closed it.
  static bool EditFlags(SettingsSets& sets, HostPort& host, QWidget* parent);

  // --- for tests
  QCheckBox* Box(const QString& text) const;
  QuarbelText* Field(const char* name) const;

 private:
  // A check box and the flag it sets; inverted boxes show the negation of the flag.
  struct Binding {
    QCheckBox* box;
    int SettingsRecord::*flag;
    bool inverted;
  };
  struct FieldBinding {
    QuarbelText* field;
    double SettingsRecord::*real;
    int SettingsRecord::*integer;
  };

  QWidget* BuildGeneralColumn();
  QWidget* BuildRsCmGroup();
  QWidget* BuildSoundGroup();
  QCheckBox* AddBox(const QString& text, int SettingsRecord::*flag, QWidget* parent, bool inverted = false);
  QuarbelText* AddField(NumericField rule, const char* name, double SettingsRecord::*real, QWidget* parent);
  QuarbelText* AddField(NumericField rule, const char* name, int SettingsRecord::*integer, QWidget* parent);
  QButtonGroup* AddChoice(const QString& first, const QString& second, int value, QWidget* parent);
  void Gather();

  SettingsRecord edited_;
  std::vector<Binding> boxes_;
  std::vector<FieldBinding> fields_;
  QCheckBox* multipleInstances_ = nullptr;
  QButtonGroup* rsCmMethod_ = nullptr;
  QButtonGroup* soundMode_ = nullptr;
};
