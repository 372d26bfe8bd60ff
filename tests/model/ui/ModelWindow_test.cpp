#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "base/ui/FrameInterface.h"
#include "base/ui/QuarbelText.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "model/editor/ModelEditor.h"
#include "model/ui/ADiag.h"
#include "model/ui/DiagInitProb.h"
#include "model/ui/DiagIntegrationParams.h"
#include "model/ui/EditStates.h"
#include "model/ui/ModelFrame.h"
#include "model/ui/MyEditCtrl.h"
#include "settings/SettingsSets.h"
#include "ui/RecordingQtHost.h"

namespace {

// The recording host that also answers prompts from lists (cancelled when a list is empty).
class PromptingQtHost : public RecordingQtHost {
 public:
  using RecordingQtHost::RecordingQtHost;

  // The question is noted even when no answer is left. Answers are used up from the front, so a
  // test lists them in the order of the prompts.
  std::optional<std::string> PromptText(const std::string& prompt, const std::string&) override {
    prompts.push_back(prompt);
    if (texts.empty()) return std::nullopt;
    std::string answer = texts.front();
    texts.pop_front();
    return answer;
  }
  std::optional<double> PromptValue(const std::string& prompt, double) override {
    prompts.push_back(prompt);
    if (values.empty()) return std::nullopt;
    const double answer = values.front();
    values.pop_front();
    return answer;
  }
  // The base class gets the question as well, but its own answer is dropped in favour of the yes
  // member.
  bool AskYesNo(const std::string& caption, const std::string& text) override {
    RecordingQtHost::AskYesNo(caption, text);
    return yes;
  }

  std::deque<std::string> texts;
  std::deque<double> values;
  std::vector<std::string> prompts;
  bool yes = true;
};

// The main window's side of the frame interface: the handlers of the entries the model window connects.
class RecordingFrame : public FrameInterface {
 public:
  QWidget& Window() override { return window; }
  QAction* Action(const QString&, const QString&) const override { return nullptr; }
  QMenu* Menu(const QString&) const override { return nullptr; }
  // The key joins menu and entry with a bar, as in "View|Show / Hide Markov Model". Connecting the
  // same entry twice keeps the later handler.
  void ConnectCommand(const QString& menu, const QString& text, std::function<void()> handler) override {
    commands[menu + "|" + text] = std::move(handler);
  }
  void AddKey(const QKeySequence&, std::function<void()>) override {}
  void UpdateMenus() override {}
  void ReplacePane(Pane, QWidget*) override {}
  QWidget* PaneWidget(Pane) const override { return nullptr; }
  void SetDataFileQuestion(std::function<bool()>) override {}

  QWidget window;
  std::map<QString, std::function<void()>> commands;
};

// The text has to match exactly, including the ampersand that marks the shortcut letter, as in
// "&New Transition1". Without a match the result is null.
QAction* Entry(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->text() == text) return action;
  return nullptr;
}

// Runs check on the modal dialog of type D as soon as it is open, then closes it with accept.
template <typename D>
void WithDialog(std::function<void(D&)> check, bool accept = true) {
  // With a delay of 0 the check waits for the next turn of the event loop, which is the dialog's
  // own loop once it is open. WithDialog therefore has to come before the call that opens the
  // dialog. It has long returned by then, so check and accept are captured by value.
  QTimer::singleShot(0, [check, accept] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    check(*dialog);
    // A failed check inside the callback merely leaves that function, so the result is asked from
    // the test framework. Rejecting then closes the dialog even if its contents would not be
    // accepted, and the test can end.
    if (accept && !QTest::currentTestFailed())
      dialog->accept();
    else
      dialog->reject();
  });
}

