/*
 * Turns the main window's placement into a fixed-size binary record and back, and pulls a stored
 * rectangle onto a screen when too little of it would show. Reading goes from the profile through
 * Decode, which yields a placement only if the whole record passes its checks; writing goes
 * through Encode. Both must handle the same eleven integers in the same order. MoveOntoScreens
 * works on the normal rectangle alone.
 */
#include "app/shell/WindowPlacement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/FileHandle.h"
#include "base/HostPort.h"

namespace {

constexpr int kLargestShowCommand = 11;
constexpr int kLargestCoordinate = 100000;

// The overlap on an axis is negative when the rectangles lie apart. A window from x 1900 to 2700
// overlaps a screen from 0 to 1920 by 20 pixels, less than the 40 needed, so it counts as hidden.
bool ShowsEnough(const PlacementRect& window, const PlacementRect& screen) {
  const int width = std::min(window.right, screen.right) - std::max(window.left, screen.left);
  const int height = std::min(window.bottom, screen.bottom) - std::max(window.top, screen.top);
  const int needWidth = std::min(WindowPlacement::kMinimumVisiblePixels, window.Width());
  const int needHeight = std::min(WindowPlacement::kMinimumVisiblePixels, window.Height());
  return width >= needWidth && height >= needHeight && width > 0 && height > 0;
}

}  // namespace

std::vector<std::uint8_t> WindowPlacement::Encode() const {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::vector<std::uint8_t> record;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return record;
  BinaryWriter writer(stream);
  for (int value : {kRecordBytes, flags, showCommand, minimizedX, minimizedY, maximizedX, maximizedY, normal.left,
                    normal.top, normal.right, normal.bottom})
    writer.WriteI32(value);
  // Closing comes before the buffer is read, because open_memstream only guarantees the pointer
  // and size after a flush or close. The buffer then belongs to this function and has to be freed.
  std::fclose(stream);
  if (writer.ok()) record.assign(buffer, buffer + size);
  std::free(buffer);
  return record;
}

std::optional<WindowPlacement> WindowPlacement::Decode(const std::vector<std::uint8_t>& record) {
  if (record.size() != kRecordBytes) return std::nullopt;
  // fmemopen takes a pointer to non-const memory, hence the copy.
  std::vector<std::uint8_t> copy = record;
  FileHandle stream(fmemopen(copy.data(), copy.size(), "rb"));
  if (!stream) return std::nullopt;
  BinaryReader reader(stream.get());
  WindowPlacement placement;
  const int length = reader.ReadI32();
  placement.flags = reader.ReadI32();
  placement.showCommand = reader.ReadI32();
  placement.minimizedX = reader.ReadI32();
  placement.minimizedY = reader.ReadI32();
  placement.maximizedX = reader.ReadI32();
  placement.maximizedY = reader.ReadI32();
  placement.normal.left = reader.ReadI32();
  placement.normal.top = reader.ReadI32();
  placement.normal.right = reader.ReadI32();
  placement.normal.bottom = reader.ReadI32();
  if (!reader.ok() || length != kRecordBytes) return std::nullopt;
  if (placement.showCommand < 0 || placement.showCommand > kLargestShowCommand) return std::nullopt;
  const PlacementRect& r = placement.normal;
  // This check precedes Width() and Height(): with edges within 100000 either way, their
  // differences stay within 200000 and can't overflow.
  for (int coordinate : {r.left, r.top, r.right, r.bottom})
    if (coordinate < -kLargestCoordinate || coordinate > kLargestCoordinate) return std::nullopt;
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  return placement;
}

std::optional<WindowPlacement> WindowPlacement::ReadFromProfile(HostPort& host) {
  return Decode(host.ProfileBinary(kSection, kEntry));
}

void WindowPlacement::WriteToProfile(HostPort& host) const {
  const auto record = Encode();
  // A failed Encode gives an empty record, and then the profile entry is left untouched.
  if (record.size() == kRecordBytes) host.WriteProfileBinary(kSection, kEntry, record);
}

bool WindowPlacement::MoveOntoScreens(const std::vector<PlacementRect>& screens) {
  const PlacementRect* target = nullptr;
  for (const auto& screen : screens) {
    if (screen.Width() <= 0 || screen.Height() <= 0) continue;
    // One screen that shows enough settles it, even if an earlier screen has already been noted as
    // the target.
    if (ShowsEnough(normal, screen)) return false;
    if (target == nullptr) target = &screen;
  }
  if (target == nullptr) return false;
  const int width = std::min(normal.Width(), target->Width());
  const int height = std::min(normal.Height(), target->Height());
  // The width was first limited to the screen's, so the upper bound can't fall below the lower
  // one, which std::clamp requires. An 800-pixel window at 2500 on a screen from 0 to 1920 moves
  // to 1120.
  const int left = std::clamp(normal.left, target->left, target->right - width);
  const int top = std::clamp(normal.top, target->top, target->bottom - height);
  normal = {left, top, left + width, top + height};
  return true;
}
