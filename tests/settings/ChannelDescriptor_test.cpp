/*
 * Checks how a lookup table is read from a text file, searched and stepped through, and how a
 * channel descriptor gets its current value from a default, a fixed value, an ADC reading or an
 * equation. The file-based tests write small tables into a temporary folder and load them with a
 * fake host that records the alerts. Prepare has to run after the source kind and the text are
 * set, since it loads the table or compiles the equation that CurrentValue and Step then use. A
 * stub compiler that knows one text stands in for the real equation compiler.
 */
#include "settings/ChannelDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "TempDir.h"
#include "settings/LookupTable.h"

namespace {

// A failed load gives two alerts: first the particular cause, then this general message.
constexpr const char* kTableError = "Error loading table";
// Shown for a file that opens but yields no pair of numbers.
constexpr const char* kNoPair = "could not read a single line with more than 2 values from the table";

class TableFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.File(name);
    // Binary mode keeps the line breaks as written. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement, before a test opens it by its path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  TempDir dir;
  FakeHost host;
};

using Direction = LookupTable::Direction;

TEST_F(TableFiles, StoredByDescendingXAndLookedUpBetweenAndBeyondTheEnds) {
  // The rows are out of order on purpose, so the descending order below must come from the loader.
  const auto table = LookupTable::Load(Write("gain.txt", "1 10\n3 30\n2 20\n"), host);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(host.Alerts().empty());
  ASSERT_EQ(table->Size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(table->At(i).x, 3.0 - static_cast<double>(i));
    EXPECT_EQ(table->At(i).y, 30.0 - 10.0 * static_cast<double>(i));
  }
  // Lookup takes the y of the largest x below the argument and does not interpolate: 2.5 lies
  // between 2 and 3 and gives the 20 of x = 2, not 25. Beyond the largest x, 5.0 gives the 30 of x
  // = 3.
  EXPECT_EQ(table->Lookup(2.5), 20.0);
  EXPECT_EQ(table->Lookup(5.0), 30.0);
  EXPECT_EQ(table->Lookup(0.5), 10.0);  // no x below it: the last entry
  EXPECT_EQ(table->Lookup(2.0), 10.0);  // strictly below
}

TEST_F(TableFiles, UnreadableTablesShowTheirMessageAndGiveNone) {
  struct Case {
    const char* name;
    const char* text;  // null: the file is not there
    const char* message;
  };
  // A lone number has no partner, a leading word stops the reading before the good row after it,
  // and "nan" does not count as a number, so these files all end without a pair.
  const Case cases[] = {
      {"missing.txt", nullptr, "could not fopen file"},
      {"empty.txt", "", kNoPair},
      {"one.txt", "  4.5\n", kNoPair},
      {"words.txt", "gain table\n1 10\n", kNoPair},
      {"nan.txt", "nan 1\n", kNoPair},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Alerts add up in the host, so they are cleared before each case for the exact comparison
    // below.
    host.ClearReports();
    const std::string path = c.text != nullptr ? Write(c.name, c.text) : dir.File(c.name);
    EXPECT_EQ(LookupTable::Load(path, host), nullptr);
    // Comparing the whole list also fixes the order and the number of the alerts.
    EXPECT_EQ(host.Alerts(), (std::vector<std::string>{c.message, kTableError}));
  }
  host.ClearReports();
  EXPECT_EQ(LookupTable::Load("", host), nullptr);  // no table named: no message
  EXPECT_TRUE(host.Alerts().empty());
  // A device or a folder is no table (reading /dev/zero would never end).
  for (const std::string& path : {std::string("/dev/zero"), dir.Path()}) {
    host.ClearReports();
    EXPECT_EQ(LookupTable::Load(path, host), nullptr);
    EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"could not fopen file", kTableError}));
  }
}

