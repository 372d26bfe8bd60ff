/*
 * Runs the application in-process on an ini profile in a temporary directory and checks which
 * model is loaded at start-up and how the model window presents it. Control runs from profile
 * values, written before the application object is built, through Start to the model, the window
 * title and the message lines. Both tests share the directory and the ini file, so what one leaves
 * in the profile is still there for the next.
 */
#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "model/ui/ModelFrame.h"
#include "ui/RecordingQtHost.h"

namespace {

std::vector<std::string> JustThisProcess() { return {"ui_ModelWindowStartup_test"}; }

std::string ExamplePath() { return QUARBEL_RESOURCES_DIR "/examples/PotassiumChannel.mod"; }

// Compares whole lines, so a message that merely contains the text does not count.
bool HasLine(CQuarbelApp& app, const std::string& line) {
  const auto lines = app.Core().Messages().Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// The model window in the whole application: created hidden at start-up, the model reloaded, shown from the
// main window's menu.
class ModelWindowStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void simulatedCellStartsWithTheExampleModel() {
    ModalDialogCanceller canceller;
    Profile().setValue("InterfaceSection/InterfaceItem", "6");
    auto host = std::make_unique<RecordingQtHost>(dir_.filePath("app.ini"));
    CQuarbelApp app(std::move(host), JustThisProcess);
    QVERIFY(app.Start({"quarbel"}));
    ModelFrame* window = app.ModelWindow();
    QVERIFY(window != nullptr);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->windowTitle().toStdString(), ExamplePath());
    const Model& model = app.Core().SimulatedCellModel();
    QCOMPARE(model.NumberOfStates(), 5);
    QVERIFY(model.IsReady());
    QVERIFY(
        HasLine(app, "No model file chosen yet: the simulated cell starts with the example model " + ExamplePath()));
    // The example is a fallback and is not recorded as the user's file, so the profile entry stays
    // empty.
    QVERIFY(Profile().value("MODELFILESECTION/MODELFILEITEM").toString().isEmpty());

    QAction* toggle = app.MainFrame()->Action("View", "Show / Hide Markov Model");
    QVERIFY(toggle != nullptr && toggle->isEnabled());
    toggle->trigger();
    QVERIFY(window->isVisible());
    toggle->trigger();
    QVERIFY(!window->isVisible());
  }

  void otherInterfacesLoadOnlyTheirOwnModelFile() {
    ModalDialogCanceller canceller;
    Profile().setValue("InterfaceSection/InterfaceItem", "0");
    {
      auto host = std::make_unique<RecordingQtHost>(dir_.filePath("app.ini"));
      // Taken before the move below empties host, and used while app is still in scope.
      RecordingQtHost* recording = host.get();
      CQuarbelApp app(std::move(host), JustThisProcess);
      QVERIFY(app.Start({"quarbel"}));
      QCOMPARE(app.Core().SimulatedCellModel().NumberOfStates(), 0);
      QCOMPARE(app.ModelWindow()->windowTitle(), QString("Model"));
      // The entry can still be triggered on interface 0, but it ends in a message box and leaves
      // the window hidden.
      app.MainFrame()->Action("View", "Show / Hide Markov Model")->trigger();
      QVERIFY(!app.ModelWindow()->isVisible());
      QCOMPARE(recording->boxes.back(),
               std::make_pair(std::string("Sorry"), std::string("Only possible for Markov Model Interface")));
    }

    // The model file last used comes back, whatever the interface.
    const std::string saved = dir_.filePath("mine.mod").toStdString();
    {
      RecordingQtHost scratch(dir_.filePath("scratch.ini"));
      Model mine(scratch);
      State state;
      state.label = "mine";
      QCOMPARE(mine.AddState(state), 0);
      std::string error;
      QVERIFY(SaveModelFile(mine, saved, error));
    }
    // The first application has gone out of scope by now, and the entry is in place before the
    // second one starts.
    Profile().setValue("MODELFILESECTION/MODELFILEITEM", QString::fromStdString(saved));
    auto host = std::make_unique<RecordingQtHost>(dir_.filePath("app.ini"));
    CQuarbelApp app(std::move(host), JustThisProcess);
    QVERIFY(app.Start({"quarbel"}));
    QCOMPARE(app.Core().SimulatedCellModel().StateAt(0).label, std::string("mine"));
    QCOMPARE(app.ModelWindow()->windowTitle().toStdString(), saved);
    QCOMPARE(app.Core().Editor().Files().ModelPath(), saved);
  }

 private:
  // Returns a temporary whose destructor writes pending changes to the ini file, so a setValue on
  // it has reached the file by the end of its statement.
  QSettings Profile() { return QSettings(dir_.filePath("app.ini"), QSettings::IniFormat); }

  QTemporaryDir dir_;
};

QTEST_MAIN(ModelWindowStartupTest)
#include "ModelWindowStartup_test.moc"
