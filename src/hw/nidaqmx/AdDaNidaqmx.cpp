/*
 * Reports a missing driver library with a fixed alert, ignoring the reason.
 */
#include "hw/nidaqmx/AdDaNidaqmx.h"

#include "base/HostPort.h"

void AdDaNidaqmx::ReportMissingLibrary(const std::string& /*reason*/) {
  Host().Alert("ERROR: could not find nicaiu.dll");
}
