#pragma once

// What interpreting one command asks of the processing of its string.
struct CommandOutcome {
  enum class Result { kStop, kContinue, kJump };

  Result result = Result::kContinue;
  int jumpTo = 0;      // kJump: the command string number as written (1..10 are slots 0..9)
  bool wait = false;   // "WAIT": resume once no acquisition exists any more
  bool delay = false;  // "DONOTHING": resume after the argument's milliseconds

  static CommandOutcome Continue() { return {}; }
  static CommandOutcome Stop() { return {Result::kStop, 0, false, false}; }
  static CommandOutcome Jump(int number) { return {Result::kJump, number, false, false}; }
  static CommandOutcome Wait() { return {Result::kContinue, 0, true, false}; }
  static CommandOutcome Delay() { return {Result::kContinue, 0, false, true}; }
};
