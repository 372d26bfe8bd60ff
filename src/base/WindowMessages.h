#pragma once

// Numbered messages the acquisition threads send (blocking, through HostPort::Send) to the main window.
enum WindowMessage : int {
  kMsgAcquisitionFinished = 1026,  // restore the idle user interface
  kMsgMessageLine = 1027,          // a message line waits in the hand-over slot (message window)
  kMsgSequenceRunning = 1031,      // select the sequence now running in the sequence buttons
  kMsgRepaintTree = 1032,          // a series was added, or the series ended
  kMsgDrawNewPoints = 1033,        // draw the new points of all trace windows
  kMsgSealTestSweep = 1034,        // a seal-test sweep is ready for the front panel
  kMsgSweepEndedDimmed = 1035,     // a sweep ended while dimmed overlay is on
  kMsgNotStored = 1039,            // show "NOT STORED ON FILE"
  kMsgForgetScaling = 1043,        // the protocol changed
  kMsgSaveDataFile = 1046,         // save the data file after the series
  kMsgAverageProgress = 1050,      // averaging progress changed
  kMsgNewReadings = 1051,          // a sweep is complete: the front panel takes new readings
};

// The wait between the sweeps of a pulsed series.
inline constexpr int kPulsedWaitTimerId = 500;