TEST_F(TableFiles, ReadingStopsAtTheFirstTextThatIsNoNumber) {
  // Numbers are paired as they come, and a line may hold several pairs: (1, 10) and (2, 20). The 3
  // is followed by a word, so it is dropped and the 4 40 after it is not reached.
  const auto table = LookupTable::Load(Write("t.txt",
                                             "+1 1e1 2 2.0e1 3\n"
                                             "junk 4 40\n"),
                                       host);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Size(), 2u);  // the lone 3 makes no pair
  EXPECT_EQ(table->At(0).y, 20.0);
  EXPECT_EQ(table->At(1).y, 10.0);
  // Equal x keep their file order.
  const auto duplicates = LookupTable::Load(Write("d.txt", "1 5 1 6 2 7"), host);
  ASSERT_NE(duplicates, nullptr);
  EXPECT_EQ(duplicates->At(0).y, 7.0);
  EXPECT_EQ(duplicates->At(1).y, 5.0);
  EXPECT_EQ(duplicates->At(2).y, 6.0);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(LookupTable, SteppingThroughTheValuesAndAtBothEnds) {
  const LookupTable table({{1, 1.0}, {2, 2.0}, {3, 5.0}, {4, 10.0}});  // y = 10, 5, 2, 1 as stored
  struct Case {
    double from;
    Direction direction;
    double expected;
  };
  // Step goes to the nearest stored y in the given direction, even from a value that is not in the
  // table: 3 lies between 2 and 5 and gives 5 upwards, 2 downwards. With nothing further that way
  // the value stays as it is, as 20 upwards and 0.5 downwards show.
  const Case cases[] = {
      {2.0, Direction::Up, 5.0},     {2.0, Direction::Down, 1.0}, {3.0, Direction::Up, 5.0},
      {3.0, Direction::Down, 2.0},   {10.0, Direction::Up, 10.0}, {10.0, Direction::Down, 5.0},
      {1.0, Direction::Up, 2.0},     {1.0, Direction::Down, 1.0}, {20.0, Direction::Up, 20.0},
      {20.0, Direction::Down, 10.0}, {0.5, Direction::Up, 1.0},   {0.5, Direction::Down, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(table.Step(c.from, c.direction), c.expected);
  }
  // An empty table leaves a stepped value alone, and its lookup gives zero.
  const LookupTable empty({});
  EXPECT_EQ(empty.Step(3.0, Direction::Up), 3.0);
  EXPECT_EQ(empty.Lookup(3.0), 0.0);
}

// An equation that doubles the voltage, except for the text it refuses.
class Doubling : public DescriptorEquation {
 public:
  // 99 volts give a value that is not a number, which lets a test see what the descriptor does
  // with such a result.
  double ValueAt(double volts) const override { return volts == 99.0 ? std::nan("") : 2.0 * volts; }
};

// A null result means that the text does not compile. The stub reports nothing to the host itself,
// so the single alert expected for "2*" comes from Prepare.
std::unique_ptr<DescriptorEquation> CompileDoubling(const std::string& text, HostPort&) {
  if (text != "2*V") return nullptr;
  return std::make_unique<Doubling>();
}

TEST_F(TableFiles, PreparationByKind) {
  const std::string table = Write("gain.txt", "1 10\n3 30\n2 20\n");
  ChannelDescriptor adc;
  adc.sourceKind = ChannelDescriptor::kSourceAdc;
  adc.tableOrEquation = table;
  adc.Prepare(host);
  EXPECT_NE(adc.Table(), nullptr);
  EXPECT_EQ(adc.sourceKind, ChannelDescriptor::kSourceAdc);

  ChannelDescriptor brokenAdc = adc;  // the copy has no table of its own
  EXPECT_EQ(brokenAdc.Table(), nullptr);
  brokenAdc.tableOrEquation = dir.File("gone.txt");
  brokenAdc.Prepare(host);
  // An ADC source cannot work without its table, so a failed load turns the descriptor back to the
  // default source.
  EXPECT_EQ(brokenAdc.sourceKind, ChannelDescriptor::kSourceDefault);
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"could not fopen file", kTableError}));

  host.ClearReports();
  ChannelDescriptor value;
  value.sourceKind = ChannelDescriptor::kSourceValue;
  value.tableOrEquation = dir.File("gone.txt");
  value.Prepare(host);
  EXPECT_EQ(value.sourceKind, ChannelDescriptor::kSourceValue);  // usable with its value field
  EXPECT_EQ(value.Table(), nullptr);
  EXPECT_EQ(host.Alerts().size(), 2u);

  host.ClearReports();
  ChannelDescriptor equation;
  equation.sourceKind = ChannelDescriptor::kSourceEquation;
  equation.tableOrEquation = "2*V";
  equation.Prepare(host, CompileDoubling);
  EXPECT_TRUE(equation.HasEquation());
  equation.tableOrEquation = "2*";
  // Preparing again with a text that fails must also drop the equation compiled before, or the old
  // formula would go on being used.
  equation.Prepare(host, CompileDoubling);
  EXPECT_FALSE(equation.HasEquation());
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR IN FUNCTION STRING"});
}

TEST_F(TableFiles, CurrentValueFromEachSource) {
  double volts = 2.5;
  // Any ADC other than 7 reads -1, so a wrong channel number would show in the results. The lambda
  // holds volts by reference and sees the later change.
  const AdcVoltageReader read = [&volts](int adc) { return adc == 7 ? volts : -1.0; };
  ChannelDescriptor descriptor;
  descriptor.defaultValue = 4.0;
  descriptor.value = 6.0;
  descriptor.sourceAdc = 7;
  EXPECT_EQ(descriptor.CurrentValue(read), 4.0);
  descriptor.sourceKind = ChannelDescriptor::kSourceValue;
  EXPECT_EQ(descriptor.CurrentValue(read), 6.0);

  descriptor.sourceKind = ChannelDescriptor::kSourceAdc;
  descriptor.tableOrEquation = Write("gain.txt", "1 10\n3 30\n2 20\n");
  descriptor.Prepare(host);
  // The reading 2.5 goes through the table and gives the 20 of x = 2; the result is also kept in
  // currentValue.
  EXPECT_EQ(descriptor.CurrentValue(read), 20.0);
  EXPECT_EQ(descriptor.currentValue, 20.0);

  descriptor.sourceKind = ChannelDescriptor::kSourceEquation;
  descriptor.tableOrEquation = "2*V";
  descriptor.Prepare(host, CompileDoubling);
  EXPECT_EQ(descriptor.CurrentValue(read), 5.0);
  volts = 99.0;  // not a number: the last value stays
  EXPECT_EQ(descriptor.CurrentValue(read), 5.0);
  EXPECT_EQ(descriptor.currentValue, 5.0);
  descriptor.Prepare(host);  // no compiler: no equation, the default without touching the current value
  EXPECT_FALSE(descriptor.HasEquation());
  EXPECT_EQ(descriptor.CurrentValue(read), 4.0);
  EXPECT_EQ(descriptor.currentValue, 5.0);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(TableFiles, StepUsesTheLoadedTable) {
  ChannelDescriptor descriptor;
  descriptor.sourceKind = ChannelDescriptor::kSourceValue;
  // Nothing has been prepared yet, so there is no table and the value comes back unchanged.
  EXPECT_EQ(descriptor.Step(2.0, Direction::Up), 2.0);
  descriptor.tableOrEquation = Write("gain.txt", "0 0.5\n1 1\n2 2\n3 5\n");
  descriptor.Prepare(host);
  EXPECT_EQ(descriptor.Step(2.0, Direction::Up), 5.0);
  EXPECT_EQ(descriptor.Step(2.0, Direction::Down), 1.0);
}

}  // namespace
