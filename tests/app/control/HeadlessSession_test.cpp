/*
 * Runs a command file through the whole session on the simulated cell and checks the two recorded
 * series: their sequences, sweeps and holding potentials.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ControlRig.h"
#include "TempDir.h"
#include "data/DataFile.h"

TEST(HeadlessSessionTest, ACommandFileRecordsTwoSequencesWithAWaitBetweenThemOnTheSimulatedCell) {
  // The offline interface stays off because UseSimulatedCell initialises its own kind.
  ControlRig rig(false, false);
  ASSERT_TRUE(rig.UseSimulatedCell(std::string(QUARBEL_RESOURCES_DIR) + "/examples/PotassiumChannel.txt"));
  rig.Settings().modelIncludesRsCmLeak = 0;
  TempDir folder;
  const std::string path = folder.File("two.cmd");
  std::ofstream(path, std::ios::binary) << "VHOLD -0.06; SW 0; WAIT;\r\nVHOLD -0.08; SW 1; WAIT;\r\n";
  ASSERT_TRUE(rig.Control().RunCommandFile(path));
  ASSERT_TRUE(rig.RunUntilAtRest());

  ASSERT_EQ(rig.SeriesCount(), 2);
  const DataFile& file = *rig.rig.CurrentFile();
  EXPECT_EQ(file.SeriesAt(0)->stimulation->name, "Short");
  EXPECT_EQ(file.SeriesAt(0)->SweepCount(), 2);
  // VHOLD takes volts and the series stores millivolts, so -0.06 becomes -60.
  EXPECT_DOUBLE_EQ(file.SeriesAt(0)->holdingPotentialMv, -60.0);
  EXPECT_EQ(file.SeriesAt(1)->stimulation->name, "Other");
  EXPECT_DOUBLE_EQ(file.SeriesAt(1)->holdingPotentialMv, -80.0);
  EXPECT_EQ(rig.Processor().LastEnding(), CommandProcessor::Ending::kFinished);
  EXPECT_EQ(rig.Processor().ErrorStops(), 0);
}
