// The application's command line, read before the toolkit starts: no crash; every refusal says why, a start
// names at most one data file, and the file named is one of the arguments.
#include <algorithm>

#include "FuzzInput.h"
#include "app/shell/ProgramArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The arguments as the kernel hands them over: separated by NUL bytes.
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  const ProgramArguments parsed = ProgramArguments::Parse(arguments);
  using Action = ProgramArguments::Action;
  Require((parsed.action == Action::UsageError) == !parsed.error.empty(), "a refusal, and only one, says why");
  if (parsed.action != Action::Start) {
    Require(parsed.dataFile.empty(), "help, version and refusals open no file");
  } else if (!parsed.dataFile.empty()) {
    Require(std::find(arguments.begin(), arguments.end(), parsed.dataFile) != arguments.end(),
            "the data file is one of the arguments");
  }
  return 0;
}
