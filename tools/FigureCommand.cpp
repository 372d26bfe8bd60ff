/*
 * Replaces the running process with the separate figure program, handing over the arguments
 * unchanged; control comes back only when that program cannot be started.
 */
#include "FigureCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ProgramFolder.h"

namespace {

// In the build tree beside this program, or where it is installed.
std::filesystem::path FigureProgram(const char* self) {
  const std::filesystem::path folder = ProgramFolder(self);
  const std::filesystem::path built = folder / "figure" / "quarbel-figure";
  std::error_code error;
  if (std::filesystem::is_regular_file(built, error)) return built;
  return (folder / QUARBEL_INSTALLED_FIGURE).lexically_normal();
}

}  // namespace

int RunFigure(const char* self, const std::vector<std::string>& arguments) {
  const std::filesystem::path program = FigureProgram(self);
  std::vector<std::string> owned{program.string()};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  // execv takes a null-terminated array of writable strings. The pointers lead into owned, which
  // must not grow or go away once they are taken.
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // A successful execv discards this process's stdio buffers, and text still waiting in them would
  // be lost.
  std::fflush(nullptr);
  execv(program.c_str(), argv.data());
  std::fprintf(stderr, "quarbel-tool figure: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
