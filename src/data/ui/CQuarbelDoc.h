#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <string>

#include "data/document/AbfExportCommands.h"
#include "data/document/DataDocument.h"
#include "data/document/DataExportCommands.h"
#include "data/document/DocumentViews.h"
#include "data/document/FileCommands.h"

class HostPort;
class SettingsSets;

// The application's one document: the recorded data with their file commands. What the core tells the
// windows arrives here and leaves as signals, so views connect without the core knowing them.
class CQuarbelDoc : public QObject, public DocumentViews {
  Q_OBJECT

 public:
  CQuarbelDoc(HostPort& host, SettingsSets& settings, QObject* parent = nullptr);
  ~CQuarbelDoc() override;

  DataDocument& Data() { return data_; }
  FileCommands& Commands() { return commands_; }
  AbfExportCommands& AbfExports() { return abfExports_; }
  DataExportCommands& DataExports() { return dataExports_; }

  // The recording side: the guard of every command, and the data-modified flag its threads raise.
  void ConnectAcquisition(AcquisitionGuard guard, std::atomic<bool>& dataModified);

 signals:
  void titleChanged(const QString& title);
  void dataTreeChanged();
  void mainViewChanged();
  void mainViewActivated();
  void fileUsed(const QString& path);
  void fileUnusable(const QString& path);

 private:
  void TitleChanged(const std::string& title) override;
  void DataTreeChanged() override;
  void MainViewChanged() override;
  void ActivateMainView() override;
  void FileUsed(const std::string& path) override;
  void FileUnusable(const std::string& path) override;

  DataDocument data_;
  FileCommands commands_;
  AbfExportCommands abfExports_;
  DataExportCommands dataExports_;
};
