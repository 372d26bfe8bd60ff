#pragma once

#include <string>
#include <vector>

class HostPort;
class Model;
class SettingsRecord;

// The files the headless commands read, with the reason in error when one cannot be used.

// A settings file into settings, its descriptors prepared as the application prepares them.
bool ReadSettingsFile(const std::string& path, SettingsRecord& settings, HostPort& host, std::string& error);
// A model file (".mod") or a model text, whose model must be ready to simulate.
bool ReadModelFromPath(const std::string& path, Model& model, std::string& error);

// The reason an output path may not be used: it names one of the inputs (directly or by another path to the
// same file), which writing the output would replace. Empty when it names none of them.
std::string OutputReplacesInput(const std::string& output, const std::vector<std::string>& inputs);
