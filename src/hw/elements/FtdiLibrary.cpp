/*
 * Fills a table of D2XX function pointers by name, which has to succeed before one of them is
 * called.
 */
#include "hw/elements/FtdiLibrary.h"

#include "acq/DynamicLibrary.h"

// The chain stops at the first name that fails and leaves the later pointers as they were, so only
// true means a complete table.
bool FtdiLibrary::Bind(const DynamicLibrary& library, HostPort& host) {
  return library.Bind("FT_OpenEx", FT_OpenEx, host) && library.Bind("FT_SetLatencyTimer", FT_SetLatencyTimer, host) &&
         library.Bind("FT_Close", FT_Close, host) && library.Bind("FT_SetBitMode", FT_SetBitMode, host) &&
         library.Bind("FT_ReadEE", FT_ReadEE, host) && library.Bind("FT_GetQueueStatus", FT_GetQueueStatus, host) &&
         library.Bind("FT_Read", FT_Read, host) && library.Bind("FT_Write", FT_Write, host) &&
         library.Bind("FT_Purge", FT_Purge, host) &&
         library.Bind("FT_CreateDeviceInfoList", FT_CreateDeviceInfoList, host) &&
         library.Bind("FT_GetDeviceInfoList", FT_GetDeviceInfoList, host);
}
