#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "base/NumericField.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsSets.h"

class HostPort;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QuarbelText;

// "Settings" (F8): the channel sources and gains with their descriptors, the auxiliary parameters, the general
// scaling, mode, test and zap pulses, gap-free parameters and the parameter-file and command-file choices of one
// settings set. It works on a copy of the set, which Edited() gives; "Load" reads a file into the set itself and
// shows it, "Save" closes like "OK" with the result kSaved.
class SettingsDiag : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kChannelRows = 8;
  static constexpr int kParameterRows = 4;
  static constexpr int kSaved = 2;

  // The controls of one descriptor row; enabled only on the parameter rows.
  struct DescriptorRow {
    QCheckBox* enabled = nullptr;
    QuarbelText* adc = nullptr;
    QLineEdit* unit = nullptr;
    QuarbelText* sourceAdc = nullptr;
    QComboBox* source = nullptr;
    QuarbelText* defaultValue = nullptr;
    QLineEdit* table = nullptr;
    QPushButton* change = nullptr;
    int openedKind = 0;  // the kind when the row was filled; kept unless another source is chosen
    int shownIndex = 0;  // the list entry shown for it then
  };

  SettingsDiag(SettingsSets& sets, int set, const InterfaceVoltageRanges& ranges, HostPort& host,
               QWidget* parent = nullptr);

  // The record as the controls show it.
  const SettingsRecord& Edited();
  // "Load" read a file into the set.
  bool Loaded() const { return loaded_; }

  void accept() override;

  // The F8 command and the set buttons' "E&dit": the dialog on set `set`, shown again for as long as the set's
  // reopen flag is set after it closes ("Save" sets it). True when the set changed ("OK", "Save" or "Load").
  static bool EditSettings(SettingsSets& sets, int set, const InterfaceVoltageRanges& ranges, HostPort& host,
                           QWidget* parent);

  // --- for tests
  QTabWidget* Tabs() const { return tabs_; }
  const DescriptorRow& ChannelRow(int row) const { return channels_[row]; }
  const DescriptorRow& ParameterRow(int row) const { return parameters_[row]; }
  QuarbelText* Field(const char* name) const;
  QPushButton* LoadButton() const { return load_; }
  QPushButton* SaveButton() const { return save_; }

 private:
  // A numeric field and the record field it edits.
  struct Binding {
    QuarbelText* field;
    double SettingsRecord::*real;
    int SettingsRecord::*integer;
  };

  QWidget* BuildDescriptorPage();
  QWidget* BuildGeneralPage();
  QWidget* BuildGeneralGroup();
  QWidget* BuildModeAndMiscGroups();
  QWidget* BuildPulseGroups();
  QWidget* BuildGapFreeGroup();
  QWidget* BuildFileChoices();
  DescriptorRow BuildChannelRow(QWidget* parent);
  DescriptorRow BuildParameterRow(const QString& name, QWidget* parent);
  void BuildRowTail(DescriptorRow& row, const QStringList& sources, QWidget* parent);
  QuarbelText* Bind(NumericField rule, const char* name, double SettingsRecord::*real, QWidget* parent);
  QuarbelText* Bind(NumericField rule, const char* name, int SettingsRecord::*integer, QWidget* parent);
  void Fill();
  void FillRow(DescriptorRow& row, const ChannelDescriptor& descriptor);
  void GatherRow(const DescriptorRow& row, ChannelDescriptor& descriptor) const;
  void Gather();
  void ShowPointsPerSweep();
  void ChooseTable(const DescriptorRow& row);
  void Load();
  void Save();
  void ChooseParametersFile();
  void ChooseCommandFile();
  static std::array<ChannelDescriptor*, kParameterRows> ParameterDescriptors(SettingsRecord& record);

  SettingsSets& sets_;
  int set_;
  InterfaceVoltageRanges ranges_;
  HostPort& host_;
  SettingsRecord edited_;
  bool loaded_ = false;

  QTabWidget* tabs_ = nullptr;
  std::array<DescriptorRow, kChannelRows> channels_{};
  std::array<DescriptorRow, kParameterRows> parameters_{};
  std::vector<Binding> bindings_;
  QLineEdit* adcRange_ = nullptr;
  QLineEdit* dacRange_ = nullptr;
  QButtonGroup* clampMode_ = nullptr;
  QComboBox* pulseType_ = nullptr;
  QLineEdit* pointsPerSweep_ = nullptr;
  QCheckBox* writeParameters_ = nullptr;
  QLineEdit* parametersFile_ = nullptr;
  QLineEdit* commandFile_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* save_ = nullptr;
};
