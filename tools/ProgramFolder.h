#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The folder of the running program (from /proc/self/exe, else from argv[0]), which the programs' other
// files are found relative to, installed or in the build tree.
std::filesystem::path ProgramFolder(const char* self);

// The folder of the example files: installed beside the program, else in the source tree it was built
// from; none when neither holds them.
std::optional<std::filesystem::path> FindExampleFolder(const char* self);

// path itself, unless it is a bare file name that does not exist here but does in the example folder.
std::string InExampleFolderIfThere(const std::string& path, const std::optional<std::filesystem::path>& examples);
