#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "analysis/OnlinePanelCommands.h"

class OnlineAnalysis;
class OnlinePlotWindow;
class QCheckBox;
class QComboBox;
class QPushButton;
class QuarbelText;
class SettingsSets;

// The message window's online page: the control strip ("offs. rel x", "offs. rel y", "Invert y", the lists "X" and
// "Y", "multiplier" and "offset" with "+", "-", "^", "v", "Reset" and "Refresh") over the online analysis window. An
// edited value goes to the settings when its field is left, and the plot is drawn again; the plot is also drawn
// again after every analysed sweep.
class OnlinePanel : public QWidget {
  Q_OBJECT

 public:
  OnlinePanel(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent = nullptr);
  ~OnlinePanel() override;

  OnlinePlotWindow* Plot() const { return plot_; }
  // The controls show the current settings again.
  void RefreshControls();
  void Redraw();

  // --- for tests
  QuarbelText* XOffsetField() const { return xOffset_; }
  QuarbelText* YOffsetField() const { return yOffset_; }
  QuarbelText* MultiplierField() const { return multiplier_; }
  QuarbelText* OffsetField() const { return offset_; }
  QCheckBox* InvertBox() const { return invert_; }
  QComboBox* XList() const { return xList_; }
  QComboBox* YList() const { return yList_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  QPushButton* Button(const QString& text, std::function<void()> action);
  // Runs a command of the strip, then shows the settings and draws the plot again.
  void Apply(const std::function<void(OnlinePanelCommands&)>& command);

  OnlineAnalysis& analysis_;
  SettingsSets& settings_;
  OnlinePanelCommands commands_;
  OnlinePlotWindow* plot_ = nullptr;
  QuarbelText* xOffset_ = nullptr;
  QuarbelText* yOffset_ = nullptr;
  QCheckBox* invert_ = nullptr;
  QComboBox* xList_ = nullptr;
  QComboBox* yList_ = nullptr;
  QuarbelText* multiplier_ = nullptr;
  QuarbelText* offset_ = nullptr;
};
