/*
 * Finds the folder of the running program and, from there or in the source tree, the example
 * files, which can stand in for bare file names that do not exist.
 */
#include "ProgramFolder.h"

#include <system_error>

#include "ExampleFiles.h"

std::filesystem::path ProgramFolder(const char* self) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) program = std::filesystem::absolute(self, error);
  return program.parent_path();
}

std::optional<std::filesystem::path> FindExampleFolder(const char* self) {
  const std::filesystem::path candidates[] = {
      (ProgramFolder(self) / QUARBEL_INSTALLED_EXAMPLES).lexically_normal(),
      std::filesystem::path(QUARBEL_SOURCE_EXAMPLES),
  };
  // The installed folder comes first. The protocols file alone decides, and an error in looking
  // counts as not found.
  for (const std::filesystem::path& folder : candidates) {
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / kExampleProtocolsFile, error)) return folder;
  }
  return std::nullopt;
}

std::string InExampleFolderIfThere(const std::string& path, const std::optional<std::filesystem::path>& examples) {
  const std::filesystem::path given(path);
  std::error_code error;
  // A path with a folder part, such as ./a.dat, is kept even when nothing is there.
  if (!examples || given.has_parent_path() || std::filesystem::exists(given, error)) return path;
  const std::filesystem::path example = *examples / given;
  return std::filesystem::exists(example, error) ? example.string() : path;
}
