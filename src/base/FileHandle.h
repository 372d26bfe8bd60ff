#pragma once

#include <cstdio>
#include <memory>

// A C stream closed when it goes out of scope.
struct FileCloser {
  void operator()(std::FILE* stream) const {
    if (stream != nullptr) std::fclose(stream);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
