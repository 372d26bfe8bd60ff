/*
 * Assembles a binary header in a zeroed byte array and reads fields back from it. Numbers wider
 * than a byte are split and joined with shifts, so the stored order does not depend on the
 * machine, and floats travel as their bit patterns. Template lays down the defaults, which later
 * Put calls can overwrite at the same offsets. Offsets and widths come from the layout constants,
 * and nothing here checks that a field is written with its proper type.
 */
#include "data/export/AbfHeader.h"

#include <algorithm>
#include <bit>

namespace {

void PutChannelArrayF32(AbfHeader& header, std::size_t offset, int count, float value) {
  for (int i = 0; i < count; ++i) header.PutF32(offset + 4 * static_cast<std::size_t>(i), value);
}

void PutChannelTexts(AbfHeader& header) {
  for (int channel = 0; channel < abf::kMaxChannels; ++channel) {
    const auto slot = static_cast<std::size_t>(channel);
    // Prefix and base unit join to "pA" for channel 0, "mV" for channel 1 and " V" for the rest;
    // the blank keeps the base unit in the second place.
    const char prefix = channel == 0 ? 'p' : channel == 1 ? 'm' : ' ';
    // The braces make a string of these two characters; parentheses would choose the constructor
    // that takes a count and a character.
    const std::string unit{prefix, AbfHeader::BaseUnit(channel)};
    header.PutText(abf::sADCChannelName + abf::kChannelNameBytes * slot, AbfHeader::ChannelName(channel),
                   abf::kChannelNameBytes);
    header.PutText(abf::sADCUnits + abf::kUnitBytes * slot, unit, abf::kUnitBytes);
  }
}

void PutDacChannels(AbfHeader& header) {
  // The three tables share the DAC number as index, so an entry added or moved in one must be
  // matched in the others.
  static constexpr const char* kNames[abf::kDacChannels] = {"Cmd 0", "Cmd 1", "AO #2", "AO #3"};
  static constexpr const char* kUnits[abf::kDacChannels] = {"mV", " V", "mV", "mV"};
  static constexpr float kScales[abf::kDacChannels] = {100.0f, 1.0f, 20.0f, 20.0f};
  for (int dac = 0; dac < abf::kDacChannels; ++dac) {
    const auto slot = static_cast<std::size_t>(dac);
    header.PutText(abf::sDACChannelName + abf::kChannelNameBytes * slot, kNames[dac], abf::kChannelNameBytes);
    header.PutText(abf::sDACChannelUnits + abf::kUnitBytes * slot, kUnits[dac], abf::kUnitBytes);
    header.PutF32(abf::fDACScaleFactor + 4 * slot, kScales[dac]);
    header.PutF32(abf::fDACCalibrationFactor + 4 * slot, 1.0f);
  }
}

}  // namespace

std::string AbfHeader::ChannelName(int channel) {
  if (channel == 0) return "Imemb";
  if (channel == 1) return "Vm";
  return "IN " + std::to_string(channel);
}

