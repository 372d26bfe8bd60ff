/*
 * Drives the load, save and startup commands for model files with a scripted host instead of real
 * dialogs. A test queues a file answer or writes the profile entry, runs a command, and then looks
 * at the model, the remembered path, the profile, the window titles and the recorded alerts. Real
 * files are written to a temporary folder, so the commands go through the actual reader and
 * writer. The fixture shares one host and one edit guard between its commands object and the extra
 * ones that tests create.
 */
#include "model/ModelFileCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "TempDir.h"
#include "model/Model.h"
#include "model/ModelEditGuard.h"
#include "model/ModelFile.h"

namespace {

// ASSERT in a helper leaves only the helper, not the calling test, and needs a void return type.
// The expected indices 0 and 1 require an empty model.
void TwoStates(Model& model, const std::string& firstLabel) {
  State state;
  state.label = firstLabel;
  ASSERT_EQ(model.AddState(state), 0);
  state.label = "B";
  ASSERT_EQ(model.AddState(state), 1);
  ASSERT_TRUE(model.SetRate(0, 1, "A[0]", false, true));
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

class ModelFileCommandsTest : public ::testing::Test {
 protected:
  // The handlers record what the commands announce, so a test can check both the content and the
  // number of notifications.
  ModelFileCommandsTest() {
    commands.SetTitleHandler([this](const std::string& title) { titles.push_back(title); });
    commands.SetModelChangedHandler([this] { ++changes; });
  }

  // A model file with a first state of the given label.
  std::string SavedModel(const std::string& name, const std::string& label) {
    // A separate model is saved, so the fixture's own model stays empty and a later load into it
    // is visible. EXPECT is used because ASSERT cannot appear in a function that returns a value.
    Model other(host);
    TwoStates(other, label);
    std::string error;
    EXPECT_TRUE(SaveModelFile(other, dir.File(name), error)) << error;
    return dir.File(name);
  }
  std::string Profile() { return host.ProfileString("MODELFILESECTION", "MODELFILEITEM"); }

  TempDir dir;
  FakeHost host;
  Model model{host};
  ModelEditGuard guard{host};
  // Refers to model, host and guard, so it must be declared after them: members are constructed in
  // declaration order.
  ModelFileCommands commands{model, host, guard};
  std::vector<std::string> titles;
  int changes = 0;
};

TEST_F(ModelFileCommandsTest, LoadModelTakesThePathIntoTheProfileAndTheTitle) {
  const std::string path = SavedModel("k.mod", "K");
  host.AnswerFile(path);
  ASSERT_TRUE(commands.LoadModel());
  EXPECT_EQ(model.StateAt(0).label, "K");
  EXPECT_EQ(commands.ModelPath(), path);
  EXPECT_EQ(Profile(), path);
  EXPECT_EQ(titles, std::vector<std::string>{path});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(host.FileRequests().at(0).initialPath, "");
  EXPECT_EQ(host.FileRequests().at(0).filter, "");

  host.AnswerFile(path);
  ASSERT_TRUE(commands.LoadModel());
  // The second dialog starts at the file loaded first, whereas the first one had no path to offer.
  EXPECT_EQ(host.FileRequests().at(1).initialPath, path);
}

TEST_F(ModelFileCommandsTest, AFileThatDoesNotReadLeavesModelAndPath) {
  TwoStates(model, "mine");
  const std::string broken = dir.File("broken.mod");
  // The bytes are 0x013A = 314, the version 14 marker, and a count of 0x65 = 101 states, which is
  // refused. The explicit length 8 is needed because the text contains zero bytes.
  WriteBytes(broken, std::string("\x3A\x01\0\0\x65\0\0\0", 8));
  host.AnswerFile(broken);
  EXPECT_FALSE(commands.LoadModel());
  // Two alerts in this order: the reader names the bad field, then the command reports that the
  // load failed.
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"bad #of states", "Error loading model"}));
  EXPECT_EQ(model.StateAt(0).label, "mine");
  EXPECT_EQ(commands.ModelPath(), "");
  EXPECT_TRUE(titles.empty());

  host.CancelFileChoice();
  EXPECT_FALSE(commands.LoadModel());
  // Cancelling the dialog also returns false but adds no alert to the two already there.
  EXPECT_EQ(host.Alerts().size(), 2u);
}

