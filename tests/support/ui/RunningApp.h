#pragma once

#include <QSettings>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "data/DataFile.h"
#include "data/ui/CQuarbelDoc.h"
#include "settings/SettingsSets.h"
#include "ui/RecordingQtHost.h"

// The whole application of a UI test, started on the test's host as a user starts it.
struct RunningApp {
  // The interface kind the profile starts with.
  static void WriteInterfaceKind(const QString& profile, int kind) {
    QSettings(profile, QSettings::IniFormat).setValue("InterfaceSection/InterfaceItem", QString::number(kind));
  }

  // Starts app with its data-file question cancelled (so that storing is off) and waits for the main window's first
  // drawing; a start that fails fails the test.
  static void Start(std::unique_ptr<CQuarbelApp>& app, CMainFrame*& frame, CQuarbelView*& view,
                    std::unique_ptr<QtHost> host, std::function<std::vector<std::string>()> processes) {
    ModalDialogCanceller canceller;
    app = std::make_unique<CQuarbelApp>(std::move(host), std::move(processes));
    QVERIFY(app->Start({"quarbel"}));
    frame = app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    view = frame->MainView().View();
    QVERIFY(view != nullptr);
    QTRY_VERIFY(view->FirstDrawingDone());
    QTRY_COMPARE(app->Core().Settings().Current().storeOnFile, 0);
  }

  static void Stop(std::unique_ptr<CQuarbelApp>& app, CMainFrame*& frame, CQuarbelView*& view) {
    if (frame != nullptr) frame->close();
    app.reset();
    frame = nullptr;
    view = nullptr;
  }

  // The one series kept as the last unsaved one (keepLastUnsavedSeries); null, with a test failure, when there is
  // not exactly one.
  static const QrSeries* LastUnsavedSeries(CMainFrame& frame) {
    const std::unique_ptr<DataFile>& unsaved = frame.Document().Data().UnsavedSlot();
    const bool one = unsaved && unsaved->SeriesCount() == 1;
    if (!one) QTest::qFail("exactly one unsaved series", __FILE__, __LINE__);
    return one ? unsaved->SeriesAt(0) : nullptr;
  }
};