void Enter(QuarbelText* box, const QString& text) {
  box->setFocus();
  // With the old text selected, the typed text replaces it instead of being added to it.
  box->selectAll();
  QTest::keyClicks(box, text);
  // Return makes the box take over the typed text. Before that it is still being edited, as the
  // clipboard check below shows.
  QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace

// The test framework uses one object for all the tests and runs init and cleanup around each
// private slot. State that must not pass from one test to the next is therefore held in pointers
// that are renewed each time.
class ModelWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    // The directory belongs to the test object, so each test's host is given the same path in it.
    host_ = std::make_unique<PromptingQtHost>(dir_.filePath("model.ini"));
    model_ = std::make_unique<Model>(*host_);
    simulator_ = std::make_unique<MarkovSimulator>(*model_, *host_);
    settings_ = std::make_unique<SettingsSets>(*host_);
    editor_ = std::make_unique<ModelEditor>(*model_, *simulator_, *settings_, *host_);
    frame_ = std::make_unique<ModelFrame>(*editor_);
    frame_->resize(800, 600);
    frame_->show();
    // Positions and mouse events depend on a laid out window, so the tests wait until it is on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
  }
  void cleanup() {
    // The reverse of the order in init: each object was built from references to earlier ones and
    // has to go before them.
    frame_.reset();
    editor_.reset();
    settings_.reset();
    simulator_.reset();
    model_.reset();
    host_.reset();
  }

  void windowHasItsMenusAndOnlyHidesWhenClosed() {
    QCOMPARE(frame_->windowTitle(), QString("Model"));
    QStringList menus;
    for (QAction* action : frame_->menuBar()->actions()) menus << action->text();
    QCOMPARE(menus, (QStringList{"File", "Edit", "Variables", "Functions", "Initial Probabilities"}));
    QVERIFY(frame_->Action("File", "Load Model") != nullptr);
    QVERIFY(frame_->Action("Functions", "Tran&sporter / Gating current function") != nullptr);
    // close returns false because the window turns the request down and hides itself, which keeps
    // it ready for the next showing.
    QVERIFY(!frame_->close());
    QVERIFY(!frame_->isVisible());
  }

  void statesAndATransitionAreAddedWithTheMouse() {
    EditStates* view = frame_->View();
    // These points correspond to the fractions 0.25 and 0.75 across, at half the height.
    const QPoint left(view->width() / 4, view->height() / 2);
    const QPoint right(view->width() * 3 / 4, view->height() / 2);
    for (const char* label : {"closed", "open"}) {
      // A new state asks four questions, the label first, so four answers are queued for each
      // double click.
      for (const char* answer : {label, "0", "0", "1"}) host_->texts.push_back(answer);
      // The comparison goes through std::string, as comparing two char pointers would compare
      // addresses.
      QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, label == std::string("closed") ? left : right);
    }
    QCOMPARE(model_->NumberOfStates(), 2);
    QCOMPARE(model_->StateAt(1).label, std::string("open"));
    // The click lands on a whole pixel, so the fraction can differ a little from 0.75.
    QVERIFY(std::abs(model_->StateAt(1).x - 0.75) < 0.01);

    // Between the two: the transition menu, with only the new entries enabled.
    std::unique_ptr<QMenu> menu(view->ContextMenuAt((left + right) / 2));
    QStringList enabled;
    for (QAction* action : menu->actions())
      if (action->isEnabled()) enabled << action->text();
    // Neither direction has a rate yet, so there is nothing to edit or delete, and just the two
    // entries for new ones can be chosen.
    QCOMPARE(enabled, (QStringList{"&New Transition1", "Ne&w Transition2"}));
    // Assigning replaces the whole list, so the next prompt gets exactly this text.
    host_->texts = {"A[0]"};
    Entry(menu.get(), "&New Transition1")->trigger();
    host_->texts = {"A[1]"};
    Entry(menu.get(), "Ne&w Transition2")->trigger();
    QVERIFY(model_->GetRate(0, 1).has_value());
    QVERIFY(model_->GetRate(1, 0).has_value());
    // The prompt names the direction and shows that the second entry creates the way back.
    QCOMPARE(host_->prompts.back(), std::string("Function from state 1 to 0"));

    // Ready: the indicator turns green.
    QTRY_COMPARE(view->grab().toImage().pixelColor(5, 5), QColor(0, 255, 0));

    // A state dragged to a new place.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, right);
    // Up on the screen means a larger y in the model. A move of 100 px in a view 500 px high, for
    // example, adds 0.2 to the 0.5 it started from.
    QTest::mouseMove(view, right + QPoint(0, -100));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, right + QPoint(0, -100));
    QVERIFY(model_->StateAt(1).y > 0.6);
  }

  void parametersAreEditedInTheArrayDialog() {
    // A value that the dialog test never touches, set to see that accepting the dialog does not
    // overwrite it.
    model_->Parameters()[100] = 8.0;
    WithDialog<ADiag>([](ADiag& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Dialog"));
      Enter(dialog.Field(3), "2.5");
      dialog.FitBox(3)->setChecked(true);
    });
    // The call returns after the dialog has closed, so the lines below see the accepted values.
    frame_->Action("Edit", "Array")->trigger();
    QCOMPARE(model_->Parameters()[3], 2.5);
    QCOMPARE(model_->FitFlags()[3], 1);
    QCOMPARE(model_->Parameters()[100], 8.0);

    // The clipboard holds what the dialog holds, not what is being typed.
    WithDialog<ADiag>(
        [](ADiag& dialog) {
          // No Return follows, so the 9 is not taken over, and the clipboard text still starts
          // with a zero.
          QTest::keyClicks(dialog.Field(0), "9");
          dialog.CopyToClipboard();
          QVERIFY(QApplication::clipboard()->text().startsWith("0. \r\n0. \r\n0. \r\n2.5 \r\n0. \r\n"));
          QApplication::clipboard()->setText("1.5 \r\n2.5 \r\n");
          dialog.PasteFromClipboard();
          // The second pasted line goes to the field with index 1.
          QCOMPARE(dialog.Field(1)->Value(), 2.5);
        },
        false);
    frame_->Action("Edit", "Array")->trigger();
    // The paste put 1.5 into the first field, but the dialog was rejected and the model keeps its
    // zero.
    QCOMPARE(model_->Parameters()[0], 0.0);
  }

  void initialProbabilitiesMustLieBetweenZeroAndOne() {
    WithDialog<DiagInitProb>([this](DiagInitProb& dialog) {
      Enter(dialog.Field(3), "1.5");
      // This first attempt has to fail: the dialog stays open and a message appears. After the
      // correction to 0.25 the accept in WithDialog goes through.
      dialog.accept();
      QVERIFY(dialog.isVisible());
      QVERIFY(!host_->boxes.empty());
      QCOMPARE(host_->boxes.back().second, std::string("Please enter a number between 0 and 1."));
      Enter(dialog.Field(3), "0.25");
    });
    frame_->Action("Initial Probabilities", "Edit")->trigger();
    QCOMPARE(model_->InitialProbabilityValues()[3], 0.25);
  }

  void textWindowParsesOrMarksTheFaultyLine() {
    QVERIFY(model_->AddVariable("A[0]"));
    EditStates* view = frame_->View();
    // The model has no states here, so this corner is bare background and its menu offers the text
    // window.
    std::unique_ptr<QMenu> menu(view->ContextMenuAt(QPoint(20, view->height() - 20)));
    Entry(menu.get(), "Edit model in text window")->trigger();
    MyEditCtrl* text = view->TextWindow();
    QVERIFY(text->isVisible());
    // The text window covers the whole view, which is why the controls have to be hidden while it
    // is open.
    QCOMPARE(text->geometry(), view->rect());
    QVERIFY(!view->Control(SimulatedCellControls::UseChannelCurrent)->isVisible());
    QVERIFY(text->Text().startsWith("TRANSPORTER-GATING CURRENT FUNCTION:\nFUNCTIONS:\nVARIABLES:\nw[0]=A[0]\n"));

    const std::vector<std::string> before = ModelText::PrintModelText(*model_);
    text->Editor()->setPlainText("FUNCTIONS:\nVARIABLES:\nw[1]=A[0]\nSTATES:\n");
    std::unique_ptr<QMenu> edit(text->ContextMenu());
    QCOMPARE(edit->title(), QString("Menu Edit ctrl"));
    Entry(edit.get(), "Parse")->trigger();
    QCOMPARE(host_->boxes.back(),
             std::make_pair(std::string("Parse result"), std::string("bad index invariable: expected: 0")));
    // Blocks count from 0, so 2 is the third line, the one with the wrong index.
    QCOMPARE(text->Editor()->document()->findBlockByNumber(2).text(), QString(">>>>>>>>>w[1]=A[0]"));
    // The marker is left selected, so typing or deleting removes it at once.
    QCOMPARE(text->Editor()->textCursor().selectedText(), QString(">>>>>>>>>"));
    QCOMPARE(ModelText::PrintModelText(*model_), before);

    // The second variable refers to the first, which works because w[0] is defined on the line
    // before it.
    text->Editor()->setPlainText("VARIABLES:\nw[0]=A[1]\nw[1]=w[0]*2\nSTATES:\nRATES:\nPARAMETERS:\n");
    Entry(edit.get(), "Parse")->trigger();
    QCOMPARE(host_->boxes.back().second, std::string("Successfully parsed and copied into model"));
    QCOMPARE(model_->NumberOfVariables(), 2);
    // A successful parse leaves the window open, and closing it is a separate step.
    QVERIFY(text->isVisible());

    // Closing discards: the next opening shows the model's own text again.
    text->Editor()->setPlainText("anything");
    Entry(edit.get(), "Close AND DISCARD")->trigger();
    QVERIFY(!text->isVisible());
    QVERIFY(view->Control(SimulatedCellControls::UseChannelCurrent)->isVisible());
    QCOMPARE(model_->NumberOfVariables(), 2);
    // Opening again fills the editor from the model, so the discarded text must be gone and the
    // parsed one back.
    view->EditModelInTextWindow();
    QVERIFY(text->Text().contains("w[1]=w[0]*2"));
  }

  void controlsChangeTheModelAndTheSettings() {
    EditStates* view = frame_->View();
    auto* channelCurrent = qobject_cast<QCheckBox*>(view->Control(SimulatedCellControls::UseChannelCurrent));
    QVERIFY(channelCurrent != nullptr && channelCurrent->isChecked());
    // A click works like the user's and runs the connected handler, so the model has to follow
    // without any accept step.
    channelCurrent->click();
    QVERIFY(!model_->UseChannelCurrent());
    auto* channels = qobject_cast<QuarbelText*>(view->Control(SimulatedCellControls::NumberOfChannels));
    Enter(channels, "500");
    QCOMPARE(settings_->Current().modelNumberOfChannels, 500);
    auto* leak = qobject_cast<QuarbelText*>(view->Control(SimulatedCellControls::LeakFunction));
    Enter(leak, "V/1000");
    QCOMPARE(settings_->Current().modelLeakFunction, std::string("V/1000"));
    // The control has to stay inside the right edge and within the lowest 235 px of the view.
    QVERIFY(channels->geometry().right() <= view->width());
    QVERIFY(channels->geometry().top() >= view->height() - 235);
  }

  void mainWindowEntriesShowTheWindowOnlyForTheSimulatedCell() {
    RecordingFrame main;
    int kind = 0;
    // init has already shown the window, and the toggle below needs to start from hidden.
    frame_->hide();
    // The kind is asked through a function at each use. The lambda holds a reference, so changing
    // the variable later is enough to switch the answer.
    frame_->AttachTo(main, [&kind] { return kind; });
    // at throws if the entry was never connected, so this also checks that AttachTo registered it.
    main.commands.at("View|Show / Hide Markov Model")();
    QCOMPARE(host_->boxes.back(),
             std::make_pair(std::string("Sorry"), std::string("Only possible for Markov Model Interface")));
    QVERIFY(!frame_->isVisible());
    kind = 6;
    main.commands.at("View|Show / Hide Markov Model")();
    QVERIFY(frame_->isVisible());
    // The same entry hides the window when it is visible.
    main.commands.at("View|Show / Hide Markov Model")();
    QVERIFY(!frame_->isVisible());

    WithDialog<DiagIntegrationParams>([](DiagIntegrationParams& dialog) {
      // The number of iterations is shown but cannot be changed, so the tolerance is the one value
      // this dialog passes on.
      QVERIFY(!dialog.IterationsBox()->isEnabled());
      Enter(dialog.ToleranceBox(), "1e-5");
    });
    main.commands.at("Edit|Integration Parameters in Markov Model")();
    QCOMPARE(settings_->Current().modelErrorTolerance, 1e-5);
  }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<PromptingQtHost> host_;
  std::unique_ptr<Model> model_;
  std::unique_ptr<MarkovSimulator> simulator_;
  std::unique_ptr<SettingsSets> settings_;
  std::unique_ptr<ModelEditor> editor_;
  std::unique_ptr<ModelFrame> frame_;
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after the
// class because the class is declared in this source file and not in a header.
QTEST_MAIN(ModelWindowTest)
#include "ModelWindow_test.moc"
