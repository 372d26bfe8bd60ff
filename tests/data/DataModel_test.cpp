/*
 * Holds the in-memory recording model to its rules: starting values, byte counts, the lists of
 * series and sweeps, texts cut to a fixed width, and which header fields a copy takes over. A
 * DataFile owns its series and a series owns its sweeps; the tests fill them and then look at
 * their public fields. The later tests follow values from SettingsRecord and RecordingReadings
 * into a series header and a sweep, where TakeParameterReadings comes before FillSeriesHeader.
 * Each test builds its own objects, so none depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DataFixtures.h"
#include "data/FixedText.h"
#include "data/GapFreeParams.h"
#include "data/RecordingMode.h"
#include "data/RecordingReadings.h"
#include "settings/SettingsRecord.h"

TEST(DataModel, NewRecordsHaveTheirDefaults) {
  const QrSeries series;
  for (const double factor : series.ScaleFactor) EXPECT_EQ(factor, 1.0);
  EXPECT_EQ(series.averagingCount, 1);
  EXPECT_EQ(series.RecordingMode, kInsideOut);
  EXPECT_EQ(series.NumberOfChannels, 1);
  EXPECT_EQ(series.numberOfSweeps, 0);
  EXPECT_EQ(series.gapFree, 0);
  EXPECT_EQ(series.stimulation, nullptr);
  EXPECT_EQ(FixedText(series.userParam1Name), "");
  // The year is checked only from below, so a zeroed stamp fails while no exact time is expected.
  EXPECT_GE(series.timeStamp.year, 2024);

  const Sweep sweep;
  EXPECT_EQ(sweep.repetitions, 1);
  EXPECT_EQ(sweep.numberOfChannels, 1);
  EXPECT_EQ(sweep.sampleWidth, 2);
  EXPECT_EQ(sweep.leakFlag, 0);
  EXPECT_TRUE(sweep.data[0].empty());

  const GapFreeParams event;
  EXPECT_EQ(event.kind, GapFreeParams::kHoldingPotential);
  // The single spare starts at 1.0 but the array at 0.0, so one common fill value for both would
  // fail here.
  EXPECT_EQ(event.spareDouble, 1.0);
  EXPECT_EQ(event.spareDoubles[99], 0.0);

  const DataFile file;
  EXPECT_EQ(file.sampleWidth, 2);
  EXPECT_EQ(file.numberOfSeries, 0);
  EXPECT_EQ(file.readOnly, 0);
  EXPECT_TRUE(file.firstText.empty());
  EXPECT_EQ(file.spareInts[0], 0);
}

TEST(DataModel, ByteAccountingCountsDataBlocksOnly) {
  // 2 channels x 1000 points x 2 bytes a sample make 4000. The last argument changes what the
  // fixture builds, but must not change this count.
  EXPECT_EQ(MakeSweep(2, 1000, false)->SweepBytes(), 4000);
  EXPECT_EQ(MakeSweep(2, 1000, true)->SweepBytes(), 4000);

  DataFile file;
  file.AddSeries(MakeSeries(2, 3, 1000, true, true));
  file.AddSeries(MakeSeries(4, 2, 500, false, true));
  EXPECT_EQ(file.SeriesAt(0)->DataBytes(), 3 * 4000);
  // The first series gives 3 x 4000 = 12000 bytes, the second 2 sweeps x 4 channels x 500 points x
  // 2 bytes = 8000, so the file counts 20000. Headers add nothing.
  EXPECT_EQ(file.DataBytes(), 3 * 4000 + 2 * 4 * 500 * 2);
}

TEST(DataModel, ListsKeepTheirCounts) {
  DataFile file;
  // AddSeries takes ownership and returns a plain pointer, which has to stay good while further
  // series are added: it is used again below.
  QrSeries* first = file.AddSeries(MakeSeries(1, 3, 10, false, false));
  file.AddSeries(MakeSeries(1, 1, 10, false, false));
  EXPECT_EQ(file.numberOfSeries, 2);
  EXPECT_EQ(first->numberOfSweeps, 3);

  // Taking out index 1 of three moves the last sweep from index 2 to index 1. It keeps its
  // sweepNumber 3, so after a removal the number no longer follows from the position.
  first->RemoveSweepAt(1);
  EXPECT_EQ(first->numberOfSweeps, 2);
  EXPECT_EQ(first->SweepAt(1)->sweepNumber, 3);
  // An index past the end is ignored, and the count stays 2.
  first->RemoveSweepAt(5);
  EXPECT_EQ(first->numberOfSweeps, 2);
  first->ClearSweeps();
  EXPECT_EQ(first->numberOfSweeps, 0);
  // An empty list shows itself twice, by a zero count and by a null head. Code may test either
  // one, so both must change together.
  EXPECT_EQ(first->sweeps, nullptr);

  // Ownership passes to the caller with the object itself, not a copy, so first stays valid as
  // long as taken lives.
  auto taken = file.TakeSeriesAt(0);
  EXPECT_EQ(taken.get(), first);
  EXPECT_EQ(file.numberOfSeries, 1);
  // Only one series is left, so index 3 yields null instead of failing.
  EXPECT_EQ(file.TakeSeriesAt(3), nullptr);
  file.Clear();
  EXPECT_EQ(file.numberOfSeries, 0);
  EXPECT_EQ(file.series, nullptr);
}

TEST(DataModel, FixedWidthTexts) {
  QrSeries series;
  // Twenty letters go in and the first 14 stay. They fill the width with no terminator among them,
  // so FixedText has to stop at the width and not search on for a zero.
  series.SetUserParam1Name("abcdefghijklmnopqrst");
  EXPECT_EQ(std::string(series.userParam1Name.data(), 14), "abcdefghijklmn");
  EXPECT_EQ(FixedText(series.userParam1Name), "abcdefghijklmn");
  series.SetUserParam2Name("abc");
  // A short text is padded with zeros up to the width: 3 letters and 11 zeros.
  EXPECT_EQ(std::string(series.userParam2Name.data(), 14), std::string("abc") + std::string(11, '\0'));
  series.SetUserParam1Unit("mV");
  series.SetUserParam2Unit("V");
  EXPECT_EQ(std::string(series.userParam1Unit.data(), 2), "mV");
  // The length is given because a string built from the plain literal would end before the zero
  // byte.
  EXPECT_EQ(std::string(series.userParam2Unit.data(), 2), std::string("V\0", 2));
  // Setting an empty text has to wipe the "V" stored just before.
  series.SetUserParam2Unit("");
  EXPECT_EQ(FixedText(series.userParam2Unit), "");
}

TEST(DataModel, CopyHeaderCopiesTheHeaderOnly) {
  auto source = MakeSeries(3, 2, 10, false, true);
  // Each numeric reading gets a value of its own, so two fields swapped in CopyHeader would show.
  // The gap-free and tree fields are set away from their defaults too, since otherwise the checks
  // at the end could not tell "not copied" from "copied".
  source->gapFree = 1;
  source->gapFreeEvents = std::make_unique<GapFreeParams>();
  source->bandwidthHz = 1;
  source->voltageReading = 2;
  source->holdingPotentialMv = 3;
  source->reservedDouble1 = 4;
  source->resistanceReadingOhm = 5;
  source->reservedDouble2 = 6;
  source->temperatureC = 7;
  source->reservedDouble3 = 8;
  source->userParam1 = 9;
  source->userParam2 = 10;
  source->SetUserParam1Name("pressure");
  source->SetUserParam2Name("flow");
  source->SetUserParam1Unit("Pa");
  source->SetUserParam2Unit("l");
  source->RecordingMode = kWholeCell;
  source->comment = "good cell";
  source->ScaleFactor[15] = 0.25;
  source->averagingCount = 4;
  source->motorPositionUm = 12.5f;
  source->reservedInt = 11;
  source->reservedInts[17] = 12;
  source->shownInTree = 1;
  source->treeItem = 99;

  // The copy starts with a different time stamp, so the equal stamps below can only come from
  // CopyHeader.
  QrSeries copy(StampAt(2000, 1, 1, 0, 0, 0, 0));
  copy.CopyHeader(*source);
  EXPECT_TRUE(SameTimeStamp(copy.timeStamp, source->timeStamp));
  EXPECT_EQ(copy.NumberOfChannels, 3);
  EXPECT_EQ(copy.bandwidthHz, 1);
  EXPECT_EQ(copy.voltageReading, 2);
  EXPECT_EQ(copy.holdingPotentialMv, 3);
  EXPECT_EQ(copy.reservedDouble1, 4);
  EXPECT_EQ(copy.resistanceReadingOhm, 5);
  EXPECT_EQ(copy.reservedDouble2, 6);
  EXPECT_EQ(copy.temperatureC, 7);
  EXPECT_EQ(copy.reservedDouble3, 8);
  EXPECT_EQ(copy.userParam1, 9);
  EXPECT_EQ(copy.userParam2, 10);
  EXPECT_EQ(FixedText(copy.userParam1Name), "pressure");
  EXPECT_EQ(FixedText(copy.userParam2Name), "flow");
  EXPECT_EQ(FixedText(copy.userParam1Unit), "Pa");
  EXPECT_EQ(FixedText(copy.userParam2Unit), "l");
  EXPECT_EQ(copy.RecordingMode, kWholeCell);
  EXPECT_EQ(copy.comment, "good cell");
  EXPECT_EQ(copy.ScaleFactor, source->ScaleFactor);
  EXPECT_EQ(copy.averagingCount, 4);
  EXPECT_EQ(copy.motorPositionUm, 12.5f);
  EXPECT_EQ(copy.reservedInt, 11);
  EXPECT_EQ(copy.reservedInts[17], 12);

  // Sweeps, stimulation, gap-free events and the place in the tree belong to the source alone. The
  // copy keeps its own defaults for them, though the source has sweeps, events and a tree item.
  EXPECT_EQ(copy.sweeps, nullptr);
  EXPECT_EQ(copy.numberOfSweeps, 0);
  EXPECT_EQ(copy.stimulation, nullptr);
  EXPECT_EQ(copy.gapFree, 0);
  EXPECT_EQ(copy.gapFreeEvents, nullptr);
  EXPECT_EQ(copy.shownInTree, 0);
  EXPECT_EQ(copy.treeItem, 0);
}

TEST(DataModel, RecordingModeNames) {
  EXPECT_STREQ(RecordingModeName(kInsideOut), "inside-out");
  EXPECT_STREQ(RecordingModeName(kOnCell), "on-cell");
  EXPECT_STREQ(RecordingModeName(kOutsideOut), "outside-out");
  EXPECT_STREQ(RecordingModeName(kWholeCell), "whole-cell");
  EXPECT_STREQ(RecordingModeName(kVoltageClamp), "voltage-clamp");
  // An unknown mode gives an empty string and not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(RecordingModeName(7), "");
}

TEST(DataModel, FillSeriesHeaderTakesSettingsAndReadings) {
  SettingsRecord settings;
  settings.numberOfChannels = 2;
  settings.averageCount = 3;
  settings.recordingMode = kOutsideOut;
  // Each reading from another source: a fixed value, the default, and the last telegraph evaluations.
  settings.bandwidth.sourceKind = ChannelDescriptor::kSourceValue;
  settings.bandwidth.value = 2000.0;
  settings.bandwidth.currentValue = 7.0;  // an evaluation does not override a fixed value
  // No source kind is set here, so the descriptor's initial kind is what leads to the default
  // value.
  settings.temperature.defaultValue = 22.5;
  settings.userParam1.sourceKind = ChannelDescriptor::kSourceAdc;
  settings.userParam1.currentValue = 1.25;
  settings.userParam2.sourceKind = ChannelDescriptor::kSourceEquation;
  settings.userParam2.currentValue = -4.0;
  // This name has 26 characters and the unit below has 4, so both must be cut: to "a very long pa"
  // at 14 and to "mm" at 2.
  settings.userParam1.name = "a very long parameter name";
  settings.userParam1.unit = "mmHg";
  settings.userParam2.name = "pH";
  settings.userParam2.unit = "";

  RecordingReadings readings;
  readings.holdingPotentialMv = -70.0;
  readings.voltageReading = 0.05;
  readings.resistanceReadingOhm = 2e9;
  readings.channelGain[0] = 1e9;
  readings.channelGain[1] = 0.0;  // no gain known: the factor stays
  readings.channelGain[2] = 5.0;  // not an active channel
  readings.fullScaleVolts = 10.24;
  // Bandwidth, temperature and the two user parameters are not entered in readings by hand. This
  // call works them out from the descriptors in settings, so it has to run before the header is
  // filled.
  TakeParameterReadings(readings, settings);

  QrSeries series;
  // A start value other than the default 1.0 shows that the factor is really left alone when the
  // gain is zero.
  series.ScaleFactor[1] = 0.5;
  const SystemTime now = StampAt(2024, 6, 1, 12, 0, 0, 5);
  FillSeriesHeader(series, settings, readings, now);
  EXPECT_EQ(series.holdingPotentialMv, -70.0);
  EXPECT_EQ(series.NumberOfChannels, 2);
  EXPECT_EQ(series.averagingCount, 3);
  EXPECT_EQ(series.voltageReading, 0.05);
  EXPECT_EQ(series.bandwidthHz, 2000.0);
  EXPECT_EQ(series.resistanceReadingOhm, 2e9);
  EXPECT_EQ(series.temperatureC, 22.5);
  EXPECT_EQ(series.userParam1, 1.25);
  EXPECT_EQ(series.userParam2, -4.0);
  EXPECT_EQ(std::string(series.userParam1Name.data(), 14), "a very long pa");
  EXPECT_EQ(FixedText(series.userParam1Unit), "mm");
  EXPECT_EQ(FixedText(series.userParam2Name), "pH");
  EXPECT_EQ(FixedText(series.userParam2Unit), "");
  EXPECT_EQ(series.RecordingMode, kOutsideOut);
  EXPECT_TRUE(SameTimeStamp(series.timeStamp, now));
  // 10.24 V over 32768 steps is 3.125e-4 V a step, and divided by the gain of 1e9 it gives
  // 3.125e-13.
  EXPECT_DOUBLE_EQ(series.ScaleFactor[0], 10.24 / 32768.0 / 1e9);
  EXPECT_EQ(series.ScaleFactor[1], 0.5);
  // With two active channels, index 2 is beyond the range filled, so its gain of 5.0 has no
  // effect.
  EXPECT_EQ(series.ScaleFactor[2], 1.0);
}

TEST(DataModel, FillSweepReadings) {
  SettingsRecord settings;
  settings.numberOfChannels = 3;
  RecordingReadings readings;
  readings.cmF = 12e-12;
  readings.rsOhm = 5e6;
  auto sweep = MakeSweep(1, 250, false);
  // These are nonzero on purpose: the fill has to overwrite them with zeros.
  sweep->reservedDoubles = {1, 2, 3, 4};
  FillSweepReadings(*sweep, settings, readings);
  // The channel count comes from the settings, although the sweep was made with one channel. The
  // analysed points, by contrast, are the sweep's own 250.
  EXPECT_EQ(sweep->numberOfChannels, 3);
  EXPECT_EQ(sweep->cmF, 12e-12);
  EXPECT_EQ(sweep->rsOhm, 5e6);
  // The conductance is the inverse of rsOhm: 1 / 5e6 = 2e-7.
  EXPECT_DOUBLE_EQ(sweep->conductanceS, 2e-7);
  EXPECT_EQ(sweep->analysedPoints, 250);
  for (const double value : sweep->reservedDoubles) EXPECT_EQ(value, 0.0);

  // A zero resistance has no inverse, so the conductance becomes 0 instead of infinity. Using the
  // same sweep again also shows that the earlier 2e-7 is replaced.
  readings.rsOhm = 0.0;
  FillSweepReadings(*sweep, settings, readings);
  EXPECT_EQ(sweep->conductanceS, 0.0);
}