AbfHeader AbfHeader::Template() {
  AbfHeader header;
  header.PutText(abf::lFileSignature, "ABF ", 4);
  header.PutF32(abf::fFileVersionNumber, 1.8f);
  header.PutI16(abf::nOperationMode, abf::kEpisodicStimulation);
  header.PutF32(abf::fHeaderVersionNumber, 1.8f);
  header.PutI16(abf::nFileType, 1);
  header.PutI16(abf::nMSBinFormat, 0);
  header.PutI32(abf::lDataSectionPtr, abf::kDataSectionBlock);
  header.PutI32(abf::lScopeConfigPtr, abf::kScopeConfigBlock);
  header.PutI32(abf::lNumScopes, 1);
  header.PutI16(abf::nDataFormat, 0);
  header.PutI32(abf::lStatisticsConfigPtr, abf::kStatisticsConfigBlock);
  header.PutF32(abf::fADCRange, 10.0f);
  header.PutF32(abf::fDACRange, 10.0f);
  header.PutI32(abf::lADCResolution, abf::kAdcResolution);
  header.PutI32(abf::lDACResolution, abf::kAdcResolution);
  header.PutI16(abf::nExperimentType, 2);
  header.PutF32(abf::fAutosampleAdditGain, 1.0f);
  header.PutText(abf::sCreatorInfo, "Quarbel", abf::kCreatorBytes);
  for (int channel = 0; channel < abf::kMaxChannels; ++channel) {
    // Entries are 16 bits wide, so channel 3 lies 6 bytes into each array. Both arrays start as
    // the identity, channel n in place n.
    const auto slot = 2 * static_cast<std::size_t>(channel);
    header.PutI16(abf::nADCPtoLChannelMap + slot, static_cast<std::int16_t>(channel));
    header.PutI16(abf::nADCSamplingSeq + slot, static_cast<std::int16_t>(channel));
  }
  PutChannelTexts(header);
  PutChannelArrayF32(header, abf::fADCProgrammableGain, abf::kMaxChannels, 1.0f);
  PutChannelArrayF32(header, abf::fADCDisplayAmplification, abf::kMaxChannels, 1.0f);
  // Just the first two channels get an offset; the others keep the zero of the fresh header.
  header.PutF32(abf::fADCDisplayOffset, -0.0152587890625f);
  header.PutF32(abf::fADCDisplayOffset + 4, -0.0152587890625f);
  PutChannelArrayF32(header, abf::fInstrumentScaleFactor, abf::kMaxChannels, 1.0f);
  PutChannelArrayF32(header, abf::fSignalGain, abf::kMaxChannels, 1.0f);
  PutChannelArrayF32(header, abf::fSignalLowpassFilter, abf::kMaxChannels, 10000.0f);
  // These single values must follow the array fill above, which would otherwise overwrite channels
  // 0 and 1 with 10000.
  header.PutF32(abf::fSignalLowpassFilter, 5000.0f);
  header.PutF32(abf::fSignalLowpassFilter + 4, 1000.0f);
  PutChannelArrayF32(header, abf::fSignalHighpassFilter, abf::kMaxChannels, 1.0f);
  PutDacChannels(header);
  // The waveform source stands in both the old and the extended layout, so the two are set alike.
  header.PutI16(abf::nWaveformSourceOld, abf::kWaveformFromEpochs);
  header.PutI16(abf::nWaveformSource, abf::kWaveformFromEpochs);
  PutChannelArrayF32(header, abf::fTelegraphAdditGain, abf::kMaxChannels, 1.0f);
  return header;
}

void AbfHeader::PutU32(std::size_t offset, std::uint32_t value) {
  // The lowest byte goes first: 0x12345678 is stored as 78 56 34 12. An offset beyond the array
  // makes at() throw.
  for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t AbfHeader::U32(std::size_t offset) const {
  std::uint32_t value = 0;
  // The byte is widened to 32 unsigned bits before the shift, so a top byte of 128 or more does
  // not pass through a signed int.
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes_.at(offset + i)) << (8 * i);
  return value;
}

void AbfHeader::PutI16(std::size_t offset, std::int16_t value) {
  // Going through the unsigned type keeps the two's complement bits: -2 becomes 0xFFFE and is
  // stored as FE FF.
  const auto bits = static_cast<std::uint16_t>(value);
  bytes_.at(offset) = static_cast<std::uint8_t>(bits);
  bytes_.at(offset + 1) = static_cast<std::uint8_t>(bits >> 8);
}

void AbfHeader::PutI32(std::size_t offset, std::int32_t value) { PutU32(offset, static_cast<std::uint32_t>(value)); }

void AbfHeader::PutF32(std::size_t offset, float value) { PutU32(offset, std::bit_cast<std::uint32_t>(value)); }

void AbfHeader::PutText(std::size_t offset, const std::string& text, std::size_t width, char fill) {
  // The whole field is filled first and the text laid over it, so a shorter text leaves no remains
  // of an earlier one. "Vm" in 10 bytes is followed by eight blanks, without a terminating zero.
  // The field must lie within the header.
  Fill(offset, width, static_cast<std::uint8_t>(fill));
  std::copy_n(text.begin(), std::min(width, text.size()), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void AbfHeader::Fill(std::size_t offset, std::size_t count, std::uint8_t value) {
  // The count is cut at the end of the header. The offset itself must not exceed the header size,
  // because the subtraction is unsigned.
  std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), std::min(count, bytes_.size() - offset), value);
}

std::int16_t AbfHeader::I16(std::size_t offset) const {
  // The cast back to 16 bits restores the sign: FE FF joins to 65534 and returns as -2.
  return static_cast<std::int16_t>(bytes_.at(offset) | (bytes_.at(offset + 1) << 8));
}

std::int32_t AbfHeader::I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

float AbfHeader::F32(std::size_t offset) const { return std::bit_cast<float>(U32(offset)); }

std::string AbfHeader::Text(std::size_t offset, std::size_t width) const {
  // The padding is returned too, so a 10-byte field holding "Vm" gives 10 characters. Offset plus
  // width must stay within the header.
  return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(offset + width));
}
