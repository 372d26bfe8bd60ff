// The window-placement record from the profile: no crash; a record that decodes encodes to the same bytes,
// and once moved onto the screens it needs no further move.
#include "FuzzInput.h"
#include "app/shell/WindowPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> record(data, data + size);
  auto placement = WindowPlacement::Decode(record);
  if (!placement) return 0;
  Require(placement->Encode() == record, "a decoded placement encodes to the same record");

  const std::vector<PlacementRect> screens = {{0, 0, 0, 0}, {0, 0, 1920, 1080}, {1920, -200, 3200, 824}};
  placement->MoveOntoScreens(screens);
  Require(!placement->MoveOntoScreens(screens), "a placement moved onto the screens shows enough of the window");
  return 0;
}
