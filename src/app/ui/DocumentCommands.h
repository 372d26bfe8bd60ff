#pragma once

#include <QObject>

class FrameInterface;
class CQuarbelDoc;
class QuarbelCore;

// Connects the document to the main window: the File menu's data-file entries, "Export all series to abf"
// with its gap-free question, the window title, the recent files, the files named on the command line or
// dropped on the window, the question for a data file at start-up, the save after a series (message 1046) and
// the save when the window closes. Destroy it before the document; it unhooks itself from the core.
class DocumentCommands : public QObject {
  Q_OBJECT

 public:
  DocumentCommands(FrameInterface& frame, QuarbelCore& core, CQuarbelDoc& document);
  ~DocumentCommands() override;

 private:
  FrameInterface& frame_;
  QuarbelCore& core_;
  CQuarbelDoc& document_;
};
