#pragma once

#include <functional>
#include <string>
#include <vector>

class HostPort;
class Model;
class ModelEditGuard;

// "Load Model" and "Save Model" of the model window, the reload of the last model file at start-up, and the
// path of the model file last loaded or saved, kept in the profile.
class ModelFileCommands {
 public:
  static constexpr const char* kProfileSection = "MODELFILESECTION";
  static constexpr const char* kProfileEntry = "MODELFILEITEM";
  // The example the simulated cell starts with when no model file of the user's loads.
  static constexpr const char* kExampleModel = "PotassiumChannel.mod";

  ModelFileCommands(Model& model, HostPort& host, const ModelEditGuard& guard);

  const std::string& ModelPath() const { return modelPath_; }
  // Receives the window title after every successful load or save: the path of the file.
  void SetTitleHandler(std::function<void(const std::string&)> handler) { titleChanged_ = std::move(handler); }
  // Runs after the model was replaced by a load.
  void SetModelChangedHandler(std::function<void()> handler) { modelChanged_ = std::move(handler); }

  bool LoadModel();
  bool SaveModel();
  // The model file named in the profile; when there is none or it does not load, the example model from the
  // first of exampleFolders that holds it, with a message line saying so (no folders: no example).
  bool LoadAtStartup(const std::vector<std::string>& exampleFolders);

 private:
  bool LoadExample(const std::vector<std::string>& exampleFolders, const std::string& reason);
  void Loaded(const std::string& title);
  void TakePath(const std::string& path);

  Model& model_;
  HostPort& host_;
  const ModelEditGuard& guard_;
  std::string modelPath_;
  std::function<void(const std::string&)> titleChanged_;
  std::function<void()> modelChanged_;
};
