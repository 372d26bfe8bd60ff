/*
 * Checks the binary model format in both directions, from the current version 14 back to version
 * 1. Models are written to temporary streams and compared as byte vectors, which also serve as a
 * fingerprint to show that a failed read left a model alone. LegacyFile writes the older layouts
 * by hand with BinaryWriter, independently of the production writer, and the parameterised test
 * reads one per version. Further tests damage a file at a chosen place, by cutting it, changing
 * counts or lengths, or storing formulas that do not parse, and expect an exact alert.
 */
#include "model/ModelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "KineticSchemes.h"
#include "TempDir.h"
#include "base/BinaryWriter.h"
#include "base/FileHandle.h"
#include "base/NumberFormat.h"
#include "model/Model.h"
#include "model/ModelText.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads from the start whatever the stream position was. The rewind is also what permits reading
// right after writing on the same stream.
Bytes StreamBytes(std::FILE* stream) {
  Bytes bytes;
  std::rewind(stream);
  // Must be int: as a char type, the byte 0xFF could not be told from EOF.
  int c = 0;
  while ((c = std::fgetc(stream)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

// Covers only what the writer stores, so two models with equal bytes may still differ in anything
// that is not in the file.
Bytes FileBytes(const Model& model) {
  FileHandle stream(std::tmpfile());
  EXPECT_TRUE(WriteModelFile(model, stream.get()));
  return StreamBytes(stream.get());
}

// Feeds only the first length bytes to the reader, which lets a test end the file at any offset.
// Length 0 gives an empty stream.
bool ReadBytes(Model& model, const Bytes& bytes, std::size_t length) {
  FileHandle stream(std::tmpfile());
  if (length > 0) std::fwrite(bytes.data(), 1, length, stream.get());
  std::rewind(stream.get());
  return ReadModelFile(model, stream.get());
}
bool ReadBytes(Model& model, const Bytes& bytes) { return ReadBytes(model, bytes, bytes.size()); }

// A model using every field of the file: what a model text holds, then what only the file holds.
void FillModel(Model& model) {
  const ModelTextResult applied = ModelText::ApplyModelText(
      model, {
                 "TRANSPORTER-GATING CURRENT FUNCTION:P[1]*R[1][0] ' gating",
                 "FUNCTIONS:",
                 "FUNC[0]=EXP(X/A[3])",
                 "FUNC[1]=FUNC[0](X)*2",
                 "VARIABLES:",
                 "w[0]=A[0]*EXP(V/A[1])",
                 "w[1]=w[0]*FUNC[1](V)",
                 "STATES:",
                 "#0;C1; i=0; sigma =0.1*A[2]; initprob =0.5; x = 0.25; y = 0.75",
                 "#1;C2; i=0; sigma =0.1*A[2]; initprob =0.5; x = 1; y = 0",
                 "#2;O; i=A[4]*(V-A[5]); sigma =0.1*A[2]; initprob =0.5; x = 0.123456789; y = 0.5",
                 "RATES:",
                 "FROM 0 TO 1:w[0]",
                 "FROM 1 TO 0:w[1]",
                 "FROM 1 TO 2 (FAST EQUILIBRIUM) :A[6]",
                 "FROM 2 TO 1 (FAST EQUILIBRIUM) (NOT ACTIVE) :A[7]",
                 "FROM 2 TO 0 (NOT ACTIVE) :1e-3",
                 "PARAMETERS:",
             });
  ASSERT_TRUE(applied.success) << applied.message;
  // A label the text cannot carry.
  ASSERT_TRUE(model.SetStateLabel(1, "C;2"));
  // Both switches are set opposite to what LegacyVersionTest finds where a layout has neither, so
  // a switch lost on the way would show.
  model.SetCalculateCurrentFunction(true);
  model.SetUseChannelCurrent(false);
  // Sets the stored sigma number apart from the sigma formula; the round trip expects 0.75 back as
  // sigmaValue.
  model.SetStateValues(2, 0.0, 0.75);
  model.SetRateVoltageDivisor(2.0);
  model.SetStateVoltageDivisor(0.5);
  model.SetCurrentDivisor(1e3);
  // Multiples of 0.125 are exact in binary. The flag patterns differ, with entry 3 setting only
  // the fit flag and entry 7 only the alternative flag, so swapped arrays would be noticed.
  for (int k = 0; k < Model::kParameterCount; ++k) {
    model.Parameters()[static_cast<std::size_t>(k)] = k * 0.125 - 3.0;
    model.FitFlags()[static_cast<std::size_t>(k)] = k % 3 == 0;
    model.AlternativeFlags()[static_cast<std::size_t>(k)] = k % 7 == 0;
  }
  model.InitialProbabilityValues()[4] = 0.75;
  model.InitialProbabilityFitFlags()[5] = 1;
  model.FileReserve().value1 = 2e-6;
  model.FileReserve().records[3].integers[2] = 17;
  model.FileReserve().records[31].text = "reserved";
  model.FileReserve().count = 4;
}

class ModelFileTest : public ::testing::Test {
 protected:
  FakeHost host;
  Model model{host};
};

TEST_F(ModelFileTest, EmptyModelHasTheVersion14LayoutSizes) {
  const Bytes bytes = FileBytes(model);
  // marker, n, 3 divisors, 500 parameter entries, 2 counts, current text, 3 switches, 2 reserved values,
  // 32 reserved records holding the text "0", reserved count, 100 initial probabilities.
  EXPECT_EQ(bytes.size(), 8u + 24 + 500 * 16 + 8 + 4 + 12 + 16 + 32 * (24 + 16 + 5) + 4 + 100 * 12);
  // The marker is 0x013A = 314 = 300 + version 14, low byte first, followed by a state count of 0.
  EXPECT_EQ((Bytes{bytes.begin(), bytes.begin() + 8}), (Bytes{0x3A, 0x01, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ModelFileTest, WriteReadWriteIsByteIdentical) {
  FillModel(model);
  const Bytes written = FileBytes(model);
  ASSERT_TRUE(host.Alerts().empty());
  Model loaded(host);
  ASSERT_TRUE(ReadBytes(loaded, written));
  // Equal bytes cannot reveal a value that the writer leaves out or stores wrongly in a consistent
  // way, so the members are compared one by one as well.
  EXPECT_EQ(FileBytes(loaded), written);
  EXPECT_EQ(ModelText::PrintModelText(loaded), ModelText::PrintModelText(model));
  EXPECT_EQ(loaded.StateAt(1).label, "C;2");
  EXPECT_EQ(loaded.StateAt(2).sigmaValue, 0.75);
  EXPECT_EQ(loaded.Parameters(), model.Parameters());
  EXPECT_EQ(loaded.FitFlags(), model.FitFlags());
  EXPECT_EQ(loaded.AlternativeFlags(), model.AlternativeFlags());
  EXPECT_EQ(loaded.InitialProbabilityValues(), model.InitialProbabilityValues());
  EXPECT_EQ(loaded.FileReserve().records[31].text, "reserved");
  EXPECT_EQ(loaded.CurrentDivisor(), 1e3);
  EXPECT_FALSE(loaded.UseChannelCurrent());
  EXPECT_TRUE(loaded.CalculateCurrentFunction());
  EXPECT_TRUE(loaded.CurrentFunction().HasTree());
  // The transition was marked both fast and not active; it must come back with both marks and not
  // be dropped as unused.
  EXPECT_FALSE(loaded.GetRate(2, 1)->active);
  EXPECT_TRUE(loaded.GetRate(2, 1)->fast);
  EXPECT_EQ(loaded.IsValid(), model.IsValid());
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(ModelFileTest, AutomaticCurrentFunctionSurvivesSaveAndLoad) {
  TempDir dir;
  ASSERT_TRUE(model.SetCurrentFunction("AUTO"));
  model.SetCalculateCurrentFunction(true);
  std::string error;
  ASSERT_TRUE(SaveModelFile(model, dir.File("auto.mod"), error)) << error;
  Model loaded(host);
  ASSERT_TRUE(LoadModelFile(loaded, dir.File("auto.mod")));
  EXPECT_EQ(loaded.CurrentFunction().text, "AUTO");
  EXPECT_TRUE(loaded.AutomaticCurrent());
  // "AUTO" is a keyword and not a formula, so it has no expression tree, yet the text must be
  // stored for the mode to survive.
  EXPECT_FALSE(loaded.CurrentFunction().HasTree());
  EXPECT_TRUE(loaded.CalculateCurrentFunction());
}

TEST_F(ModelFileTest, SaveIntoAMissingFolderFailsAndLoadOfAMissingFileSaysNothing) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(SaveModelFile(model, dir.File("no/such/folder.mod"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(LoadModelFile(model, dir.File("missing.mod")));
  // A missing file is reported by the return value alone; saving hands its reason to the caller in
  // the error string. Neither talks to the host.
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(ModelFileTest, SaveReplacesAnExistingFileOnlyWhenComplete) {
  TempDir dir;
  FillModel(model);
  std::string error;
  ASSERT_TRUE(SaveModelFile(model, dir.File("m.mod"), error));
  Model other(host);
  // The second model is empty and its file shorter, so remains of the first file would show up as
  // states after loading.
  ASSERT_TRUE(SaveModelFile(other, dir.File("m.mod"), error));
  Model loaded(host);
  ASSERT_TRUE(LoadModelFile(loaded, dir.File("m.mod")));
  EXPECT_EQ(loaded.NumberOfStates(), 0);
}

// A file cut short anywhere fails, says at most one thing, and leaves the model as it was.
TEST_F(ModelFileTest, TruncationAtEveryOffsetFailsAndKeepsTheModel) {
  Model source(host);
  FillModel(source);
  const Bytes file = FileBytes(source);
  // The model needs content of its own, otherwise a failed read that cleared it would go
  // unnoticed.
  model.AddState(KineticSchemes::MakeState("kept", "1"));
  model.AddVariable("42");
  const Bytes before = FileBytes(model);
  for (std::size_t length = 0; length < file.size(); ++length) {
    host.ClearReports();
    // ASSERT ends the loop at the first bad offset; EXPECT could repeat the same failure thousands
    // of times.
    ASSERT_FALSE(ReadBytes(model, file, length)) << "length " << length;
    ASSERT_LE(host.Alerts().size(), 1u) << "length " << length;
    ASSERT_EQ(FileBytes(model), before) << "length " << length;
  }
  // The uncut file must load, which shows that the failures above came from the cutting and not
  // from the content.
  EXPECT_TRUE(ReadBytes(model, file));
}

// The message of the field at which a one-state file ends.
TEST_F(ModelFileTest, EachFieldCutShortGivesItsMessage) {
  State state;
  state.label = "S";
  ASSERT_EQ(model.AddState(state), 0);
  ASSERT_TRUE(model.AddVariable("1"));
  ASSERT_TRUE(model.SetCurrentFunction("AUTO"));
  const Bytes file = FileBytes(model);
  struct Field {
    std::size_t size;
    const char* message;  // when the file ends at this field; null: no message
  };
  // Sizes follow the file order. The first parameter entry is split into its value and two flags,
  // 8 + 4 + 4, and the other 499 follow as a block. The state takes 56 bytes: 53 for numbers, text
  // lengths and the label "S", plus one character for each of its three formulas.
  const std::vector<Field> fields = {
      {4, "bad #of states"},
      {4, "bad #of states"},
      {24, "error reading scalevrates"},
      {8, "error reading param"},
      {4, "error reading dofit"},
      {4, "error reading use Alt param"},
      {499 * 16, "error reading param"},
      {56, "error reading state"},
      {4, "error reading state exists"},
      {4, "Error loading a variable"},
      {5, "Error loading a variable"},
      {4, "Error loading a function"},
      {8, "Error loading CurrentFunctionString"},
      {4, "could not read boolean calculte current function"},
      {4, "Error loading Automatic Current Func"},
      {4, "Error loading UseChannelCurrent"},
      {16 + 32 * 45 + 4, nullptr},
      {1200, nullptr},
  };
  std::size_t offset = 0;
  for (const Field& field : fields) {
    // The cut lies at the start of the field, before its size is added, so the file holds all
    // earlier fields and nothing of this one.
    host.ClearReports();
    Model target(host);
    EXPECT_FALSE(ReadBytes(target, file, offset)) << offset;
    // A file that ends in the reserved block or the initial probabilities still fails, but without
    // an alert.
    const std::vector<std::string> expected =
        field.message ? std::vector<std::string>{field.message} : std::vector<std::string>{};
    EXPECT_EQ(host.Alerts(), expected) << "cut at " << offset;
    offset += field.size;
  }
  // Proves that the table accounts for the whole file; a wrong size in any row would also shift
  // the cuts after it.
  EXPECT_EQ(offset, file.size());
}

// --- files of older layouts, written field by field as each version had them

struct LegacyState {
  std::string label;
  double current;  // version 1 stores a number
  std::string currentText;
  double sigmaValue;  // versions 5 to 8 store a number
  std::string sigmaText;
  std::string initialText;
  double x;
  double y;
};
// The two flags are integers because the file stores them as 32-bit values. The active flag is
// written only from version 6 on.
struct LegacyTransition {
  int from;
  int to;
  std::string text;
  int fast;
  int active;
};
struct LegacyModel {
  std::vector<LegacyState> states;
  std::vector<LegacyTransition> transitions;
  std::vector<std::string> variables;
  std::vector<std::string> functions;
  // The default values matter: automatic is 1 although the function is an ordinary formula, and
  // the version test relies on that contradiction.
  std::string currentFunction = "A[2]*2";
  int calculate = 1;
  int automatic = 1;
  int useChannelCurrent = 0;
};

// Transition 1 -> 0 is the only inactive one, and the pair between 1 and 2 is fast. States 0 and 2
// are not connected, so the reader also meets empty places in the transition table.
LegacyModel ThreeStates() {
  LegacyModel m;
  m.states = {{"C", 2.5, "2.5", 0.5, "A[6]", "0.3", 0.1, 0.2},
              {"I", 0.0, "0", 0.5, "A[6]", "0.3", 0.5, 0.9},
              {"O", -1.25, "A[4]*(V-A[5])", 0.5, "A[6]", "0.3", 0.9, 0.2}};
  m.transitions = {{0, 1, "A[0]", 0, 1}, {1, 0, "A[1]", 0, 0}, {1, 2, "A[2]*2", 1, 1}, {2, 1, "A[3]", 1, 1}};
  m.variables = {"A[0]+1", "w[0]*2"};
  m.functions = {"X*A[1]"};
  return m;
}

// Writes the model in the layout of the given version, 1 to 14. Later versions mostly add fields,
// so the order of these blocks is the file format itself and must not be rearranged.
Bytes LegacyFile(int version, const LegacyModel& m) {
  FileHandle stream(std::tmpfile());
  BinaryWriter w(stream.get());
  const int n = static_cast<int>(m.states.size());
  // The first integer carries the version. With 3 states it is 3 for version 1, -3 for version 2
  // and 20003 for version 3; from version 4 on it is 300 + version, and the count follows
  // separately.
  if (version == 1) {
    w.WriteI32(n);
  } else if (version == 2) {
    w.WriteI32(-n);
  } else if (version == 3) {
    w.WriteI32(20000 + n);
  } else {
    w.WriteI32(300 + version);
    w.WriteI32(n);
  }
  if (version >= 2) {
    w.WriteF64(2.0);
    w.WriteF64(3.0);
    w.WriteF64(4.0);
  }
  // Version 1 has 200 parameters, later ones 500. The values can be checked by index: entry 199
  // holds 99.5 with fit flag 1, entry 300 holds 150.
  for (int k = 0; k < (version == 1 ? 200 : 500); ++k) {
    w.WriteF64(k * 0.5);
    w.WriteI32(k % 2);
    w.WriteI32(k % 3 == 0);
  }
  for (int k = 0; k < n; ++k) {
    const LegacyState& s = m.states[static_cast<std::size_t>(k)];
    w.WriteString(s.label);
    if (version == 1)
      w.WriteF64(s.current);
    else
      w.WriteString(s.currentText);
    // The number stays in the layout even after version 9 adds the sigma formula behind the
    // position; leaving it out would shift the fields that follow.
    if (version >= 5) w.WriteF64(s.sigmaValue);
    w.WriteI32(k);
    // 7 here and 9 further down are arbitrary marks that the version test looks for in reserved1
    // and reserved2.
    w.WriteI32(7);
    w.WriteF64(s.x);
    w.WriteF64(s.y);
    if (version >= 9) {
      w.WriteString(s.sigmaText);
      w.WriteI32(9);
    }
    if (version >= 14) w.WriteString(s.initialText);
  }
  // The full n x n table is written row by row, diagonal included. A missing transition takes just
  // its zero flag.
  for (int from = 0; from < n; ++from) {
    for (int to = 0; to < n; ++to) {
      const LegacyTransition* found = nullptr;
      for (const LegacyTransition& t : m.transitions)
        if (t.from == from && t.to == to) found = &t;
      w.WriteI32(found ? 1 : 0);
      if (!found) continue;
      w.WriteString(found->text);
      w.WriteI32(found->fast);
      if (version >= 6) w.WriteI32(found->active);
    }
  }
  const auto texts = [&w](const std::vector<std::string>& list) {
    // The count is written even for an empty list, because the reader expects it at this place.
    w.WriteI32(static_cast<std::int32_t>(list.size()));
    for (const std::string& text : list) w.WriteString(text);
  };
  if (version >= 3) texts(m.variables);
  if (version >= 7) texts(m.functions);
  if (version >= 8) {
    w.WriteString(m.currentFunction);
    w.WriteI32(m.calculate);
  }
  if (version >= 10) w.WriteI32(m.automatic);
  if (version >= 11) w.WriteI32(m.useChannelCurrent);
  if (version >= 12) {
    // Differs from the 5.0 that PrepareModel sets, so the test can tell a value that was read from
    // one that was kept.
    w.WriteF64(3e-6);
    w.WriteF64(1.0);
    for (int r = 0; r < 32; ++r) {
      for (int i = 0; i < 6; ++i) w.WriteI32(r);
      w.WriteF64(0.0);
      w.WriteF64(0.0);
      w.WriteString("0");
    }
    w.WriteI32(0);
  }
  if (version >= 13) {
    for (int k = 0; k < 100; ++k) {
      w.WriteF64(0.25);
      w.WriteI32(1);
    }
  }
  // One check at the end covers the writes above, so a test never goes on with an incomplete file
  // unnoticed.
  EXPECT_TRUE(w.ok());
  return StreamBytes(stream.get());
}

class LegacyVersionTest : public ::testing::TestWithParam<int> {
 protected:
  // What an older layout lacks must keep these values.
  void PrepareModel() {
    // Index 300 lies beyond the 200 entries of version 1, so this value must survive such a file.
    model.Parameters()[300] = 42.0;
    ASSERT_TRUE(model.AddVariable("7"));
    ASSERT_TRUE(model.AddFunction("3*X"));
    ASSERT_TRUE(model.SetCurrentFunction("AUTO"));
    model.FileReserve().value1 = 5.0;
  }

  FakeHost host;
  Model model{host};
};

TEST_P(LegacyVersionTest, ReadsWhatTheLayoutHoldsAndKeepsTheRest) {
  const int version = GetParam();
  PrepareModel();
  ASSERT_TRUE(ReadBytes(model, LegacyFile(version, ThreeStates())));
  EXPECT_TRUE(host.Alerts().empty());

  ASSERT_EQ(model.NumberOfStates(), 3);
  EXPECT_EQ(model.StateAt(2).label, "O");
  EXPECT_EQ(model.StateAt(0).current.text, "2.5");
  EXPECT_EQ(model.StateAt(2).current.text, version == 1 ? "-1.25" : "A[4]*(V-A[5])");
  // Before version 5 there is no sigma at all, and the reader supplies the text of zero, "0.".
  // Versions 5 to 8 turn the stored number 0.5 into text, and from version 9 the formula wins over
  // the number.
  const std::string formerSigma = version >= 5 ? "0.5" : "0.";
  EXPECT_EQ(model.StateAt(1).sigma.text, version >= 9 ? "A[6]" : formerSigma);
  EXPECT_EQ(model.StateAt(1).initialProbability.text, version >= 14 ? "0.3" : "1");
  EXPECT_EQ(model.StateAt(1).x, 0.5);
  EXPECT_EQ(model.StateAt(1).y, 0.9);
  EXPECT_EQ(model.StateAt(2).reserved1, 7);
  EXPECT_EQ(model.StateAt(2).reserved2, version >= 9 ? 9 : 0);

  // ThreeStates marks 1 -> 0 as inactive, but before version 6 the file cannot say so, and a
  // transition then counts as active.
  EXPECT_EQ(model.GetRate(1, 0)->active, version < 6);
  EXPECT_TRUE(model.GetRate(1, 2)->fast);
  EXPECT_FALSE(model.GetRate(0, 2).has_value());

  EXPECT_EQ(model.RateVoltageDivisor(), version >= 2 ? 2.0 : 1.0);
  EXPECT_EQ(model.CurrentDivisor(), version >= 2 ? 4.0 : 1.0);
  EXPECT_EQ(model.Parameters()[199], 99.5);
  EXPECT_EQ(model.FitFlags()[199], 1);
  EXPECT_EQ(model.Parameters()[300], version >= 2 ? 150.0 : 42.0);

  // Variables are the exception to keeping what the layout lacks: the prepared "7" is gone after
  // versions 1 and 2, while the prepared function "3*X" stays until version 7 brings its own list.
  EXPECT_EQ(model.NumberOfVariables(), version >= 3 ? 2 : 0);
  ASSERT_EQ(model.NumberOfFunctions(), 1);
  EXPECT_EQ(model.Function(0).text, version >= 7 ? "X*A[1]" : "3*X");
  EXPECT_EQ(model.CurrentFunction().text, version >= 8 ? "A[2]*2" : "AUTO");
  // From version 10 the file says automatic = 1, yet the result is false because its function is
  // "A[2]*2". The text decides, not the stored switch.
  EXPECT_EQ(model.AutomaticCurrent(), version < 8);
  EXPECT_EQ(model.CalculateCurrentFunction(), version >= 8);
  EXPECT_EQ(model.UseChannelCurrent(), version < 11);
  EXPECT_EQ(model.FileReserve().value1, version >= 12 ? 3e-6 : 5.0);
  EXPECT_EQ(model.InitialProbabilityValues()[99], version >= 13 ? 0.25 : 0.01);
  EXPECT_EQ(model.InitialProbabilityFitFlags()[0], version >= 13 ? 1 : 0);
}

// Range excludes its end, so this runs versions 1 to 14.
INSTANTIATE_TEST_SUITE_P(EveryVersion, LegacyVersionTest, ::testing::Range(1, 15));

TEST_F(ModelFileTest, VersionOneFileWithANumberAsCurrent) {
  LegacyModel m;
  m.states = {{"A", 2.5, "", 0, "", "", 0.2, 0.5}, {"B", 0, "", 0, "", "", 0.8, 0.5}};
  m.transitions = {{0, 1, "A[0]", 0, 0}, {1, 0, "A[1]", 0, 0}};
  ASSERT_TRUE(ReadBytes(model, LegacyFile(1, m)));
  EXPECT_EQ(model.StateAt(0).current.text, "2.5");
  EXPECT_EQ(model.StateAt(0).sigma.text, FormatGeneral(0.0, 10));
  EXPECT_EQ(model.StateAt(0).initialProbability.text, "1");
  // The transitions are marked inactive in the test data, but version 1 has no field for it, so
  // both must arrive active.
  EXPECT_TRUE(model.GetRate(0, 1)->active);
  EXPECT_TRUE(model.GetRate(1, 0)->active);
  EXPECT_TRUE(model.IsReady());
}

TEST_F(ModelFileTest, FirstIntSelectsTheLayout) {
  struct Case {
    std::int32_t firstInt;
    int version;
    int states;
  };
  for (const Case& c : {Case{-3, 2, 3}, Case{20005, 3, 5}, Case{2, 1, 2}, Case{0, 1, 0}, Case{304, 4, 2}}) {
    LegacyModel m;
    for (int k = 0; k < c.states; ++k) m.states.push_back({"S", 1.0, "1", 0, "0", "1", 0.5, 0.5});
    const Bytes file = LegacyFile(c.version, m);
    // Confirms, by joining the four bytes low byte first, that LegacyFile wrote the intended
    // number before the reader is judged by it.
    ASSERT_EQ(file[0] | file[1] << 8 | file[2] << 16 | file[3] << 24, c.firstInt);
    Model target(host);
    ASSERT_TRUE(ReadBytes(target, file)) << c.firstInt;
    EXPECT_EQ(target.NumberOfStates(), c.states) << c.firstInt;
  }
}

TEST_F(ModelFileTest, StateCountsOutsideTheModelAreRefused) {
  FillModel(model);
  const Bytes before = FileBytes(model);
  // After the 314 marker come 101 and 2147483647 states. The other four are bare first integers:
  // 101, 301, the smallest 32-bit integer, whose negation does not fit in 32 bits, and 20112,
  // which means version 3 with 112 states.
  for (const Bytes& file :
       {Bytes{0x3A, 0x01, 0, 0, 101, 0, 0, 0}, Bytes{0x3A, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}, Bytes{101, 0, 0, 0},
        Bytes{0x2D, 0x01, 0, 0}, Bytes{0x00, 0x00, 0x00, 0x80}, Bytes{0x90, 0x4E, 0, 0}}) {
    host.ClearReports();
    EXPECT_FALSE(ReadBytes(model, file));
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{"bad #of states"});
    EXPECT_EQ(FileBytes(model), before);
  }
}

TEST_F(ModelFileTest, AVariableThatNoLongerParsesEndsTheListAndTheFileReadsOn) {
  LegacyModel m = ThreeStates();
  // The second text does not parse, so "w[0]" is dropped too. Its bytes must still be consumed, or
  // the function list behind it would be read from the wrong place.
  m.variables = {"A[0]", "(((", "w[0]"};
  m.functions = {"X*2", "X*3"};
  ASSERT_TRUE(ReadBytes(model, LegacyFile(14, m)));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"Error loading a variable"});
  ASSERT_EQ(model.NumberOfVariables(), 1);
  EXPECT_EQ(model.Variable(0).text, "A[0]");
  ASSERT_EQ(model.NumberOfFunctions(), 2);
  EXPECT_EQ(model.Function(1).text, "X*3");
  EXPECT_EQ(model.CurrentFunction().text, "A[2]*2");
}

TEST_F(ModelFileTest, BadListCountsAreIgnoredWithTheirMessages) {
  LegacyModel m = ThreeStates();
  // With both lists empty the two counts lie next to each other, so eight consecutive bytes can be
  // overwritten.
  m.variables = {};
  m.functions = {};
  Bytes withoutLists = LegacyFile(14, m);
  // The two counts follow the last transition record ("A[3]", fast 1, active 1, for 2 -> 1) and the flag of
  // 2 -> 2. Both become -5.
  const Bytes tail{'A', '[', '3', ']', 1, 0, 0, 0, 1, 0, 0, 0};
  const auto last = std::search(withoutLists.begin(), withoutLists.end(), tail.begin(), tail.end());
  ASSERT_NE(last, withoutLists.end());
  // Skips the 12 bytes of the found record and the 4-byte flag of 2 -> 2, which leads to the
  // variable count.
  const std::size_t at = static_cast<std::size_t>(last - withoutLists.begin()) + tail.size() + 4;
  // FB FF FF FF, low byte first, is -5. The ignored counts have no texts behind them, so the
  // current function is still found at its place.
  for (std::size_t i = 0; i < 8; ++i) withoutLists[at + i] = (i % 4 == 0) ? 0xFB : 0xFF;
  ASSERT_TRUE(ReadBytes(model, withoutLists));
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"Error: bad # of variables, will ignore them",
                                                     "Error: bad # of functions, will ignore them"}));
  EXPECT_EQ(model.NumberOfVariables(), 0);
  EXPECT_EQ(model.NumberOfFunctions(), 0);
  EXPECT_EQ(model.CurrentFunction().text, "A[2]*2");
}

TEST_F(ModelFileTest, HostileLengthsAndCountsFailWithoutAllocating) {
  FillModel(model);
  const Bytes before = FileBytes(model);
  LegacyModel m = ThreeStates();
  m.states[0].label = "L";
  Bytes file = LegacyFile(14, m);
  // The label length of state 0 sits right behind the 500 parameter entries.
  const std::size_t label = 8 + 24 + 500 * 16;
  ASSERT_EQ(file[label], 1);
  // Sets the length to 0x7FFFFFFF = 2147483647, far more than the file holds; the read must fail
  // as a state error and leave the model unchanged.
  file[label] = 0xFF;
  file[label + 1] = 0xFF;
  file[label + 2] = 0xFF;
  file[label + 3] = 0x7F;
  EXPECT_FALSE(ReadBytes(model, file));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"error reading state"});
  EXPECT_EQ(FileBytes(model), before);
}

TEST_F(ModelFileTest, FormulasThatDoNotParseFailTheirRecord) {
  struct Case {
    LegacyModel m;
    const char* message;
  };
  LegacyModel badState = ThreeStates();
  badState.states[1].sigmaText = "(((";
  LegacyModel badRate = ThreeStates();
  badRate.transitions[2].text = "";
  LegacyModel badCurrent = ThreeStates();
  badCurrent.currentFunction = "(((";
  // Unlike a bad variable, which only ends its list, a bad formula in a state, a rate or the
  // current function fails the whole read.
  for (const Case& c : {Case{badState, "error reading state"}, Case{badRate, "error reading rate"},
                        Case{badCurrent, "Error loading CurrentFunctionString"}}) {
    host.ClearReports();
    Model target(host);
    EXPECT_FALSE(ReadBytes(target, LegacyFile(14, c.m)));
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{c.message});
    // Even the bad current function, which comes after all states and rates, leaves the target
    // empty: nothing is handed over until the read has succeeded.
    EXPECT_EQ(target.NumberOfStates(), 0);
  }
}

TEST_F(ModelFileTest, PositionsOutsideTheDiagramAreBroughtInside) {
  LegacyModel m = ThreeStates();
  m.states[0].x = 1.5;
  m.states[1].y = -2.0;
  ASSERT_TRUE(ReadBytes(model, LegacyFile(14, m)));
  // Positions run from 0 to 1 in both directions; 1.5 becomes 1 and -2 becomes 0, and the file is
  // accepted without being refused for it.
  EXPECT_EQ(model.StateAt(0).x, 1.0);
  EXPECT_EQ(model.StateAt(1).y, 0.0);
}

}  // namespace
