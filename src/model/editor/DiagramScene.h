#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/editor/DiagramGeometry.h"

class Model;

// Everything one drawing of the state diagram shows, in drawing order: the text block with the current
// function, the functions and the variables; the states' boxes with their three lines; every transition's
// arrow; the rate formulas along the arrows; the ready indicator.
struct DiagramScene {
  static constexpr int kTextBlockX = 2;
  struct StateBox {
    PixelPoint centre;
    PixelPoint textOrigin;  // the first of the three lines, which follow one line height apart
    std::array<std::string, 3> lines;
  };
  struct ArrowLabel {
    std::string text;
    DiagramGeometry::Label placement;
  };

  std::vector<std::string> textBlock;  // line k at x = 2, y = (k + 1) line heights
  std::vector<StateBox> states;
  std::vector<DiagramGeometry::Arrow> arrows;
  std::vector<ArrowLabel> labels;
  bool ready = false;  // the indicator in (1, 1) - (10, 10): green when ready, red otherwise

  // labelCharWidth: the average character width of the label font.
  static DiagramScene Build(const Model& model, int width, int height, int labelCharWidth);
  static std::vector<std::string> TextBlock(const Model& model);
};
