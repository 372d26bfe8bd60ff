#pragma once

#include <functional>

// The orderly stop when the main window closes. Each step is supplied by its owner; a missing step is
// skipped, so the order stays the same as parts are added.
class ShutdownSequence {
 public:
  static constexpr int kFirstWaitMs = 100;
  static constexpr int kSecondWaitMs = 200;

  struct Steps {
    std::function<void()> breakAcquisition;
    // Lets the worker threads finish; the user-interface thread keeps handling their messages meanwhile.
    std::function<void(int milliseconds)> wait;
    std::function<void()> forgetWorkerThreads;
    // Asks whether a modified data file is to be saved; false when the user cancels the closing.
    std::function<bool()> closeDocument;
    std::function<void()> releaseInterface;
    std::function<void()> releaseExportBuffers;
    // Writes the window placement and frees what the frame owns.
    std::function<void()> destroyFrame;
  };

  // Break, wait, forget the workers, wait, ask about the document, then release the interface and the
  // export buffers and destroy the frame. False, with the interface still in place, when the document
  // question was cancelled.
  static bool Run(const Steps& steps);
};
