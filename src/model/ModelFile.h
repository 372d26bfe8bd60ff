#pragma once

#include <cstdio>
#include <string>

class Model;

// The binary model file (".mod"). The writer produces the newest layout, version 14; the reader takes every
// layout from version 1 on, recognised from the first int.
inline constexpr int kModelFileVersion = 14;
inline constexpr int kModelFileVersionOffset = 300;

// False when the stream reported a write error.
bool WriteModelFile(const Model& model, std::FILE* stream);
// Reads a whole file and only then replaces the model's content with it: a file that fails leaves the model
// as it was. The reader's messages are model messages (alerts unless a model text is being applied).
bool ReadModelFile(Model& model, std::FILE* stream);

// Writes the model to path through a temporary file that replaces path only when complete; false with the
// reason in error.
bool SaveModelFile(const Model& model, const std::string& path, std::string& error);
// Opens path and reads it; false when it cannot be opened (without a message) or read.
bool LoadModelFile(Model& model, const std::string& path);
