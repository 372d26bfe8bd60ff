/*
 * Lets the user pick a model file to load or save, and restores a model at start-up. Both dialog
 * commands ask the guard first, then the host for a path, and record that path only after the file
 * operation succeeds. At start-up the path kept in the profile is tried first, and the example
 * model stands in when that path is missing or fails.
 */
#include "model/ModelFileCommands.h"

#include <filesystem>

#include "base/HostPort.h"
#include "model/ModelEditGuard.h"
#include "model/ModelFile.h"

namespace {

// The error_code overload makes a missing or unreadable path give false instead of an exception.
bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

ModelFileCommands::ModelFileCommands(Model& model, HostPort& host, const ModelEditGuard& guard)
    : model_(model), host_(host), guard_(guard) {}

void ModelFileCommands::Loaded(const std::string& title) {
  if (titleChanged_) titleChanged_(title);
  if (modelChanged_) modelChanged_();
}

void ModelFileCommands::TakePath(const std::string& path) {
  modelPath_ = path;
  host_.WriteProfileString(kProfileSection, kProfileEntry, path);
}

bool ModelFileCommands::LoadModel() {
  if (!guard_.Allows()) return false;
  FileChoiceRequest request;
  request.title = "Load Model";
  request.initialPath = modelPath_;
  const auto path = host_.ChooseFileToOpen(request);
  if (!path) return false;
  // A failed read leaves the model as it was, so the remembered path and the title stay too.
  if (!LoadModelFile(model_, *path)) {
    host_.Alert("Error loading model");
    return false;
  }
  TakePath(*path);
  Loaded(*path);
  return true;
}

bool ModelFileCommands::SaveModel() {
  if (!guard_.Allows()) return false;
  FileChoiceRequest request;
  request.title = "Save Model";
  request.initialPath = modelPath_;
  request.defaultExtension = "mod";
  request.filter = "Model files (*.mod);;All files (*)";
  const auto path = host_.ChooseFileToSave(request);
  if (!path) return false;
  std::string error;
  if (!SaveModelFile(model_, *path, error)) {
    host_.Alert("The model could not be saved in " + *path + ": " + error);
    return false;
  }
  TakePath(*path);
  // Saving leaves the model's content alone, so only the title handler runs, not the model-changed
  // one.
  if (titleChanged_) titleChanged_(*path);
  return true;
}

bool ModelFileCommands::LoadAtStartup(const std::vector<std::string>& exampleFolders) {
  const std::string stored = host_.ProfileString(kProfileSection, kProfileEntry);
  // A stored text of three characters or fewer, such as "C:\", is not tried as a file.
  if (stored.size() > 3 && IsFile(stored)) {
    if (LoadModelFile(model_, stored)) {
      // The profile already holds this path, so only the member is set.
      modelPath_ = stored;
      Loaded(stored);
      return true;
    }
    return LoadExample(exampleFolders, "The model file " + stored + " could not be loaded");
  }
  return LoadExample(exampleFolders, stored.empty() ? std::string("No model file chosen yet")
                                                    : "The model file " + stored + " was not found");
}

bool ModelFileCommands::LoadExample(const std::vector<std::string>& exampleFolders, const std::string& reason) {
  if (exampleFolders.empty()) return false;
  for (const std::string& folder : exampleFolders) {
    const std::string path = (std::filesystem::path(folder) / kExampleModel).string();
    if (!IsFile(path)) continue;
    // The first folder that holds the example decides: if it fails to load there, later folders
    // are not tried.
    if (!LoadModelFile(model_, path)) break;
    host_.WriteLine(reason + ": the simulated cell starts with the example model " + path);
    // TakePath is not called, so the example never replaces the user's path in the profile.
    Loaded(path);
    return true;
  }
  host_.WriteLine(reason + ", and the example model " + kExampleModel + " could not be loaded");
  return false;
}
