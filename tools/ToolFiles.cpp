/*
 * Reads the model and settings files for the headless commands and guards their inputs against
 * being overwritten. Each reader returns false with a printable reason in error. ReadModelFromPath
 * lets ReadModel choose the format by file name and then demands a model that is ready to
 * simulate.
 */
#include "ToolFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "SimulateCommand.h"
#include "base/FileHandle.h"
#include "base/TextCase.h"
#include "model/DescriptorFormula.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "model/ModelText.h"
#include "settings/SettingsRecord.h"

namespace {

// Looks only at what follows the last dot, in any case: cell.MOD counts, cell.mod.txt is read as
// text.
bool IsModelFile(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && EqualsNoCase(std::string_view(path).substr(dot), ".mod");
}

bool ReadModel(const std::string& path, Model& model, std::string& error) {
  if (IsModelFile(path)) {
    FileHandle stream(std::fopen(path.c_str(), "rb"));
    if (stream == nullptr) {
      error = "cannot open " + path + ": " + std::strerror(errno);
      return false;
    }
    if (!ReadModelFile(model, stream.get())) {
      error = "the model file " + path + " could not be read";
      return false;
    }
    return true;
  }
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines, error)) return false;
  const ModelTextResult applied = ModelText::ApplyModelText(model, lines);
  if (!applied.success) {
    error = path + ", line " + std::to_string(applied.errorLine + 1) + ": " + applied.message;
    return false;
  }
  return true;
}

}  // namespace

bool ReadSettingsFile(const std::string& path, SettingsRecord& settings, HostPort& host, std::string& error) {
  FileHandle stream(std::fopen(path.c_str(), "rb"));
  if (stream == nullptr) {
    error = "cannot open settings file " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!settings.ReadFromFile(stream.get(), path, host, DescriptorFormula::Prepare)) {
    error = "settings file " + path + " could not be read";
    return false;
  }
  return true;
}

bool ReadModelFromPath(const std::string& path, Model& model, std::string& error) {
  if (!ReadModel(path, model, error)) return false;
  if (!model.IsReady()) {
    error = "the model in " + path +
            " is not ready: it needs at least two states, valid formulas and every state connected to state 0";
    return false;
  }
  return true;
}

std::string OutputReplacesInput(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    // The overload with an error code does not throw and answers false when the output does not
    // exist yet, so a new file passes. It compares the files themselves, so a link to an input is
    // recognised.
    std::error_code error;
    if (!input.empty() && std::filesystem::equivalent(output, input, error))
      return "-o " + output + " is the input " + input + ": writing it would replace that file";
  }
  return std::string();
}
