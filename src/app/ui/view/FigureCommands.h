#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "app/ui/view/ViewFigure.h"

class CQuarbelView;
class FrameInterface;
class QPrinter;

// The File menu's Print, Print Preview, Print Setup and "Save view as figure...": the main view's trace
// windows, one page per view, drawn by the screen's drawing code.
class FigureCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kSaveFigureEntry = "Save view as figure...";

  // fileName gives the caption's file name.
  FigureCommands(FrameInterface& frame, CQuarbelView& view, std::function<QString()> fileName);
  ~FigureCommands() override;

  // What the view shows now.
  FigureContent Content() const;
  const ViewFigure& Figure() const { return figure_; }
  // Draws the view onto the printer's page.
  bool PrintOn(QPrinter& printer) const;
  // Saves the view as a figure at path (PNG at dpi); an empty string on success, else the reason.
  QString SaveFigure(const QString& path, int dpi) const;

  void Print();
  void PrintPreview();
  void PrintSetup();
  void SaveViewAsFigure();

 private:
  FrameInterface& frame_;
  CQuarbelView& view_;
  std::function<QString()> fileName_;
  ViewFigure figure_;
  std::unique_ptr<QPrinter> printer_;
};
