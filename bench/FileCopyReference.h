#pragma once

// The reference every file-writing benchmark is measured against: a plain sequential copy of a file of the
// same size, made in the same run under the same load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Wall-clock seconds of one piece of work.
template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every timed write starts from the same state: no target file, no dirty pages of earlier iterations.
inline void PrepareTarget(const std::string& path) {
  std::filesystem::remove(path);
  ::sync();
}

// Read and write with 1 MiB buffers; durable: then flushed to disk as a save is.
enum class Durability { kPlain, kSynced };
inline bool PlainCopy(const std::string& from, const std::string& to, Durability durability) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = in != nullptr && out != nullptr;
  std::vector<char> buffer(1 << 20);
  while (ok) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    if (got == 0) break;
    ok = std::fwrite(buffer.data(), 1, got, out) == got;
  }
  if (out != nullptr) ok = std::fflush(out) == 0 && ok;
  if (out != nullptr && durability == Durability::kSynced) ok = ::fsync(::fileno(out)) == 0 && ok;
  if (in != nullptr) std::fclose(in);
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  return ok;
}

// The reference copy, timed.
inline double TimedCopy(benchmark::State& state, const std::string& from, const std::string& to,
                        Durability durability) {
  PrepareTarget(to);
  return Seconds([&] {
    if (!PlainCopy(from, to, durability)) state.SkipWithError("copy failed");
  });
}
