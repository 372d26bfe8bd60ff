#pragma once

#include <array>

// States joined by active fast-equilibrium transitions, treated as one kinetic unit.
struct Cluster {
  static constexpr int kMaxMembers = 100;

  int memberCount = 0;
  std::array<int, kMaxMembers> members{};         // state indices in the order found, the seed first
  std::array<double, kMaxMembers> equilibrium{};  // within-cluster probability of each member
  double current = 0.0;
  double sigma = 0.0;
};
