#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "base/WindowMessages.h"

// The numbered messages the worker threads and timers send to the main window, and the table of what
// the user-interface thread does with each. A part registers its handler when it is built; a message
// without a handler is accepted and does nothing. The ids the acquisition threads send are theirs.
class WindowMessageTable {
 public:
  static constexpr int kAcquisitionFinished = kMsgAcquisitionFinished;
  static constexpr int kMessageLineWaiting = kMsgMessageLine;
  static constexpr int kSequenceRunning = kMsgSequenceRunning;
  static constexpr int kRepaintDataTree = kMsgRepaintTree;
  static constexpr int kDrawNewPoints = kMsgDrawNewPoints;
  static constexpr int kSealTestSweepReady = kMsgSealTestSweep;
  static constexpr int kSweepEnded = kMsgSweepEndedDimmed;
  static constexpr int kStartSequence = 1036;
  static constexpr int kOpenStimulationEditor = 1037;
  static constexpr int kStartGapFree = 1038;
  static constexpr int kShowNotStored = kMsgNotStored;
  static constexpr int kZapAgain = 1041;
  static constexpr int kSealTestAgain = 1042;
  static constexpr int kForgetScaling = kMsgForgetScaling;
  static constexpr int kDigitalInputChanged = 1044;
  static constexpr int kSaveAfterSeries = kMsgSaveDataFile;
  static constexpr int kButtonRightClick = 1047;
  static constexpr int kResumeAfterWait = 1048;
  static constexpr int kRefreshRunningFlag = 1049;
  static constexpr int kShowAverageProgress = kMsgAverageProgress;
  static constexpr int kNewReadings = kMsgNewReadings;
  static constexpr int kResumeAfterDoNothing = 1052;
  static constexpr int kFirst = kMsgAcquisitionFinished;
  static constexpr int kLast = 1052;

  using Handler = std::function<void(std::intptr_t argument)>;

  // Replaces the handler of id; an empty handler removes it.
  void Register(int id, Handler handler);
  bool HasHandler(int id) const;
  // Runs the handler of id. False for an id outside 1026..1052 or one without a handler.
  bool Dispatch(int id, std::intptr_t argument) const;

 private:
  std::map<int, Handler> handlers_;
};
