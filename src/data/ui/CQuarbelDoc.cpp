/*
 * Owns the document core with its file and export commands, and passes the notifications it
 * receives as the core's views on as Qt signals.
 */
#include "data/ui/CQuarbelDoc.h"

CQuarbelDoc::CQuarbelDoc(HostPort& host, SettingsSets& settings, QObject* parent)
    : QObject(parent), data_(host, settings), commands_(data_), abfExports_(data_), dataExports_(data_, abfExports_) {
  data_.SetViews(this);
  data_.ReadDirectoryFromProfile();
}

// The members are destroyed after this body, so the views pointer is cleared first and data_ no
// longer holds an object that is going.
CQuarbelDoc::~CQuarbelDoc() { data_.SetViews(nullptr); }

void CQuarbelDoc::ConnectAcquisition(AcquisitionGuard guard, std::atomic<bool>& dataModified) {
  commands_.SetGuard(guard);
  abfExports_.SetGuard(guard);
  // Only the last use may move guard, since the two calls above need its value.
  dataExports_.SetGuard(std::move(guard));
  data_.ShareModifiedFlag(dataModified);
}

void CQuarbelDoc::TitleChanged(const std::string& title) { emit titleChanged(QString::fromStdString(title)); }
void CQuarbelDoc::DataTreeChanged() { emit dataTreeChanged(); }
void CQuarbelDoc::MainViewChanged() { emit mainViewChanged(); }
void CQuarbelDoc::ActivateMainView() { emit mainViewActivated(); }
void CQuarbelDoc::FileUsed(const std::string& path) { emit fileUsed(QString::fromStdString(path)); }
void CQuarbelDoc::FileUnusable(const std::string& path) { emit fileUnusable(QString::fromStdString(path)); }
