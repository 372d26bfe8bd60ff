/*
 * Gives byte positions, field sizes and a few field values for a fixed binary header. The
 * constants carry no type: whoever writes a field must pick the width that belongs to it. For an
 * array field the offset is that of element 0, and element k lies k element widths further on. The
 * numbers are fixed by the file format, so changing one moves the field away from where readers of
 * the format look for it.
 */
#pragma once

#include <cstddef>

// Byte offsets of the ABF 1.8 header fields the export writes or relies on, named as in the format.
// The header is 16 blocks of 512 bytes; the data follow it.
namespace abf {

constexpr std::size_t kBlockBytes = 512;
// Equals 16 * kBlockBytes; the two must stay in step.
constexpr std::size_t kHeaderBytes = 8192;
constexpr int kMaxChannels = 16;  // MAXCHANNELSINWRTEABF
constexpr int kMaxEpochs = 10;
constexpr int kDacChannels = 4;
// The text widths are also the strides of the text arrays: the name of channel 2 starts at
// sADCChannelName + 20.
constexpr int kChannelNameBytes = 10;
constexpr int kUnitBytes = 8;
constexpr int kCreatorBytes = 16;
constexpr int kFileCommentBytes = 56;

// Fixed header (block 0 to 3).
constexpr std::size_t lFileSignature = 0;
constexpr std::size_t fFileVersionNumber = 4;
constexpr std::size_t nOperationMode = 8;
// Some four-byte fields, such as this one at 10, do not start at a multiple of four, so a struct
// with ordinary alignment could not be laid over the header.
constexpr std::size_t lActualAcqLength = 10;
constexpr std::size_t nNumPointsIgnored = 14;
constexpr std::size_t lActualEpisodes = 16;
constexpr std::size_t lFileStartDate = 20;
constexpr std::size_t lFileStartTime = 24;
constexpr std::size_t fHeaderVersionNumber = 32;
constexpr std::size_t nFileType = 36;
constexpr std::size_t nMSBinFormat = 38;
constexpr std::size_t lDataSectionPtr = 40;
constexpr std::size_t lTagSectionPtr = 44;
constexpr std::size_t lNumTagEntries = 48;
constexpr std::size_t lScopeConfigPtr = 52;
constexpr std::size_t lNumScopes = 56;
constexpr std::size_t lSynchArrayPtr = 92;
constexpr std::size_t lSynchArraySize = 96;
constexpr std::size_t nDataFormat = 100;
constexpr std::size_t lStatisticsConfigPtr = 104;
constexpr std::size_t nADCNumChannels = 120;
constexpr std::size_t fADCSampleInterval = 122;
constexpr std::size_t fSynchTimeUnit = 130;
constexpr std::size_t lNumSamplesPerEpisode = 138;
constexpr std::size_t lPreTriggerSamples = 142;
constexpr std::size_t lEpisodesPerRun = 146;
constexpr std::size_t lRunsPerTrial = 150;
constexpr std::size_t lNumberOfTrials = 154;
constexpr std::size_t nAveragingMode = 158;
constexpr std::size_t nUndoRunCount = 160;
constexpr std::size_t nFirstEpisodeInRun = 162;
constexpr std::size_t fADCRange = 244;
constexpr std::size_t fDACRange = 248;
constexpr std::size_t lADCResolution = 252;
constexpr std::size_t lDACResolution = 256;
constexpr std::size_t nExperimentType = 260;
constexpr std::size_t fAutosampleAdditGain = 268;  // _fAutosampleAdditGain
constexpr std::size_t sCreatorInfo = 294;
constexpr std::size_t sFileComment = 310;  // _sFileComment
// From here to the DAC fields the channel arrays follow each other without gaps, each with
// kMaxChannels entries. This one takes 16 * 2 bytes, 378 + 32 = 410, and the names take 16 * 10
// bytes, 442 + 160 = 602.
constexpr std::size_t nADCPtoLChannelMap = 378;
constexpr std::size_t nADCSamplingSeq = 410;
constexpr std::size_t sADCChannelName = 442;
constexpr std::size_t sADCUnits = 602;
constexpr std::size_t fADCProgrammableGain = 730;
constexpr std::size_t fADCDisplayAmplification = 794;
constexpr std::size_t fADCDisplayOffset = 858;
constexpr std::size_t fInstrumentScaleFactor = 922;
constexpr std::size_t fInstrumentOffset = 986;
constexpr std::size_t fSignalGain = 1050;
constexpr std::size_t fSignalOffset = 1114;
constexpr std::size_t fSignalLowpassFilter = 1178;
constexpr std::size_t fSignalHighpassFilter = 1242;
// The DAC arrays have kDacChannels entries: 4 names of 10 bytes lead from 1306 to the units at
// 1346.
constexpr std::size_t sDACChannelName = 1306;
constexpr std::size_t sDACChannelUnits = 1346;
constexpr std::size_t fDACScaleFactor = 1378;
constexpr std::size_t fDACHoldingLevel = 1394;
constexpr std::size_t nActiveDACChannel = 1440;
// The epoch fields of the 1.5 layout (one DAC, 16-bit durations).
constexpr std::size_t nWaveformSourceOld = 1438;     // _nWaveformSource
constexpr std::size_t nEpochTypeOld = 1444;          // _nEpochType[10]
constexpr std::size_t fEpochInitLevelOld = 1464;     // _fEpochInitLevel[10]
constexpr std::size_t fEpochLevelIncOld = 1504;      // _fEpochLevelInc[10]
// With 16 bits a duration here ends at 32767, while the extended field lEpochInitDuration holds 32
// bits.
constexpr std::size_t nEpochInitDurationOld = 1544;  // _nEpochInitDuration[10]
constexpr std::size_t nEpochDurationIncOld = 1564;   // _nEpochDurationInc[10]

// Extended header of 1.6 and later (blocks 4 to 11): two DACs, 32-bit durations; DAC 0 comes first.
constexpr std::size_t fDACCalibrationFactor = 2074;
constexpr std::size_t fDACCalibrationOffset = 2090;
constexpr std::size_t nWaveformEnable = 2296;
constexpr std::size_t nWaveformSource = 2300;
constexpr std::size_t nInterEpisodeLevel = 2304;
// The epoch arrays hold ten entries for DAC 0 and then ten for DAC 1. Types take 2 * 10 * 2 bytes,
// 2308 + 40 = 2348, and levels 2 * 10 * 4 bytes, 2348 + 80 = 2428, so DAC 1 starts 20 or 40 bytes
// into its array.
constexpr std::size_t nEpochType = 2308;
constexpr std::size_t fEpochInitLevel = 2348;
constexpr std::size_t fEpochLevelInc = 2428;
constexpr std::size_t lEpochInitDuration = 2508;
constexpr std::size_t lEpochDurationInc = 2588;
constexpr std::size_t nTelegraphEnable = 4512;
constexpr std::size_t fTelegraphAdditGain = 4576;

// Field values.
constexpr int kEpisodicStimulation = 5;  // nOperationMode
constexpr int kEpochStep = 1;            // nEpochType
constexpr int kWaveformFromEpochs = 1;   // nWaveformSource
// Section pointers count blocks, not bytes: 16 * 512 = 8192 puts the data right behind the header.
constexpr int kDataSectionBlock = 16;
// Block 12 starts at byte 6144, directly after the extended header, which ends with block 11.
constexpr int kScopeConfigBlock = 12;
constexpr int kStatisticsConfigBlock = 14;
// One more than a signed 16-bit value can hold, so it needs a 32-bit field.
constexpr int kAdcResolution = 32768;

}  // namespace abf
