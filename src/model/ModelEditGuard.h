#pragma once

#include <functional>

class HostPort;

// The check before every change of the model from a window: while a recording runs, the simulated cell's
// worker reads the model, so edits, loads and saves wait until it has ended.
class ModelEditGuard {
 public:
  static constexpr const char* kRefusal = "The model cannot be changed while a recording runs";

  explicit ModelEditGuard(HostPort& host) : host_(host) {}

  void SetModelInUseQuery(std::function<bool()> inUse) { inUse_ = std::move(inUse); }
  // True when the model may be changed; otherwise the "Sorry" box says why.
  bool Allows() const;
  // The same without a message, for controls that only refresh.
  bool ModelInUse() const { return inUse_ && inUse_(); }

 private:
  HostPort& host_;
  std::function<bool()> inUse_;
};
