/*
 * Follows the program's start from the stored profile to the first drawing. The profile yields an
 * interface kind with its flags, starting that interface may turn it off again, and the result
 * decides the line in the message view and what the user is asked. The selection dialog writes the
 * profile that the next start reads. A fake host holds the profile and collects lines and alerts,
 * while callbacks stand in for interface, document and dialogs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "app/shell/FirstDrawing.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/InterfaceChoice.h"
#include "app/shell/InterfaceSelection.h"
#include "app/shell/QuarbelCore.h"
#include "base/SystemMemory.h"
#include "data/document/DataFilePath.h"
#include "stim/WorkingBuffers.h"

namespace {

// One profile value with the choice read from it and the line shown after a successful start.
struct ProfileCase {
  const char* stored;  // nullptr: no entry
  int kind;
  bool interfaceOn;
  const char* lineWhenStarted;
};

}  // namespace

TEST(InterfaceChoice, ProfileValueGivesKindAndInterfaceOnFlag) {
  // A missing or empty entry leaves the interface off. Any other text turns it on, but only a
  // single digit from 0 to 6 is kept as the kind: "7", "-1", "12" and even " 6" with its leading
  // blank fall back to 0, which works offline. Kind 5 is accepted although it has no interface
  // name.
  const std::vector<ProfileCase> cases = {
      {nullptr, 0, false, "Could not initialize interface: will work offline."},
      {"", 0, false, "Could not initialize interface: will work offline."},
      {"0", 0, true, "Working offline."},
      {"2", 2, true, "ITC16 interface initialized."},
      {"3", 3, true, "ITC18 interface initialized."},
      {"5", 5, true, "Undefined interface."},
      {"6", 6, true, "Markov Model interface "},
      {"7", 0, true, "Working offline."},
      {"-1", 0, true, "Working offline."},
      {"12", 0, true, "Working offline."},
      {"nidaq", 0, true, "Working offline."},
      {" 6", 0, true, "Working offline."},
  };
  for (const auto& c : cases) {
    FakeHost host;
    if (c.stored) host.WriteProfileString("InterfaceSection", "InterfaceItem", c.stored);
    InterfaceChoice choice;
    choice.ReadFromProfile(host);
    const std::string label = c.stored ? c.stored : "(absent)";
    EXPECT_EQ(choice.kind, c.kind) << label;
    EXPECT_EQ(choice.interfaceOn, c.interfaceOn) << label;
    // A successful start does not switch on an interface that the profile left off, which is why
    // the first two rows still expect the offline line.
    choice.ApplyStartResult(host, InterfaceStartResult::Initialised);
    EXPECT_EQ(choice.InterfaceLine(""), c.lineWhenStarted) << label;
  }
}

TEST(InterfaceChoice, NationalInstrumentsLinesNameTheDevice) {
  // The device name appears only in the lines of these two kinds. The texts are compared exactly,
  // including the two blanks before the name in the second one.
  InterfaceChoice choice;
  choice.interfaceOn = true;
  choice.kind = InterfaceChoice::kTraditionalNidaq;
  EXPECT_EQ(choice.InterfaceLine("Dev1"), "National Instruments interface Dev1 (traditional Nidaq) initialized.");
  choice.kind = InterfaceChoice::kNidaqmx;
  EXPECT_EQ(choice.InterfaceLine("Dev1"), "National Instruments interface  Dev1 (Nidaqmx) initialized.");
}

TEST(InterfaceChoice, FailedStartsTurnTheInterfaceOffAndOnlyAFailedTestReadIsReported) {
  FakeHost host;
  InterfaceChoice choice;
  choice.interfaceOn = true;
  choice.ApplyStartResult(host, InterfaceStartResult::InitialisationFailed);
  EXPECT_FALSE(choice.interfaceOn);
  // This failure raises no alert; the interface line tells the user later.
  EXPECT_TRUE(host.Reports().empty());

  // The first result cleared the flag, so it is set again to show that the second result clears it
  // too.
  choice.interfaceOn = true;
  choice.ApplyStartResult(host, InterfaceStartResult::TestReadFailed);
  EXPECT_FALSE(choice.interfaceOn);
  EXPECT_EQ(host.Alerts(),
            std::vector<std::string>{"Error occured in trying to read from ADC0. ERROR IN INITIALIZING INTERFACE"});
}

TEST(InterfaceChoice, MonitorFlagsAndDerivedDigitalInputMonitoring) {
  EXPECT_TRUE(InterfaceChoice::FlagFromProfileText("yes"));
  EXPECT_TRUE(InterfaceChoice::FlagFromProfileText("YeS"));
  EXPECT_FALSE(InterfaceChoice::FlagFromProfileText("no"));
  EXPECT_FALSE(InterfaceChoice::FlagFromProfileText("1"));
  EXPECT_FALSE(InterfaceChoice::FlagFromProfileText(""));

  struct Case {
    bool on;
    int kind;
    bool nidaqmx, nidaq, expected;
  };
  // With the interface off nothing is monitored, whatever the flags say. Kind 0 monitors without
  // any flag, kind 1 follows only monitorNidaq and kind 4 only monitorNidaqmx. Kinds 2 and 6 do
  // not monitor even with both flags set.
  const std::vector<Case> cases = {{true, 0, false, false, true}, {false, 0, true, true, false},
                                   {true, 1, false, true, true},  {true, 1, true, false, false},
                                   {true, 4, true, false, true},  {true, 4, false, true, false},
                                   {true, 6, true, true, false},  {true, 2, true, true, false}};
  for (const auto& c : cases) {
    InterfaceChoice choice;
    choice.interfaceOn = c.on;
    choice.kind = c.kind;
    choice.monitorNidaqmx = c.nidaqmx;
    choice.monitorNidaq = c.nidaq;
    choice.DeriveDigitalInputMonitoring();
    EXPECT_EQ(choice.digitalInputMonitoring, c.expected) << c.on << " kind " << c.kind;
  }
}

TEST(QuarbelCore, WithoutAnInterfaceStarterTheProgramWorksOfflineAndSaysSo) {
  FakeHost host;
  host.WriteProfileString("InterfaceSection", "InterfaceItem", "0");
  host.WriteProfileString("InterfaceSection", "MonitorDigIONidaq", "YES");
  host.WriteProfileString("DataFileNameSection", "DataFileNameItem", "/data/cells");
  QuarbelCore core(host);
  core.ConstructFrameState();
  // The profile value "0" alone would leave the interface on; the missing starter turns it off.
  EXPECT_FALSE(core.Interface().interfaceOn);
  // Kind 0 would monitor if the interface were on, so this shows that the derived flag reflects
  // the result of the start. The stored flag checked next keeps its profile value.
  EXPECT_FALSE(core.Interface().digitalInputMonitoring);
  EXPECT_TRUE(core.Interface().monitorNidaq);
  // The data-file folder and name belong to the data document, which reads them from the same profile.
  DataFilePath dataFile;
  dataFile.ReadDirectoryFromProfile(host);
  // The whole profile value is taken as the folder, and the file name stays at its default.
  EXPECT_EQ(dataFile.Directory(), "/data/cells");
  EXPECT_EQ(dataFile.FileName(), "data.dat");
  core.WriteInterfaceLine();
  // A line with a single blank follows the interface line.
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"Could not initialize interface: will work offline.", " "}));
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(QuarbelCore, AStartedInterfaceOfTheStoredKindKeepsTheInterfaceOn) {
  FakeHost host;
  host.WriteProfileString("InterfaceSection", "InterfaceItem", "1");
  host.WriteProfileString("InterfaceSection", "MonitorDigIONidaq", "yes");
  QuarbelCore core(host);
  std::vector<int> started;
  // The starter notes each kind it is asked for, so the check below also proves that it is called
  // exactly once.
  core.SetInterfaceStarter([&](int kind) {
    started.push_back(kind);
    return InterfaceStartResult::Initialised;
  });
  core.SetDeviceNameSource([] { return std::string("Dev2"); });
  core.ConstructFrameState();
  EXPECT_EQ(started, std::vector<int>{1});
  EXPECT_TRUE(core.Interface().interfaceOn);
  // Kind 1 with its own monitor flag set and the interface on gives monitoring.
  EXPECT_TRUE(core.Interface().digitalInputMonitoring);
  core.WriteInterfaceLine();
  EXPECT_EQ(host.Lines().front(), "National Instruments interface Dev2 (traditional Nidaq) initialized.");
}

TEST(QuarbelCore, AFailedTestReadTurnsTheInterfaceOffWithOneAlert) {
  FakeHost host;
  host.WriteProfileString("InterfaceSection", "InterfaceItem", "4");
  QuarbelCore core(host);
  core.SetInterfaceStarter([](int) { return InterfaceStartResult::TestReadFailed; });
  core.ConstructFrameState();
  EXPECT_FALSE(core.Interface().interfaceOn);
  EXPECT_EQ(host.Alerts(),
            std::vector<std::string>{"Error occured in trying to read from ADC0. ERROR IN INITIALIZING INTERFACE"});
  // The alert came during construction; the line in the message view is still written separately
  // and reports offline work.
  core.WriteInterfaceLine();
  EXPECT_EQ(host.Lines().front(), "Could not initialize interface: will work offline.");
}

TEST(QuarbelCore, AnInterfaceWhoseLibraryCannotBeLoadedSaysWhyAfterTheInterfaceLine) {
  FakeHost host;
  host.WriteProfileString("InterfaceSection", "InterfaceItem", "3");
  host.WriteProfileString("InterfaceSection", "Itc18Library", "libquarbel-no-such-itc18.so");
  QuarbelCore core(host);
  // The callbacks below refer to this object, so it has to exist before ConstructFrameState calls
  // them.
  FrameAcquisition acquisition(host, core.Settings(), core.Simulator());
  core.SetInterfaceStarter([&](int kind) { return acquisition.StartInterface(kind); });
  // The reason for the failure is fetched through a second callback, because the start result
  // itself carries only a code.
  core.SetStartProblemSource([&] { return acquisition.InterfaceStartProblem(); });
  core.ConstructFrameState();
  EXPECT_FALSE(core.Interface().interfaceOn);
  EXPECT_TRUE(host.Reports().empty()) << "nothing before the message view's first drawing";
  core.WriteInterfaceLine();
  // The reason stands between the interface line and the closing blank line. Its last part is the
  // system loader's own wording, so the comparison depends on the platform's message text.
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{
                              "Could not initialize interface: will work offline.",
                              "The interface library libquarbel-no-such-itc18.so (profile entry Itc18Library in "
                              "InterfaceSection) could not be loaded: libquarbel-no-such-itc18.so: cannot open shared "
                              "object file: No such file or directory",
                              " "}));
}

TEST(QuarbelCore, TheFramesOfflineInterfaceStartsWithoutAReport) {
  FakeHost host;
  host.WriteProfileString("InterfaceSection", "InterfaceItem", "0");
  QuarbelCore core(host);
  FrameAcquisition acquisition(host, core.Settings(), core.Simulator());
  core.SetInterfaceStarter([&](int kind) { return acquisition.StartInterface(kind); });
  core.SetDeviceNameSource([&] { return acquisition.DeviceName(); });
  core.ConstructFrameState();
  EXPECT_TRUE(core.Interface().interfaceOn);
  EXPECT_TRUE(acquisition.Interface().IsInitialized());
  EXPECT_TRUE(host.Alerts().empty());
  // Reports from the start itself are dropped so that only the lines written by the next call are
  // compared.
  host.ClearReports();
  core.WriteInterfaceLine();
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"Working offline.", " "}));
}

// An initial buffer size of 1e9 bytes from a settings file asks for about 64 GB of working buffers: refused
// before anything is allocated, with a line naming the setting and the size.
TEST(QuarbelCore, AnInitialBufferSizeBeyondTheMachineIsNotAllocated) {
  // On a machine with enough memory the buffers would really be allocated, so the test is skipped
  // there. The size asked about is one above the setting.
  if (WorkingBuffers::GrowthFits(1'000'000'001, SystemMemory().totalBytes)) GTEST_SKIP() << "a machine of 64 GB";
  FakeHost host;
  QuarbelCore core(host);
  // The setting has to be in place before the acquisition object is built, because its constructor
  // sizes the buffers.
  core.Settings().Current().initialBufferSizeBytes = 1'000'000'000;
  FrameAcquisition acquisition(host, core.Settings(), core.Simulator());
  // The refusal leaves the buffers empty, but the object remains usable.
  EXPECT_EQ(acquisition.Buffers().Capacity(), 0u);
  EXPECT_EQ(host.Lines(),
            std::vector<std::string>{"InitialBufferSize of 1000000000 bytes: its working buffers of 64 GB "
                                     "cannot be had; they grow with the sweeps instead"});
}

TEST(QuarbelCore, DataFileRequestsAreRecordedAndReported) {
  FakeHost host;
  QuarbelCore core(host);
  // No opener is set here; the request is still remembered and leads to one line that names the
  // file.
  core.RequestOpenDataFile("/tmp/cell.dat");
  EXPECT_EQ(core.OpenRequests(), std::vector<std::string>{"/tmp/cell.dat"});
  ASSERT_EQ(host.Lines().size(), 1u);
  EXPECT_NE(host.Lines().front().find("/tmp/cell.dat"), std::string::npos);
}

TEST(InterfaceSelection, PreselectsTheCurrentKindAndOfflineForUnknownKinds) {
  InterfaceChoice choice;
  choice.kind = 4;
  choice.monitorNidaqmx = true;
  EXPECT_EQ(InterfaceSelection::FromChoice(choice).kind, 4);
  EXPECT_TRUE(InterfaceSelection::FromChoice(choice).monitorNidaqmx);
  choice.kind = 9;
  // Kind 9 has no entry in the dialog, so the offline entry is selected instead.
  EXPECT_EQ(InterfaceSelection::FromChoice(choice).kind, 0);

  InterfaceSelection selection;
  selection.kind = 3;
  // The position of the checked button is the kind. If several are checked the first one wins, so
  // 0 and 6 together give 0; with none checked the current kind, 3, is kept.
  EXPECT_EQ(selection.KindFromChecked({false, false, false, false, false, false, true}), 6);
  EXPECT_EQ(selection.KindFromChecked({true, false, false, false, false, false, true}), 0);
  EXPECT_EQ(selection.KindFromChecked({}), 3);
}

TEST(InterfaceSelection, OkWritesTheProfileAndAsksForARestartOnlyWhenSomethingChanged) {
  const std::string restart = "You have to restart the program to make the change effective";
  {
    FakeHost host;  // interface on, same values: nothing happens
    InterfaceChoice choice;
    choice.interfaceOn = true;
    choice.kind = 6;
    auto selection = InterfaceSelection::FromChoice(choice);
    // Apply returns true when it has written the profile and asked for a restart. Here it must
    // leave the profile without an entry.
    EXPECT_FALSE(selection.Apply(host, choice));
    EXPECT_TRUE(host.Reports().empty());
    EXPECT_FALSE(host.HasProfileEntry("InterfaceSection", "InterfaceItem"));
  }
  {
    FakeHost host;  // interface not on: even the same kind is written
    InterfaceChoice choice;
    // A fresh choice has kind 0 and the interface off, so the dialog's values equal the current
    // ones and the write is due to the interface state alone.
    auto selection = InterfaceSelection::FromChoice(choice);
    EXPECT_TRUE(selection.Apply(host, choice));
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{restart});
    EXPECT_EQ(host.ProfileString("InterfaceSection", "InterfaceItem"), "0");
  }
  {
    FakeHost host;  // a monitor flag changed while on
    InterfaceChoice choice;
    choice.interfaceOn = true;
    choice.kind = 4;
    auto selection = InterfaceSelection::FromChoice(choice);
    selection.monitorNidaqmx = true;
    EXPECT_TRUE(selection.Apply(host, choice));
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{restart});
    // The kind is written along with the flags although only a flag changed.
    EXPECT_EQ(host.ProfileString("InterfaceSection", "InterfaceItem"), "4");
    EXPECT_EQ(host.ProfileString("InterfaceSection", "MonitorDigIONidaqmx"), "yes");
    EXPECT_EQ(host.ProfileString("InterfaceSection", "MonitorDigIONidaq"), "no");
    // The new flag also goes into the running choice, while the interface stays on until the
    // restart.
    EXPECT_TRUE(choice.monitorNidaqmx);
    EXPECT_TRUE(choice.interfaceOn);
  }
  {
    FakeHost host;  // a new kind is kept in memory and read back at the next start
    InterfaceChoice choice;
    choice.interfaceOn = true;
    InterfaceSelection selection;
    selection.kind = 6;
    EXPECT_TRUE(selection.Apply(host, choice));
    EXPECT_EQ(choice.kind, 6);
    // A second choice read from the same profile plays the next start, so writing and reading have
    // to agree on the format.
    InterfaceChoice nextStart;
    nextStart.ReadFromProfile(host);
    EXPECT_EQ(nextStart.kind, 6);
    EXPECT_TRUE(nextStart.interfaceOn);
  }
}

TEST(FirstDrawing, AsksOnlyWhatTheSettingsAndTheInterfaceCallFor) {
  struct Case {
    bool interfaceOn;
    int kind;
    int showRecording, showClamp;
    std::vector<std::string> expectedCaptions;
    bool dialogOpened;
  };
  // With the interface off the dialog opens and no mode is shown, although both settings ask for
  // it. Kind 0 shows no mode either. For the other kinds each setting brings up its own message,
  // the recording mode before the clamp mode.
  const std::vector<Case> cases = {
      {false, 0, 1, 1, {}, true},
      {true, 0, 1, 1, {}, false},
      {true, 6, 1, 0, {"Recording Mode"}, false},
      {true, 3, 1, 1, {"Recording Mode", "Clamp Mode"}, false},
      {true, 2, 0, 1, {"Clamp Mode"}, false},
  };
  for (const auto& c : cases) {
    FakeHost host;
    InterfaceChoice choice;
    choice.interfaceOn = c.interfaceOn;
    choice.kind = c.kind;
    SettingsRecord settings;
    settings.showRecordingModeOnStartup = c.showRecording;
    settings.showClampModeOnStartup = c.showClamp;
    settings.recordingMode = 3;
    settings.currentClamp = 1;
    std::vector<std::string> steps;
    FirstDrawing::Steps hooks;
    hooks.createControls = [&] { steps.push_back("controls"); };
    hooks.openInterfaceDialog = [&] { steps.push_back("interface"); };
    hooks.startViewTimers = [&] { steps.push_back("timers"); };
    FirstDrawing::Run(host, choice, settings, hooks);
    std::vector<std::string> captions;
    for (const auto& report : host.Reports()) captions.push_back(report.caption);
    EXPECT_EQ(captions, c.expectedCaptions) << "kind " << c.kind;
    // Three steps mean that the dialog was opened between controls and timers; without it there
    // are two. The checks on the first and last step hold in both cases.
    EXPECT_EQ(steps.size() == 3, c.dialogOpened);
    EXPECT_EQ(steps.front(), "controls");
    EXPECT_EQ(steps.back(), "timers");
  }
}

TEST(FirstDrawing, ModeTextsAndStoreOnFileWithoutADataFile) {
  // Values outside the known range get a text of their own instead of failing, both above it, as
  // with 7, and below it, as with -1.
  EXPECT_EQ(FirstDrawing::RecordingModeText(3), "The recording mode is \r\n\r\n**** WHOLE CELL *****");
  EXPECT_EQ(FirstDrawing::RecordingModeText(0), "The recording mode is \r\n\r\n**** INSIDE OUT *****");
  EXPECT_EQ(FirstDrawing::RecordingModeText(7), "The recording mode is \r\n\r\n**** UNDEFINED RECORDING MODE *****");
  EXPECT_EQ(FirstDrawing::ClampModeText(1), "The clamp mode is \r\n\r\n**** CURRENT CLAMP *****");
  EXPECT_EQ(FirstDrawing::ClampModeText(-1), "The clamp mode is \r\n\r\n**** UNDEFINED CLAMP MODE *****");

  FakeHost host;
  InterfaceChoice choice;
  choice.interfaceOn = true;
  SettingsRecord settings;
  settings.storeOnFile = 1;
  // Callbacks left unset are skipped, so only the one under test is given.
  FirstDrawing::Steps hooks;
  hooks.askForDataFile = [] { return false; };
  FirstDrawing::Run(host, choice, settings, hooks);
  // Declining to name a file switches storing off, since there would be nothing to store to.
  // Agreeing, as in the second run, keeps it on.
  EXPECT_EQ(settings.storeOnFile, 0);
  settings.storeOnFile = 1;
  hooks.askForDataFile = [] { return true; };
  FirstDrawing::Run(host, choice, settings, hooks);
  EXPECT_EQ(settings.storeOnFile, 1);
}

// The journals are offered before the data-file question; recovered data have their file, so it is not asked.
TEST(FirstDrawing, RecoveredJournalsTakeThePlaceOfTheDataFileQuestion) {
  // Both outcomes of the recovery run through the same hooks, so the only difference is whether
  // the data-file question follows.
  for (const bool recovered : {false, true}) {
    FakeHost host;
    InterfaceChoice choice;
    choice.interfaceOn = true;
    SettingsRecord settings;
    settings.storeOnFile = 1;
    std::vector<std::string> steps;
    FirstDrawing::Steps hooks;
    hooks.recoverJournals = [&] {
      steps.push_back("journals");
      return recovered;
    };
    hooks.askForDataFile = [&] {
      steps.push_back("data file");
      return true;
    };
    FirstDrawing::Run(host, choice, settings, hooks);
    const std::vector<std::string> expected =
        recovered ? std::vector<std::string>{"journals"} : std::vector<std::string>{"journals", "data file"};
    EXPECT_EQ(steps, expected);
    // Storing stays on either way: the recovered data bring a file, or the question was answered
    // with yes.
    EXPECT_EQ(settings.storeOnFile, 1);
  }
}

TEST(QuarbelCore, DataFilesToOpenAreNamedByAbsolutePaths) {
  FakeHost host;
  QuarbelCore core(host);
  std::vector<std::string> opened;
  core.SetDataFileOpener([&opened](const std::string& path) { opened.push_back(path); });
  // A relative name is resolved against the working directory of the test, so the expected path is
  // built from it.
  const std::string here = std::filesystem::current_path().string();
  core.RequestOpenDataFile("potassium.dat");
  // The dot parts are removed from the path: "/data/./day1/../cells.dat" becomes
  // "/data/cells.dat".
  core.RequestOpenDataFile("/data/./day1/../cells.dat");
  EXPECT_EQ(opened, (std::vector<std::string>{here + "/potassium.dat", "/data/cells.dat"}));
  // The list of requests holds the same cleaned paths that the opener receives, not the texts as
  // they were passed in.
  EXPECT_EQ(core.OpenRequests(), opened);
}
