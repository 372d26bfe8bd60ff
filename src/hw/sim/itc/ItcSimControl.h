#pragma once

// The control side of the simulated ITC libraries, which no device library has: tests, benchmarks and a
// machine without hardware use it to set up the simulated device. Each library exports these names next to the
// device functions; look them up through the same handle as the device functions.
//
// The device: one instruction per tick on its own thread (real-time clock) or as the controller advances it
// (manual clock); input and output FIFOs. Every instruction takes one sample of the output FIFO (while the run
// drives the outputs) and converts one input. A pipeline delivers a frame's conversions (one pass through the
// list) five frames after it was made and last instruction first, so that a list filled in reverse yields the
// inputs in the caller's order; the first five frames of a run carry no conversion (0). The loopback cell: DAC
// 0 through a resistor charging a capacitor (10 MOhm, 100 pF) to ADC 0, DAC 0 itself to ADC 1, the digital
// output word to ADC 2, the number of the frame in the run (from 1, modulo 32768) to ADC 3; the other inputs read 0.
// An ITC-16 list of one instruction without a DAC loads the digital port (its words cannot tell a digital
// output from a reading without a DAC).
extern "C" {

// Power-on state: real-time clock at speed 1, default FIFO depths and cell, no faults, not occupied.
using QuarbelItcSimReset = void();
// Manual clock: time moves only by Advance and by stepUs at every query of the samples waiting in the input
// FIFO (0: only by Advance).
using QuarbelItcSimUseManualClock = void(double stepUs);
// Real-time clock running speed times faster than the wall clock.
using QuarbelItcSimUseRealTimeClock = void(double speed);
using QuarbelItcSimAdvance = void(double microseconds);
// Another program holds the device: reserve reports it in use.
using QuarbelItcSimSetOccupied = void(int occupied);
// The next call of the named device function (its name without the ITC16_/ITC18_ prefix) fails with status.
using QuarbelItcSimFailNext = void(const char* function, int status);
// FIFO depths in samples, taken at the next initialisation of an acquisition.
using QuarbelItcSimSetFifoDepths = void(int inputSamples, int outputSamples);
// Samples that stay occupied in the output FIFO after every initialisation (places the device keeps back).
using QuarbelItcSimSetOutputFifoHeld = void(int samples);
using QuarbelItcSimSetCell = void(double resistanceOhm, double capacitanceF);
using QuarbelItcSimDacOutput = int(int dac);
using QuarbelItcSimDigitalOutput = int();
// Output instructions that found the output FIFO empty since the run began.
using QuarbelItcSimUnderruns = long long();
// Instructions executed since the run began.
using QuarbelItcSimExecuted = long long();
using QuarbelItcSimRunning = int();
}
