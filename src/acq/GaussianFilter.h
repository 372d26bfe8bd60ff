#pragma once

#include <cstdint>

// The digital Gaussian filter of Colquhoun and Sigworth, used on recorded samples by the acquisition
// threads and the trace display. fc is the cut-off (-3 dB) frequency as a fraction of the sample rate.

// Half-width m of the kernel for fc: 1 for the three-term kernel, else the integer part of 4 sigma,
// at most 999; 0 when fc is not positive (no filtering).
int GaussianHalfWidth(double fc);

// Filters n samples; samples outside 0 .. n-1 count as 0. input and output may be the same buffer.
// Returns the half-width m.
int GaussianFilter(double fc, const std::int16_t* input, std::int16_t* output, int n);

// Filters n samples in place around their mean (truncated toward zero), so that the edges are padded with
// the mean instead of 0. A filter whose kernel (4 sigma on either side) is at least as long as the samples
// leaves the mean everywhere.
void FilterAroundMean(double fc, std::int16_t* samples, int n);
