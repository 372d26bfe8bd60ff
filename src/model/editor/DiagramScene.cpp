/*
 * Collects from a model the texts, boxes, arrows and labels of one drawing as plain data. Build is
 * the entry point: it takes the text block from TextBlock and the positions from a DiagramGeometry
 * made for the given width and height. States are visited by index and arrows by ordered pair of
 * from and to, so the output order follows the model's own numbering.
 */
#include "model/editor/DiagramScene.h"

#include "model/Model.h"

std::vector<std::string> DiagramScene::TextBlock(const Model& model) {
  std::vector<std::string> lines;
  const std::string& current = model.CurrentFunction().text;
  lines.push_back(current.empty() ? std::string() : "Transporter/gating current function: " + current);
  for (int k = 0; k < model.NumberOfFunctions(); ++k)
    lines.push_back("FUNC[" + std::to_string(k) + "]= " + model.Function(k).text);
  if (model.NumberOfFunctions() > 0) lines.emplace_back();
  for (int k = 0; k < model.NumberOfVariables(); ++k)
    lines.push_back("Variable w[" + std::to_string(k) + "]= " + model.Variable(k).text);
  return lines;
}

DiagramScene DiagramScene::Build(const Model& model, int width, int height, int labelCharWidth) {
  const DiagramGeometry geometry(width, height);
  DiagramScene scene;
  scene.textBlock = TextBlock(model);
  const int n = model.NumberOfStates();
  for (int k = 0; k < n; ++k) {
    const State& state = model.StateAt(k);
    StateBox box;
    box.centre = geometry.StateCentre(model, k);
    box.textOrigin = {box.centre.x - 23, box.centre.y - 24};
    box.lines = {state.label + "; #" + std::to_string(k), "i=" + state.current.text, "s=" + state.sigma.text};
    scene.states.push_back(std::move(box));
  }
  for (int from = 0; from < n; ++from) {
    for (int to = 0; to < n; ++to) {
      const Rate* rate = model.RateEntry(from, to);
      if (rate == nullptr) continue;
      scene.arrows.push_back(geometry.ArrowOf(model, from, to));
      // A rate with an empty formula still has its arrow but gets no label, so labels can be
      // shorter than arrows and their indices need not match.
      if (!rate->formula.text.empty())
        scene.labels.push_back({rate->formula.text, DiagramGeometry::LabelOf(scene.arrows.back(), labelCharWidth)});
    }
  }
  scene.ready = model.IsReady();
  return scene;
}
