#pragma once

#include <QIcon>

// The toolbar's pictures, drawn at run time so the program ships no image files for them.
class ToolbarIcons {
 public:
  enum class Picture {
    New,
    Open,
    Save,
    Cut,
    Copy,
    Paste,
    Print,
    Undo,
    About,
    Settings,
    StimulationPulses,
    DoubleGain,
    HalfGain,
    ShiftUp,
    ShiftDown,
    LoadSettings,
    SaveSettings
  };
  static QIcon Icon(Picture picture);
};
