// The model text reader: no crash and no hang; a text that applies is printed, and the printed text applies
// again and prints the same. A model that is ready is evaluated as the simulated cell first does it.
#include "FuzzInput.h"
#include "model/Model.h"
#include "model/ModelKinetics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AnsweringHost host(false);
  Model model(host);
  if (!model.ApplyModelText(SplitLines(data, size)).success) return 0;
  const std::vector<std::string> printed = model.PrintModelText();
  Model reread(host);
  Require(reread.ApplyModelText(printed).success, "a printed model text applies again");
  Require(reread.PrintModelText() == printed, "a printed model text reads back unchanged");
  if (!model.IsReady()) return 0;
  ModelKinetics kinetics(model, host);
  for (const double voltageMv : {-80.0, 0.0, 40.0}) kinetics.SetVoltage(voltageMv, true);
  return 0;
}
