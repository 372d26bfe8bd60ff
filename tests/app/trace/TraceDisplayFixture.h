/*
 * Builds a complete trace display without a real window, drawing on canvases that record what they
 * are given. Tests change the settings, add series of predictable samples, show them and then
 * inspect the canvases, the host's lines or the buffers.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "FakeHost.h"
#include "RecordingCanvas.h"
#include "acq/AcquisitionState.h"
#include "app/trace/TraceDisplay.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

// A trace display on recording canvases, 900 x 700 pixels, with a data file to show series from.
class TraceDisplayTest : public ::testing::Test {
 protected:
  TraceDisplayTest() {
    buffers.Ensure(100000);
    for (int c = 0; c < 4; ++c) display.SetCanvas(c, &canvases[c]);
    display.SetClientSize(900, 700);
  }

  // A series of sweeps with ramps on every channel; leaks of constant 100 when leakPulses.
  QrSeries* AddSeries(int channels, int sweeps, int points, bool leakPulses) {
    auto series = std::make_unique<QrSeries>();
    series->NumberOfChannels = channels;
    series->RecordingMode = kWholeCell;
    series->stimulation = QrStimulation::MakeDefault();
    series->stimulation->numberOfLeaks = leakPulses ? 4 : 0;
    series->comment = "first try";
    for (int s = 0; s < sweeps; ++s) {
      auto sweep = std::make_unique<Sweep>();
      sweep->numberOfChannels = channels;
      sweep->numberOfPoints = points;
      sweep->leakFlag = leakPulses ? 1 : 0;
      sweep->sweepNumber = s + 1;
      sweep->AllocateBuffers();
      for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < points; ++i) {
          // Channel, point and sweep all show in the value, so a mix-up is noticed: channel 1,
          // point 3 of sweep index 2 is 3 * 2 + 2 = 8.
          sweep->data[c][i] = static_cast<std::int16_t>(i * (c + 1) + s);
          if (leakPulses) sweep->leakData[c][i] = 100;
        }
      }
      series->AddSweep(std::move(sweep));
    }
    // The file takes ownership; the returned pointer is for changing the series afterwards.
    return file.AddSeries(std::move(series));
  }

  // Keep this order: members are built as declared, the settings from the host and the display
  // from the four members above it.
  FakeHost host;
  SettingsSets settings{host};
  AcquisitionState acquisition;
  WorkingBuffers buffers;
  TraceDisplay display{host, settings, acquisition, buffers};
  RecordingCanvas canvases[4];
  DataFile file;
};
