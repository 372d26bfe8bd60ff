#include "FigureCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path FigureProgram(const char* self) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) program = std::filesystem::absolute(self, error);
  return program.parent_path() / "figure" / "quarbel-figure";
}

}  // namespace

int RunFigure(const char* self, const std::vector<std::string>& arguments) {
  const std::filesystem::path program = FigureProgram(self);
  std::vector<std::string> owned{program.string()};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv(program.c_str(), argv.data());
  std::fprintf(stderr, "quarbel-tool figure: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
