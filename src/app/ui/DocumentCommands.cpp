/*
 * Ties the document's command objects to the File menu, the core's hooks and the frame's start-up
 * question, using closures that refer to those objects. In the other direction, the document's
 * signals update the window title and the recent files. The constructor does all the wiring, and
 * the destructor empties the hooks, so frame, core and document must outlive this object.
 */
#include "app/ui/DocumentCommands.h"

#include <QWidget>

#include "app/shell/QuarbelCore.h"
#include "base/WindowMessageTable.h"
#include "base/ui/FrameInterface.h"
#include "data/ui/CQuarbelDoc.h"
#include "data/ui/GapFreeInAbfDiag.h"

DocumentCommands::DocumentCommands(FrameInterface& frame, QuarbelCore& core, CQuarbelDoc& document)
    : frame_(frame), core_(core), document_(document) {
  using OpenMode = FileCommands::OpenMode;
  FileCommands& commands = document_.Commands();
  FrameInterface& menu = frame_;
  menu.ConnectCommand("File", "&New", [&commands] { commands.NewFile(); });
  menu.ConnectCommand("File", "&Open read only", [&commands] { commands.OnFileOpen(OpenMode::kReadOnly); });
  menu.ConnectCommand("File", "Open &Modify", [&commands] { commands.OnFileOpen(OpenMode::kModify); });
  menu.ConnectCommand("File", "Save (&update)", [&commands] { commands.SaveUpdate(); });
  menu.ConnectCommand("File", "Save &As...", [&commands] { commands.SaveAs(); });
  menu.ConnectCommand("File", "Recover last unsaved series", [&commands] { commands.RecoverUnsaved(); });
  AbfExportCommands& abf = document_.AbfExports();
  menu.ConnectCommand("File", "Export all series to abf", [&abf] { abf.ExportAllSeriesAbf(); });
  abf.SetGapFreeQuestion([this](bool asOneTrace) { return GapFreeInAbfDiag::Ask(asOneTrace, &frame_.Window()); });

  connect(&document_, &CQuarbelDoc::titleChanged, &frame_.Window(), &QWidget::setWindowTitle);
  // With this object as the receiver, Qt drops the connection when it is destroyed, so the
  // destructor need not. The list is changed and saved before the menus are updated.
  connect(&document_, &CQuarbelDoc::fileUsed, this, [this](const QString& path) {
    core_.RecentFiles().Add(path.toStdString());
    core_.RecentFiles().Save(core_.Host());
    frame_.UpdateMenus();
  });
  // Takes a path that could not be used off the list, in the same order of steps.
  connect(&document_, &CQuarbelDoc::fileUnusable, this, [this](const QString& path) {
    core_.RecentFiles().Remove(path.toStdString());
    core_.RecentFiles().Save(core_.Host());
    frame_.UpdateMenus();
  });

  core_.SetDataFileOpener([&commands](const std::string& path) { commands.OpenNamedFile(path); });
  core_.SetDocumentCloser([&commands] { return commands.CloseDocument(); });
  core_.SetJournalRecovery([&commands] { return commands.RecoverJournalsAtStartup(); });
  core_.WindowMessages().Register(WindowMessageTable::kSaveAfterSeries,
                                  [&commands](std::intptr_t) { commands.SaveAfterSeries(); });
  frame_.SetDataFileQuestion([&commands] { return commands.AskForDataFile(); });
}

// The hooks refer to the document's commands or to this object; left in place, a later message or
// closing window would call through dangling references.
DocumentCommands::~DocumentCommands() {
  document_.AbfExports().SetGapFreeQuestion({});
  frame_.SetDataFileQuestion({});
  core_.WindowMessages().Register(WindowMessageTable::kSaveAfterSeries, {});
  core_.SetDocumentCloser({});
  core_.SetJournalRecovery({});
  core_.SetDataFileOpener({});
}
