// The model text reader: no crash and no hang; a text that applies is printed, and the printed text applies
// again and prints the same. A model that is ready is evaluated as the simulated cell first does it.
#include "FuzzInput.h"
#include "model/Model.h"
#include "model/ModelKinetics.h"
#include "model/ModelText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AnsweringHost host(false);
  Model model(host);
  if (!ModelText::ApplyModelText(model, SplitLines(data, size)).success) return 0;
  const std::vector<std::string> printed = ModelText::PrintModelText(model);
  Model reread(host);
  Require(ModelText::ApplyModelText(reread, printed).success, "a printed model text applies again");
  Require(ModelText::PrintModelText(reread) == printed, "a printed model text reads back unchanged");
  if (!model.IsReady()) return 0;
  ModelKinetics kinetics(model, host);
  for (const double voltageMv : {-80.0, 0.0, 40.0}) kinetics.SetVoltage(voltageMv, true);
  return 0;
}
