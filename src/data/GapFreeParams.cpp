/*
 * Stores the events of gap-free recordings as a count followed by the records, and reads them back
 * into a list. Records have no tags or separators, so WriteOnFile and ReadFromFile must keep the
 * same field order, which differs from the order of the members.
 */
#include "data/GapFreeParams.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "data/ChainBuilder.h"

bool GapFreeParams::WriteOnFile(BinaryWriter& writer) const {
  writer.WriteI32(position);
  writer.WriteI32(kind);
  writer.WriteF64(holdingPotentialMv);
  writer.WriteString(comment);
  writer.WriteF64(spareDouble);
  for (const double value : spareDoubles) writer.WriteF64(value);
  return writer.ok();
}

bool GapFreeParams::ReadFromFile(BinaryReader& reader) {
  position = reader.ReadI32();
  kind = reader.ReadI32();
  holdingPotentialMv = reader.ReadF64();
  comment = reader.ReadString();
  spareDouble = reader.ReadF64();
  for (double& value : spareDoubles) value = reader.ReadF64();
  return reader.ok();
}

std::unique_ptr<GapFreeParams> ReadGapFreeEvents(BinaryReader& reader) {
  const std::int32_t count = reader.ReadI32();
  std::unique_ptr<GapFreeParams> events;
  ChainBuilder<GapFreeParams> chain(events);
  // A count of zero or less gives an empty list. The list does not tell a short read from a
  // complete one; the caller has to ask the reader.
  for (std::int32_t i = 0; i < count && reader.ok(); ++i) {
    auto event = std::make_unique<GapFreeParams>();
    if (!event->ReadFromFile(reader)) break;
    chain.Append(std::move(event));
  }
  return events;
}

void WriteGapFreeEvents(BinaryWriter& writer, const std::vector<const GapFreeParams*>& chains) {
  // The total stands before the records, so the chains are walked twice. Chains of 2 and 3 events
  // are stored as 5 and come back as one list.
  std::int32_t count = 0;
  for (const GapFreeParams* chain : chains) count += ListCount(chain);
  writer.WriteI32(count);
  for (const GapFreeParams* chain : chains) {
    for (const GapFreeParams* event = chain; event != nullptr; event = event->Next()) event->WriteOnFile(writer);
  }
}
