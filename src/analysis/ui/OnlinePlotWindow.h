#pragma once

#include <QWidget>
#include <functional>

#include "analysis/OnlinePlotLayout.h"

class OnlineAnalysis;
class SettingsSets;

// The online analysis window: the analysed sweeps of the current series as circles of the chosen y over the
// chosen x, with axes, the zero line and "NO DATA" while nothing is analysed. Its pop-up menu copies the values
// to the clipboard or opens the settings.
class OnlinePlotWindow : public QWidget {
  Q_OBJECT

 public:
  OnlinePlotWindow(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent = nullptr);
  ~OnlinePlotWindow() override;

  // Whether storing is off while a writable data file exists; unset, it is not.
  void SetNotStoredQuery(std::function<bool()> query) { notStored_ = std::move(query); }
  // What "Edit settings" of the pop-up menu opens.
  void SetSettingsEditor(std::function<void()> edit) { editSettings_ = std::move(edit); }

  // The layout the window was last drawn with.
  const OnlinePlotLayout& Layout() const { return layout_; }
  // Computes the layout for the window's size from the analysis and the settings.
  void DrawOnlinePlot();
  void CopyValuesToClipboard();
  void EditSettings();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  OnlineAnalysis& analysis_;
  SettingsSets& settings_;
  std::function<bool()> notStored_;
  std::function<void()> editSettings_;
  OnlinePlotLayout layout_;
};
