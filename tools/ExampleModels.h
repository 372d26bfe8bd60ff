#pragma once

#include <string>
#include <vector>

class HostPort;

// The example models shipped in resources/examples, as model text (".txt") and as model file (".mod").
struct ExampleModel {
  const char* name;  // file name without extension
  const char* text;  // the model text, lines ending in LF
};

const std::vector<ExampleModel>& ExampleModels();

// Writes name.txt and name.mod of every example model into folder (each replaced only when complete); false
// with the reason in error.
bool WriteExampleModels(const std::string& folder, HostPort& host, std::string& error);
