/*
 * A linear search through a constant table turns a driver's board code into its row, so the
 * returned pointer stays valid for the program's life.
 */
#include "hw/nidaq/NidaqBoard.h"

namespace {

constexpr NidaqBoard kBoards[] = {
    {316, "PCI-6035E", 2048, 200000.0, true},  {201, "PCI-1200", 2048, 100000.0, true},
    {348, "PCI-6036E", 32768, 200000.0, true}, {273, "PCI-6052E", 32768, 333000.0, false},
    {269, "PCI-6024E", 2048, 200000.0, true},
};

}  // namespace

const NidaqBoard* NidaqBoard::Find(int code) {
  for (const NidaqBoard& board : kBoards)
    if (board.code == code) return &board;
  return nullptr;
}
