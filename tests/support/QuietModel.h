#pragma once

#include <string>
#include <vector>

// A model text of two states that carry no current: a simulated cell of Rs, Cm and its leak only.
inline const std::vector<std::string>& QuietModelLines() {
  static const std::vector<std::string> lines = {"STATES:",
                                                 "#0;A; i=0; sigma =0; initprob =1; x = 0.2; y = 0.5",
                                                 "#1;B; i=0; sigma =0; initprob =0; x = 0.8; y = 0.5",
                                                 "RATES:",
                                                 "FROM 0 TO 1:100",
                                                 "FROM 1 TO 0:100"};
  return lines;
}
