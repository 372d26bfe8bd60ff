/*
 * Holds two channel models as text and writes each of them twice: the text itself, and a model
 * file saved from the Model that ModelText builds out of that text. The text is the single source,
 * so a change to a constant reaches both files on the next run. WriteExampleModels stops at the
 * first failure, and files finished before it stay.
 */
#include "ExampleModels.h"

#include <cstdio>

#include "base/AtomicFileWriter.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "model/ModelText.h"

namespace {

// Five states in a row: four closed ones and the open one, reached by four independent gates.
constexpr char kPotassiumChannel[] = R"(TRANSPORTER-GATING CURRENT FUNCTION:
FUNCTIONS:
VARIABLES:
w[0]=A[0]*EXP((V-A[1])/A[2]) 'opening rate of one gate, 1/s
w[1]=A[0]*EXP(-(V-A[1])/A[3]) 'closing rate of one gate, 1/s
STATES:
#0;C0; i=0; sigma =0; initprob =1; x = 0.1; y = 0.5
#1;C1; i=0; sigma =0; initprob =0; x = 0.3; y = 0.5
#2;C2; i=0; sigma =0; initprob =0; x = 0.5; y = 0.5
#3;C3; i=0; sigma =0; initprob =0; x = 0.7; y = 0.5
#4;O; i=A[4]*(V-A[5]) 'single-channel current, pA; sigma =A[6]; initprob =0; x = 0.9; y = 0.5
RATES:
FROM 0 TO 1:4*W[0]
FROM 1 TO 0:W[1]
FROM 1 TO 2:3*W[0]
FROM 2 TO 1:2*W[1]
FROM 2 TO 3:2*W[0]
FROM 3 TO 2:3*W[1]
FROM 3 TO 4:W[0]
FROM 4 TO 3:4*W[1]
PARAMETERS:
a[0]=400
a[1]=-40
a[2]=30
a[3]=40
a[4]=0.01
a[5]=-90
a[6]=0.1
)";

// Three activation gates with a coupled inactivation: closed states above, inactivated states below.
constexpr char kSodiumChannel[] = R"(TRANSPORTER-GATING CURRENT FUNCTION:
FUNCTIONS:
VARIABLES:
w[0]=A[0]*EXP((V-A[1])/A[2]) 'activation rate of one m gate, 1/s
w[1]=A[0]*EXP(-(V-A[1])/A[3]) 'deactivation rate of one m gate, 1/s
w[2]=A[4]*EXP(-(V-A[5])/A[6]) 'recovery from inactivation, 1/s
w[3]=A[7]/(1+EXP(-(V-A[8])/A[9])) 'inactivation, 1/s
STATES:
#0;C3; i=0; sigma =0; initprob =1; x = 0.1; y = 0.75
#1;C2; i=0; sigma =0; initprob =0; x = 0.35; y = 0.75
#2;C1; i=0; sigma =0; initprob =0; x = 0.6; y = 0.75
#3;O; i=A[10]*(V-A[11]) 'single-channel current, pA; sigma =A[12]; initprob =0; x = 0.85; y = 0.75
#4;I3; i=0; sigma =0; initprob =0; x = 0.1; y = 0.25
#5;I2; i=0; sigma =0; initprob =0; x = 0.35; y = 0.25
#6;I1; i=0; sigma =0; initprob =0; x = 0.6; y = 0.25
#7;I0; i=0; sigma =0; initprob =0; x = 0.85; y = 0.25
RATES:
FROM 0 TO 1:3*W[0]
FROM 0 TO 4:W[3]
FROM 1 TO 0:W[1]
FROM 1 TO 2:2*W[0]
FROM 1 TO 5:W[3]
FROM 2 TO 1:2*W[1]
FROM 2 TO 3:W[0]
FROM 2 TO 6:W[3]
FROM 3 TO 2:3*W[1]
FROM 3 TO 7:W[3]
FROM 4 TO 0:W[2]
FROM 4 TO 5:3*W[0]
FROM 5 TO 1:W[2]
FROM 5 TO 4:W[1]
FROM 5 TO 6:2*W[0]
FROM 6 TO 2:W[2]
FROM 6 TO 5:2*W[1]
FROM 6 TO 7:W[0]
FROM 7 TO 3:W[2]
FROM 7 TO 6:3*W[1]
PARAMETERS:
a[0]=1000
a[1]=-40
a[2]=20
a[3]=18
a[4]=70
a[5]=-65
a[6]=20
a[7]=1000
a[8]=-35
a[9]=10
a[10]=0.015
a[11]=50
a[12]=0.1
)";

// Splits at LF for the model parser. Blank lines inside are kept, but a closing LF adds no empty
// last line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Without a further LF, end is npos and the length is huge; substr cuts it to the rest of the
    // text.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  AtomicFileWriter file(path);
  // The order matters: nothing is written unless the file is open, and Commit is tried only after
  // the full number of bytes was taken. A short write therefore counts as a failure.
  if (!file.IsOpen() || std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size() || !file.Commit()) {
    error = "cannot write " + path + ": " + file.ErrorText();
    return false;
  }
  return true;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// entries point at the string constants above, and their order is the order of writing.
const std::vector<ExampleModel>& ExampleModels() {
  static const std::vector<ExampleModel> models = {{"PotassiumChannel", kPotassiumChannel},
                                                   {"SodiumChannel", kSodiumChannel}};
  return models;
}

bool WriteExampleModels(const std::string& folder, HostPort& host, std::string& error) {
  for (const ExampleModel& example : ExampleModels()) {
    const std::string stem = folder + "/" + example.name;
    // Written before the text is parsed, so a text that the parser refuses is still there as a
    // .txt file to look at, without a new .mod beside it.
    if (!WriteText(stem + ".txt", example.text, error)) return false;
    // A new model for each example, so that no state, rate or parameter of the previous one can
    // remain in the next file.
    Model model(host);
    const ModelTextResult applied = ModelText::ApplyModelText(model, Lines(example.text));
    if (!applied.success) {
      error = std::string(example.name) + ", line " + std::to_string(applied.errorLine + 1) + ": " + applied.message;
      return false;
    }
    // Kept apart from error so that the path can be put in front of the reason.
    std::string reason;
    if (!SaveModelFile(model, stem + ".mod", reason)) {
      error = "cannot write " + stem + ".mod: " + reason;
      return false;
    }
  }
  return true;
}