TEST_F(ModelFileCommandsTest, SaveModelWritesTheFileAndTakesItsPath) {
  TwoStates(model, "S");
  host.AnswerFile(dir.File("saved.mod"));
  ASSERT_TRUE(commands.SaveModel());
  const FileChoiceRequest request = host.FileRequests().at(0);
  EXPECT_EQ(request.defaultExtension, "mod");
  EXPECT_EQ(commands.ModelPath(), dir.File("saved.mod"));
  EXPECT_EQ(Profile(), dir.File("saved.mod"));
  EXPECT_EQ(titles, std::vector<std::string>{dir.File("saved.mod")});
  Model loaded(host);
  ASSERT_TRUE(LoadModelFile(loaded, dir.File("saved.mod")));
  EXPECT_EQ(loaded.StateAt(0).label, "S");

  host.AnswerFile(dir.File("missing/folder.mod"));
  EXPECT_FALSE(commands.SaveModel());
  ASSERT_EQ(host.Alerts().size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(host.Alerts()[0].rfind("The model could not be saved in " + dir.File("missing/folder.mod"), 0), 0u);
  EXPECT_EQ(commands.ModelPath(), dir.File("saved.mod"));
}

TEST_F(ModelFileCommandsTest, NothingIsLoadedOrSavedWhileARecordingRuns) {
  guard.SetModelInUseQuery([] { return true; });
  EXPECT_FALSE(commands.LoadModel());
  EXPECT_FALSE(commands.SaveModel());
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry),
            (std::vector<std::string>{ModelEditGuard::kRefusal, ModelEditGuard::kRefusal}));
  // The guard is asked before the dialog opens, so the user is not made to choose a file in vain.
  EXPECT_TRUE(host.FileRequests().empty());
}

TEST_F(ModelFileCommandsTest, StartupReloadsTheModelFileOfTheProfile) {
  const std::string path = SavedModel("last.mod", "last");
  // The commands object already exists here, so the profile has to be read during LoadAtStartup
  // and not at construction.
  host.WriteProfileString("MODELFILESECTION", "MODELFILEITEM", path);
  ASSERT_TRUE(commands.LoadAtStartup({dir.Path()}));
  EXPECT_EQ(model.StateAt(0).label, "last");
  EXPECT_EQ(commands.ModelPath(), path);
  EXPECT_EQ(titles, std::vector<std::string>{path});
  EXPECT_TRUE(host.Lines().empty());
}

TEST_F(ModelFileCommandsTest, StartupFallsBackOnTheExampleModel) {
  TempDir examples;
  Model example(host);
  TwoStates(example, "example");
  std::string error;
  ASSERT_TRUE(SaveModelFile(example, examples.File(ModelFileCommands::kExampleModel), error));
  const std::string examplePath = examples.File(ModelFileCommands::kExampleModel);

  struct Case {
    std::string profile;
    std::vector<std::string> alerts;
    std::string line;
  };
  const std::string broken = dir.File("broken.mod");
  // The first four characters read as a state count of about 1.9 billion, hence the alert "bad #of
  // states" below.
  WriteBytes(broken, "short");
  const std::vector<Case> cases = {
      {"", {}, "No model file chosen yet: the simulated cell starts with the example model " + examplePath},
      {dir.File("gone.mod"),
       {},
       "The model file " + dir.File("gone.mod") + " was not found: the simulated cell starts with the example model " +
           examplePath},
      {broken,
       {"bad #of states"},
       "The model file " + broken + " could not be loaded: the simulated cell starts with the example model " +
           examplePath},
  };
  // An empty or missing profile path gives only a line of text, while a file that exists but does
  // not read also gives the reader's alert. Host and titles are shared by the cases and must be
  // cleared first.
  for (const Case& c : cases) {
    host.ClearReports();
    titles.clear();
    Model target(host);
    ModelFileCommands startup(target, host, guard);
    startup.SetTitleHandler([this](const std::string& title) { titles.push_back(title); });
    host.WriteProfileString("MODELFILESECTION", "MODELFILEITEM", c.profile);
    // The first folder does not exist, so success shows that the search goes on to the next one.
    ASSERT_TRUE(startup.LoadAtStartup({dir.File("no-examples-here"), examples.Path()})) << c.profile;
    EXPECT_EQ(target.StateAt(0).label, "example");
    EXPECT_EQ(host.Alerts(), c.alerts);
    EXPECT_EQ(host.Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(titles, std::vector<std::string>{examplePath});
    // The example is no file of the user's: saving does not offer to overwrite it.
    EXPECT_EQ(startup.ModelPath(), "");
    // The profile keeps even a path that failed; the fallback does not replace it with the
    // example's path.
    EXPECT_EQ(Profile(), c.profile);
  }
}

TEST_F(ModelFileCommandsTest, StartupWithoutAnyModelSaysSo) {
  // With no folder to search, the failure leaves no line; with a folder that lacks the example,
  // one line names the missing file.
  EXPECT_FALSE(commands.LoadAtStartup({}));
  EXPECT_TRUE(host.Lines().empty());
  EXPECT_FALSE(commands.LoadAtStartup({dir.Path()}));
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"No model file chosen yet, and the example model "
                                                   "PotassiumChannel.mod could not be loaded"});
  EXPECT_EQ(model.NumberOfStates(), 0);
}

}  // namespace
