/*
 * These tests work the settings and flags dialogs as a user would and check what reaches the
 * settings record, the undo index, the profile and the host's messages. Before each test, init
 * builds a new recording host and a new SettingsSets on top of it. Some tests build a dialog
 * directly and pass its Edited() result to ApplySettingsDialog; others register actions with
 * WhenDialogNamed and then call EditSettings or EditFlags, which return once the dialog is closed.
 * The actions must therefore be registered before that call. Helpers type into fields, walk the
 * focus with Tab and gather the texts a dialog holds.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/shell/InstanceCheck.h"
#include "app/ui/dialogs/FlagsDiag.h"
#include "app/ui/dialogs/SettingsDiag.h"
#include "base/ui/QuarbelText.h"
#include "model/DescriptorFormula.h"
#include "settings/SettingsEdits.h"
#include "settings/SettingsSets.h"
#include "ui/ModalDialogs.h"
#include "ui/RecordingQtHost.h"

namespace {

// The Qt host with its message lines kept for the test.
class LineRecordingHost : public RecordingQtHost {
 public:
  using RecordingQtHost::RecordingQtHost;
  // Keeps the lines in the order written. The equation test looks for its error line here, and the
  // cancel test requires that nothing was written.
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  int AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                int defaultButton) override {
    // The base call is made for what it does with the question; its answer is dropped in favour of
    // the one the test has set.
    RecordingQtHost::AskChoice(caption, text, buttons, defaultButton);
    return choice;
  }
  // Notes the request and answers with the file the test has set, or with no value when none is
  // set. Opening and saving share the one answer.
  std::optional<std::string> ChooseFileToOpen(const FileChoiceRequest& request) override {
    requests.push_back(request);
    return file;
  }
  std::optional<std::string> ChooseFileToSave(const FileChoiceRequest& request) override {
    requests.push_back(request);
    return file;
  }
  std::vector<std::string> lines;
  // An index into the buttons of the question. The initial -1 names no button, so a test that
  // needs an answer sets it before the dialog asks.
  int choice = -1;
  std::optional<std::string> file;
  std::vector<FileChoiceRequest> requests;
};

// Types text into a field as the user does: focus, replace, leave.
void Type(QWidget& dialog, QLineEdit* field, const QString& text) {
  // A failed check in this helper returns from the helper alone: the test is marked as failed, but
  // its next lines still run.
  QVERIFY(field != nullptr);
  // A field on a hidden tab page cannot take the focus, so the page that holds it is brought to
  // the front first. In a dialog without tabs this step falls away.
  if (auto* tabs = dialog.findChild<QTabWidget*>()) {
    for (int page = 0; page < tabs->count(); ++page)
      if (tabs->widget(page)->isAncestorOf(field)) tabs->setCurrentIndex(page);
  }
  dialog.activateWindow();
  field->setFocus(Qt::TabFocusReason);
  // Activation and focus arrive through the event loop, so the check is repeated until they have.
  // Keys sent earlier could miss the field's focus handling.
  QTRY_VERIFY(field->hasFocus());
  // With the old text selected, the first key replaces it; otherwise the new digits would be added
  // to the old ones.
  field->selectAll();
  QTest::keyClicks(field, text);
  // Leaving the field ends the edit. Callers compare the clamped or reformatted text right after
  // this call.
  QTest::keyClick(field, Qt::Key_Tab);
}

// Every control a user works with: enabled and shown.
bool IsControl(QWidget* widget, QWidget* dialog) {
  // isVisibleTo stops at the widget it is given. For a tab page passed as dialog, the state of the
  // page itself does not matter, just that of the widgets between it and the control.
  if (!widget->isEnabled() || !widget->isVisibleTo(dialog)) return false;
  // Labels, frames and group boxes are left out. A read-only line edit still counts, so it has to
  // be reachable too.
  return qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QLineEdit*>(widget) != nullptr ||
         qobject_cast<QComboBox*>(widget) != nullptr;
}

// A radio button counts as reached when a button of its group was: the arrow keys move within a group.
bool Reached(QWidget* widget, const QSet<QWidget*>& reached) {
  if (reached.contains(widget)) return true;
  auto* radio = qobject_cast<QRadioButton*>(widget);
  // A radio button without a QButtonGroup has no mates to count through and must have had the
  // focus itself.
  if (radio == nullptr || radio->group() == nullptr) return false;
  // Tab stops at one button of an exclusive group. With two buttons and the focus seen on the
  // checked one, the other counts as reached through it.
  for (QAbstractButton* mate : radio->group()->buttons())
    if (reached.contains(mate)) return true;
  return false;
}

// The controls of within (a tab page: while it is shown), outside except, that no key reached.
QStringList Missed(QWidget* within, const QSet<QWidget*>& reached, QWidget* except = nullptr) {
  QStringList missed;
  for (QWidget* widget : within->findChildren<QWidget*>()) {
    if (!IsControl(widget, within) || Reached(widget, reached)) continue;
    // Leaves out what lies inside except. The final check of a dialog passes its tab widget here,
    // because those pages were examined one by one while they were shown.
    if (except != nullptr && except->isAncestorOf(widget)) continue;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // The button text is added to the object name so that a failed comparison tells which control
    // was missed, even where the name is empty.
    missed << widget->objectName() + (button != nullptr ? " " + button->text() : QString());
  }
  return missed;
}

// Walks the dialog with Tab, and with Ctrl+Tab to the next page of its tabs, and names the controls no key reaches.
QStringList UnreachableControls(QDialog& dialog, QTabWidget* tabs) {
  dialog.show();
  dialog.activateWindow();
  // Failures come back as a list with one message. Callers compare the result with an empty list,
  // so the message appears in the test's output.
  if (!QTest::qWaitForWindowActive(&dialog)) return {"window not active"};
  QSet<QWidget*> reached;
  QStringList missed;
  // Without tabs the loop makes a single pass over the whole dialog.
  const int pages = tabs != nullptr ? tabs->count() : 1;
  for (int page = 0; page < pages; ++page) {
    // The walk has no end test: the focus simply goes round. The number of presses must stay above
    // the number of Tab stops on a page, or controls at the end of the round would be named as
    // missed.
    for (int press = 0; press < 400; ++press) {
      QWidget* focused = QApplication::focusWidget();
      if (focused == nullptr) return {"no focus"};
      // Noted before the key is pressed, so that the widget with the initial focus counts as well.
      reached.insert(focused);
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    // Without tabs there is no page to examine; the check after the loop covers the whole dialog.
    if (tabs == nullptr) continue;
    // This has to happen before the page is turned, while its controls are those on view.
    missed << Missed(tabs->widget(page), reached);
    if (page + 1 == pages) continue;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    // If the page had not turned, the next round would walk the old page and name the controls of
    // the new one as missed, so the walk ends with the real cause.
    if (tabs->currentIndex() != page + 1) return {"Ctrl+Tab did not turn the page"};
  }
  // Last come the controls outside the tabs, such as buttons below them. The set has grown over
  // the pages, so being reached from one page is enough.
  return missed + Missed(&dialog, reached, tabs);
}

// Gathers the texts of labels, buttons, group titles and list entries at every depth. Hidden and
// disabled widgets are included, so finding a text here does not prove that the user can see it.
QStringList TextsShown(QWidget& dialog) {
  QStringList texts;
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) texts << button->text();
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) texts << group->title();
  for (QComboBox* list : dialog.findChildren<QComboBox*>())
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  return texts;
}

bool FitsTheScreen(QDialog& dialog) {
  dialog.adjustSize();
  // Takes the larger of the preferred and the minimum size in each direction, so a dialog whose
  // minimum exceeds its preferred size is measured by the minimum.
  const QSize size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
  // Room for the window frame and a panel on a 1280 x 800 screen.
  return size.width() <= 1260 && size.height() <= 740;
}

}  // namespace

// Qt Test runs init before each slot, so a record changed by one test does not carry over to the
// next. The temporary directory belongs to the test object and lasts through them all, which is
// why the tests use different file names in it.
class SettingsDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    host_ = std::make_unique<LineRecordingHost>(dir_.filePath("profile.ini"));
    sets_ = std::make_unique<SettingsSets>(*host_);
    // Equations applied through these sets are compiled by DescriptorFormula::Compile; the tests
    // that expect a compiled or a rejected equation rest on this.
    sets_->SetEquationCompiler(DescriptorFormula::Compile);
  }

  // Texts are compared whole, including case, punctuation and line breaks, so rewording a label in
  // the dialog means changing this list too. The two ranges passed in differ, 10 and 5, so that
  // fields mixed up with each other would be noticed below.
  void theSettingsDialogShowsEveryLabelAndFitsTheScreen() {
    SettingsDiag dialog(*sets_, 0, {10.0, 5.0}, *host_);
    const QStringList texts = TextsShown(dialog);
    for (const char* label : {"source and gain source",
                              "ADC",
                              "Unit",
                              "Gain ADC",
                              "source",
                              "default",
                              "table-file or equation",
                              "Change",
                              "Default",
                              "Value",
                              "Eqn.",
                              "Parameters",
                              "Bandwidth",
                              "Temperature",
                              "User Param 1",
                              "User Param 2",
                              "table",
                              "General",
                              "Number of Channels",
                              "Stimulus Scale",
                              "Stim DAC",
                              "Volt. Input Scale",
                              "Voltage Inp. ADC",
                              "V-Range ADC (+/-) in V",
                              "V-Range DAC (+/-) in V",
                              "Initial Buffer Size (Bytes)",
                              "Mode",
                              "VC",
                              "CC",
                              "Misc",
                              "Inc. VHold (mV)",
                              "(arrows up/down)",
                              "Parameter update\ntime (ms)",
                              "Alternative output channel",
                              "Alternative output scale",
                              "Now specified in pgf!",
                              "Use alternative output.",
                              "Test Pulse",
                              "Pulse Type",
                              "Double",
                              "Single",
                              "Sample Time (µs)",
                              "Amplitude (mV)",
                              "Duration (ms)",
                              "Zap Pulse",
                              "Duration (s)",
                              "Gap free parameters",
                              "Sample Time (ms)",
                              "Time window (s)",
                              "Number of points per sweep",
                              "Additional Time in Continuou Seal-Test (sec)",
                              "Do write parameter values on file",
                              "Change parameters file name",
                              "Change command file name",
                              "OK",
                              "Cancel",
                              "Load",
                              "Save"})
      QVERIFY2(texts.contains(label), label);
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
      if (box->text() == "Now specified in pgf!") QVERIFY(!box->isEnabled());
    // isVisibleTo is used because this dialog is never shown: isVisible would be false for each of
    // its widgets and would prove nothing.
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->text() == "Use alternative output.") QVERIFY(!label->isVisibleTo(&dialog));
    QCOMPARE(dialog.findChild<QLineEdit*>("AdcRange")->text(), QString("10"));
    QCOMPARE(dialog.findChild<QLineEdit*>("DacRange")->text(), QString("5"));
    QVERIFY(dialog.findChild<QLineEdit*>("AdcRange")->isReadOnly());
    QCOMPARE(dialog.windowTitle(), QString("Settings"));
    QVERIFY(FitsTheScreen(dialog));
  }

  void theFieldsShowTheRecordAndOkStoresWhatWasTyped() {
    // The same reference is read again after the dialog's result is applied, so applying must
    // write into this very record and not leave the result in another one.
    SettingsRecord& settings = sets_->Current();
    // Ten digits, to tell the two precisions apart: 8 significant digits give 1.2345679e+009,
    // while 6 would give 1.23457e+009.
    settings.channelDescriptors[0].defaultValue = 1234567891.0;
    // With the window of 1 s set below this makes 1000 ms / 0.1 ms = 10000 points per sweep, which
    // the dialog must show when it opens.
    settings.gapFreeSampleTimeMs = 0.1;
    settings.gapFreeTimeWindowS = 1.0;
    SettingsDiag dialog(*sets_, 0, {}, *host_);
    // Channel 0's default opens with 8 significant digits, every other with 6.
    QCOMPARE(dialog.ChannelRow(0).defaultValue->text(), QString("1.2345679e+009"));
    QCOMPARE(dialog.ChannelRow(1).defaultValue->text(), QString("1."));
    QCOMPARE(dialog.findChild<QLineEdit*>("PointsPerSweep")->text(), QString("10000"));
    // Typing needs the keyboard focus, which a dialog that is not shown cannot give. The
    // comparisons above read the fields without it.
    dialog.show();

    Type(dialog, dialog.Field("NumberOfChannels"), "3");
    Type(dialog, dialog.Field("TestPulseSampleTime"), "25000");  // above the range: clamped where it shows
    QCOMPARE(dialog.Field("TestPulseSampleTime")->text(), QString("20000"));
    Type(dialog, dialog.Field("VoltInputScale"), "-50");
    QCOMPARE(dialog.Field("VoltInputScale")->text(), QString("-20."));
    // 2000 ms / 0.1 ms = 20000 points: the number follows as soon as the field is left, before OK.
    Type(dialog, dialog.Field("GapFreeTimeWindow"), "2");
    QCOMPARE(dialog.findChild<QLineEdit*>("PointsPerSweep")->text(), QString("20000"));
    // A sample time of 0 gives no sweep (gap-free recording refuses it), not 2147483647 points.
    Type(dialog, dialog.Field("GapFreeSampleTime"), "0");
    QCOMPARE(dialog.findChild<QLineEdit*>("PointsPerSweep")->text(), QString("0"));
    Type(dialog, dialog.Field("GapFreeSampleTime"), "0.1");
    Type(dialog, dialog.ChannelRow(0).defaultValue, "2e9");
    QCOMPARE(dialog.ChannelRow(0).defaultValue->text(), QString("2.e+009"));
    Type(dialog, dialog.ChannelRow(1).unit, "V");
    dialog.findChild<QRadioButton*>("CC")->setChecked(true);
    dialog.findChild<QComboBox*>("PulseType")->setCurrentIndex(1);
    dialog.findChild<QCheckBox*>("WriteParameters")->setChecked(true);
    // The parameter rows follow the record: 0 is the bandwidth, 1 the temperature, 2 and 3 the two
    // user parameters.
    dialog.ParameterRow(1).enabled->setChecked(true);

    const int undoBefore = sets_->UndoIndex();
    // The record takes the edits here, not while they are typed. The values expected below are the
    // clamped ones, 20000 and -20, not the 25000 and -50 that were typed.
    QCOMPARE(SettingsEdits::ApplySettingsDialog(*sets_, 0, dialog.Edited()), true);
    QCOMPARE(settings.numberOfChannels, 3);
    QCOMPARE(settings.testPulseSampleTimeUs, 20000);
    QCOMPARE(settings.voltageInputScale, -20.0);
    QCOMPARE(settings.gapFreeTimeWindowS, 2.0);
    QCOMPARE(settings.channelDescriptors[0].defaultValue, 2e9);
    QCOMPARE(settings.channelDescriptors[1].unit, std::string("V"));
    QCOMPARE(settings.currentClamp, 1);
    QCOMPARE(settings.testPulseSingle, 1);
    QCOMPARE(settings.writeParametersOnFile, 1);
    QCOMPARE(settings.temperature.enabled, 1);
    // The whole dialog makes one undo step however many fields changed. The slots form a ring, so
    // the index after the last slot is 0 and the expected value needs the modulo.
    QCOMPARE(sets_->UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);
  }

  void anEquationThatDoesNotCompileIsReportedAndLeavesNoEquation() {
    SettingsRecord& settings = sets_->Current();
    bool opened = false;
    WhenDialogNamed("SettingsDiag", [&opened](QDialog& shown) {
      // Set inside the registered action, so that the check after the call proves the dialog did
      // open and the action ran.
      opened = true;
      auto& dialog = static_cast<SettingsDiag&>(shown);
      dialog.ParameterRow(0).source->setCurrentIndex(3);  // "Eqn."
      // The parenthesis is left open, so this text cannot compile. Row 2 gets a sound equation to
      // show that one failure does not stop the others from being stored.
      dialog.ParameterRow(0).table->setText("2*(x");
      dialog.ParameterRow(2).source->setCurrentIndex(3);
      dialog.ParameterRow(2).table->setText("2*x");
      dialog.accept();
    });
    const int undoBefore = sets_->UndoIndex();
    QVERIFY(SettingsDiag::EditSettings(*sets_, 0, {}, *host_, nullptr));
    QVERIFY(opened);
    // The chosen kind stays "equation" although nothing was compiled, so code that reads a
    // descriptor has to ask HasEquation as well as look at the kind.
    QCOMPARE(settings.bandwidth.sourceKind, int(ChannelDescriptor::kSourceEquation));
    QVERIFY(!settings.bandwidth.HasEquation());
    QVERIFY(settings.userParam1.HasEquation());
    // The failure is reported as a message line and not as an alert, and OK still counts as one
    // undo step.
    QVERIFY(host_->lines.end() != std::find(host_->lines.begin(), host_->lines.end(), "ERROR IN FUNCTION STRING"));
    QVERIFY(host_->Alerts().empty());
    QCOMPARE(sets_->UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);
  }

  void cancelChangesNothing() {
    SettingsRecord& settings = sets_->Current();
    WhenDialogNamed("SettingsDiag", [](QDialog& shown) {
      auto& dialog = static_cast<SettingsDiag&>(shown);
      dialog.ParameterRow(0).source->setCurrentIndex(3);
      dialog.ParameterRow(0).table->setText("x");
      // Changes one numeric field besides the source row, so that both kinds of edit are shown to
      // be dropped. The record must still hold 300 afterwards.
      dialog.Field("ZapAmplitude")->SetValue(50.0);
      dialog.reject();
    });
    const int undoBefore = sets_->UndoIndex();
    QVERIFY(!SettingsDiag::EditSettings(*sets_, 0, {}, *host_, nullptr));
    QCOMPARE(settings.bandwidth.sourceKind, int(ChannelDescriptor::kSourceDefault));
    QCOMPARE(settings.zapAmplitudeMv, 300.0);
    QCOMPARE(sets_->UndoIndex(), undoBefore);
    QVERIFY(host_->lines.empty());
  }

  // Escape is sent to the field and not to the dialog: the field has to let the key through. The
  // digit typed first leaves an unfinished edit, which must not reach the record either.
  void escapeInAFieldCancels() {
    WhenDialogNamed("SettingsDiag", [](QDialog& shown) {
      auto& dialog = static_cast<SettingsDiag&>(shown);
      QuarbelText* field = dialog.Field("ZapAmplitude");
      // The page is turned before the focus is set, since a field on a hidden page would not get
      // it.
      dialog.Tabs()->setCurrentIndex(1);
      field->setFocus();
      QTest::keyClicks(field, "5");
      QTest::keyClick(field, Qt::Key_Escape);
    });
    QVERIFY(!SettingsDiag::EditSettings(*sets_, 0, {}, *host_, nullptr));
    QCOMPARE(sets_->Current().zapAmplitudeMv, 300.0);
    WhenDialogNamed("FlagsDiag",
                    [](QDialog& dialog) { QTest::keyClick(dialog.findChild<QuarbelText*>("F0"), Qt::Key_Escape); });
    QVERIFY(!FlagsDiag::EditFlags(*sets_, *host_, nullptr));
  }

  // The list of a channel row shows "Default" for a gain given by an equation. Storing the shown
  // entry without looking further would lose the equation, so an untouched row must keep its kind,
  // while a row where "Value" was picked takes the new one.
  void anEquationGainKeepsItsKindUnlessAnotherSourceIsChosen() {
    SettingsRecord& settings = sets_->Current();
    settings.channelDescriptors[2].sourceKind = ChannelDescriptor::kSourceEquation;
    settings.channelDescriptors[2].tableOrEquation = "x*3";
    settings.channelDescriptors[3].sourceKind = ChannelDescriptor::kSourceEquation;
    SettingsDiag dialog(*sets_, 0, {}, *host_);
    QCOMPARE(dialog.ChannelRow(2).source->currentText(), QString("Default"));
    dialog.ChannelRow(3).source->setCurrentIndex(1);  // "Value"
    SettingsEdits::ApplySettingsDialog(*sets_, 0, dialog.Edited());
    QCOMPARE(settings.channelDescriptors[2].sourceKind, int(ChannelDescriptor::kSourceEquation));
    QCOMPARE(settings.channelDescriptors[3].sourceKind, int(ChannelDescriptor::kSourceValue));
  }

  void saveClosesAndTheDialogComesBackOnTheSavedFile() {
    const std::string path = dir_.filePath("saved.set").toStdString();
    host_->file = path;
    int shown = 0;
    WhenDialogNamed("SettingsDiag", [&](QDialog& dialog) {
      ++shown;
      static_cast<SettingsDiag&>(dialog).Field("IncVHold")->SetValue(2.0);
      // Registered inside the first action and before the click, so that it is in place when the
      // dialog opens for the second time. By then EditSettings has not yet returned.
      WhenDialogNamed("SettingsDiag", [&shown, path](QDialog& again) {
        ++shown;
        QCOMPARE(again.windowTitle(), QString::fromStdString(path));
        again.reject();
      });
      static_cast<SettingsDiag&>(dialog).SaveButton()->click();
    });
    // The second dialog is rejected, yet the call reports success, because the save in the first
    // one had already stored the edit.
    QVERIFY(SettingsDiag::EditSettings(*sets_, 0, {}, *host_, nullptr));
    QCOMPARE(shown, 2);
    QCOMPARE(sets_->Current().holdingIncrementMv, 2.0);
    QCOMPARE(sets_->Current().fileName, path);
    // The request to open again must not stay set once the second dialog has been closed.
    QVERIFY(!sets_->Current().reopen);
    QVERIFY(QFileInfo::exists(QString::fromStdString(path)));
  }

  void loadFillsTheDialogFromTheFile() {
    // A record apart from the current one, with two values changed from their defaults, so that
    // finding them in the dialog proves they came through the file.
    SettingsRecord stored;
    stored.holdingIncrementMv = 7.0;
    stored.userParam2.unit = "mM";
    const std::string path = dir_.filePath("stored.set").toStdString();
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    QVERIFY(stream != nullptr);
    QVERIFY(stored.WriteToFile(stream, 10.0, 10.0));
    // Closing writes out what is still buffered; the dialog opens the same file by its path
    // further down.
    std::fclose(stream);
    host_->choice = 0;  // "Continue Load Settings"
    host_->file = path;
    WhenDialogNamed("SettingsDiag", [](QDialog& shown) {
      auto& dialog = static_cast<SettingsDiag&>(shown);
      dialog.LoadButton()->click();
      // The open dialog takes the new values at once: it is the same object as before the click,
      // not a second one.
      QCOMPARE(dialog.Field("IncVHold")->Value(), 7.0);
      QCOMPARE(dialog.ParameterRow(3).unit->text(), QString("mM"));
      dialog.reject();
    });
    const int undoBefore = sets_->UndoIndex();
    // Loading takes effect by itself. Although the dialog is then rejected, the call returns true,
    // the record keeps 7 and one undo step is counted.
    QVERIFY(SettingsDiag::EditSettings(*sets_, 0, {}, *host_, nullptr));
    QCOMPARE(sets_->Current().holdingIncrementMv, 7.0);
    QCOMPARE(sets_->UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);
  }

  void changeChoosesATableAndLoadsIt() {
    const std::string table = dir_.filePath("gain.txt").toStdString();
    std::FILE* stream = std::fopen(table.c_str(), "w");
    // The x values come as 1, 3, 2, out of order, and the table must still load without an alert.
    std::fputs("1 10\n3 30\n2 20\n", stream);
    std::fclose(stream);
    host_->file = table;
    SettingsDiag dialog(*sets_, 0, {}, *host_);
    dialog.ChannelRow(4).source->setCurrentIndex(2);  // "ADC"
    // The host answers the file question at once with the path set above, so the field already
    // holds it when the click returns.
    dialog.ChannelRow(4).change->click();
    QCOMPARE(host_->requests.back().title, std::string("Load table file ... "));
    QCOMPARE(dialog.ChannelRow(4).table->text().toStdString(), table);
    QVERIFY(host_->Alerts().empty());
    SettingsEdits::ApplySettingsDialog(*sets_, 0, dialog.Edited());
    const ChannelDescriptor& gain = sets_->Current().channelDescriptors[4];
    QCOMPARE(gain.sourceKind, int(ChannelDescriptor::kSourceAdc));
    QVERIFY(gain.Table() != nullptr);

    // The same button on a parameter row, now with a file that does not exist. No alert was raised
    // before, so the comparison can demand exactly these two, in this order.
    host_->file = dir_.filePath("missing.txt").toStdString();
    dialog.ParameterRow(1).change->click();
    QCOMPARE(host_->Alerts(), (std::vector<std::string>{"could not fopen file", "Error loading table"}));
  }

  void theFlagsDialogSetsItsFieldsOnOk() {
    SettingsRecord& settings = sets_->Current();
    // Both are on at the start. Hiding the button must also switch the subtraction off, since the
    // user could no longer do so from the button.
    settings.capacitySubtract = 1;
    settings.showCapacitySubtractButton = 1;
    WhenDialogNamed("FlagsDiag", [](QDialog& shown) {
      auto& dialog = static_cast<FlagsDiag&>(shown);
      // This box and the one for "Calc Rs Cm" are stored the other way round: clearing them sets
      // noClippingCheck and hideRsCmButton to 1.
      dialog.Box("Check for clipping")->setChecked(false);
      dialog.Box("Show capacity subtract button")->setChecked(false);
      dialog.Box("Show digitial-out buttons")->setChecked(true);
      dialog.Box("Allow multiple instances of Quarbel to run")->setChecked(true);
      dialog.Box("Show \"Calc Rs Cm\" button in the front dialog")->setChecked(false);
      for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        if (radio->text() == "Frequency dependent on Vm" || radio->text() == "Extrapolate exponential to get I0")
          radio->setChecked(true);
      // A negative count is raised to 0 when the field is left, and 0 is what the record gets.
      Type(dialog, dialog.Field("MaxPulses"), "-5");
      QCOMPARE(dialog.Field("MaxPulses")->text(), QString("0"));
      Type(dialog, dialog.Field("F0"), "800");
      QVERIFY(dialog.Field("R0")->isReadOnly());
      dialog.accept();
    });
    const int undoBefore = sets_->UndoIndex();
    QVERIFY(FlagsDiag::EditFlags(*sets_, *host_, nullptr));
    QCOMPARE(settings.noClippingCheck, 1);
    QCOMPARE(settings.showCapacitySubtractButton, 0);
    QCOMPARE(settings.capacitySubtract, 0);
    QCOMPARE(settings.showDigitalOutButtons, 1);
    QCOMPARE(settings.hideRsCmButton, 1);
    QCOMPARE(settings.soundFollowsVm, 1);
    QCOMPARE(settings.rsCmMethod, 1);
    QCOMPARE(settings.sealTestMaxPulses, 0);
    QCOMPARE(settings.soundF0Hz, 800.0);
    // Whether several instances may run is kept in the profile, not in the settings record, so it
    // is read back through the host.
    QCOMPARE(host_->ProfileString(InstanceCheck::kSection, InstanceCheck::kEntry), std::string("YES"));
    QCOMPARE(sets_->UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);

    // The second visit ends with Cancel: neither the record nor the profile entry may change, and
    // the undo index stays one step after the value taken before the first visit.
    WhenDialogNamed("FlagsDiag", [](QDialog& shown) {
      static_cast<FlagsDiag&>(shown).Box("Allow multiple instances of Quarbel to run")->setChecked(false);
      static_cast<FlagsDiag&>(shown).Box("Dimmed overlay")->setChecked(false);
      shown.reject();
    });
    QVERIFY(!FlagsDiag::EditFlags(*sets_, *host_, nullptr));
    QCOMPARE(settings.dimmedOverlay, 1);
    QCOMPARE(host_->ProfileString(InstanceCheck::kSection, InstanceCheck::kEntry), std::string("YES"));
    QCOMPARE(sets_->UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);
  }

  void theFlagsDialogShowsEveryLabelAndFitsTheScreen() {
    FlagsDiag dialog(sets_->Current(), false);
    const QStringList texts = TextsShown(dialog);
    for (const char* label : {"Dimmed overlay",
                              "Do NOT do Online Analysis",
                              "Check for clipping",
                              "Write continuously parameter values (current, resistance, ....) on file",
                              "Show noise box",
                              "Show digitial-out buttons",
                              "Show ZAP button (and allow zapping)",
                              "Show capacity subtract button",
                              "Keep in memory last unsaved series",
                              "Update disk file after each series",
                              "Show recording mode on startup",
                              "No popup menu on right click in tree",
                              "Use pollux controller",
                              "Allow multiple instances of Quarbel to run",
                              "Show R-Seal in a large window",
                              "Fast seal test (no intermediate current/voltage reading)",
                              "Continuous seal test",
                              "Max pulses",
                              "Show Clamp Mode on Startup",
                              "Rs and Cm",
                              "Calc Cm and Rs continuously",
                              "Calc with simple method (I0, Q)",
                              "Extrapolate exponential to get I0",
                              "Sound",
                              "Play sound",
                              "Frequency dependent on Rm",
                              "Frequency dependent on Vm",
                              "Rm",
                              "R0 (MOHM)",
                              "sensitivity",
                              "Vm",
                              "f0 (Hz)",
                              "Hz/mV",
                              "OK",
                              "Cancel"})
      QVERIFY2(texts.contains(label), label);
    QVERIFY(FitsTheScreen(dialog));
  }

  void everyControlIsReachedWithTheKeyboard() {
    SettingsDiag settings(*sets_, 0, {}, *host_);
    // Compared with an empty list instead of tested for emptiness, so that a failure can show the
    // name of a missed control.
    QCOMPARE(UnreachableControls(settings, settings.Tabs()), QStringList());
    FlagsDiag flags(sets_->Current(), false);
    QCOMPARE(UnreachableControls(flags, nullptr), QStringList());
  }

 private:
  QTemporaryDir dir_;
  // Declared before sets_, which is built on this host. Members are destroyed in reverse order, so
  // the sets go first.
  std::unique_ptr<LineRecordingHost> host_;
  std::unique_ptr<SettingsSets> sets_;
};

QTEST_MAIN(SettingsDialogsTest)
#include "SettingsDialogs_test.moc"
