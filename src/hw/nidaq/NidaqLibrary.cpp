/*
 * Fills the table of driver functions from the loaded library in a single && chain, so the result
 * is true only when every lookup succeeded.
 */
#include "hw/nidaq/NidaqLibrary.h"

#include "acq/DynamicLibrary.h"

// The first failure ends the chain: lookups after it are not made, and their pointers keep what
// they held, nullptr in a fresh object, while the earlier ones may already be set. A false answer
// therefore leaves a partly filled table that must not be used for calls. A function added to the
// struct needs its own lookup here, or its pointer stays nullptr although Bind answers true. The
// text must be the driver's exported name and the member beside it the one with the matching
// signature.
bool NidaqLibrary::Bind(const DynamicLibrary& library, HostPort& host) {
  // In the order the driver's functions are looked up, each only after the one before was found.
  return library.Bind("DIG_Line_Config", DIG_Line_Config, host) && library.Bind("DIG_In_Line", DIG_In_Line, host) &&
         library.Bind("Init_DA_Brds", Init_DA_Brds, host) && library.Bind("SCAN_Setup", SCAN_Setup, host) &&
         library.Bind("AI_Read", AI_Read, host) && library.Bind("AI_VScale", AI_VScale, host) &&
         library.Bind("AO_Write", AO_Write, host) && library.Bind("AO_Update", AO_Update, host) &&
         library.Bind("AO_VScale", AO_VScale, host) && library.Bind("AO_VWrite", AO_VWrite, host) &&
         library.Bind("DIG_Block_Clear", DIG_Block_Clear, host) &&
         library.Bind("DIG_Block_Check", DIG_Block_Check, host) &&
         library.Bind("DIG_SCAN_Setup", DIG_SCAN_Setup, host) && library.Bind("DIG_Prt_Config", DIG_Prt_Config, host) &&
         library.Bind("DIG_Out_Port", DIG_Out_Port, host) && library.Bind("DIG_In_Port", DIG_In_Port, host) &&
         library.Bind("DAQ_Clear", DAQ_Clear, host) && library.Bind("DAQ_Config", DAQ_Config, host) &&
         library.Bind("DAQ_DB_Config", DAQ_DB_Config, host) && library.Bind("DAQ_Rate", DAQ_Rate, host) &&
         library.Bind("DAQ_Start", DAQ_Start, host) && library.Bind("Lab_ISCAN_Start", Lab_ISCAN_Start, host) &&
         library.Bind("SCAN_Start", SCAN_Start, host) && library.Bind("WFM_Rate", WFM_Rate, host) &&
         library.Bind("WFM_ClockRate", WFM_ClockRate, host) && library.Bind("WFM_Load", WFM_Load, host) &&
         library.Bind("WFM_Group_Control", WFM_Group_Control, host) && library.Bind("WFM_Check", WFM_Check, host) &&
         library.Bind("AO_Configure", AO_Configure, host) &&
         library.Bind("Set_DAQ_Device_Info", Set_DAQ_Device_Info, host) &&
         library.Bind("DIG_Out_Line", DIG_Out_Line, host) && library.Bind("Select_Signal", Select_Signal, host) &&
         library.Bind("DAQ_Check", DAQ_Check, host) && library.Bind("Align_DMA_Buffer", Align_DMA_Buffer, host) &&
         library.Bind("AI_Configure", AI_Configure, host) && library.Bind("DAQ_Monitor", DAQ_Monitor, host);
}
