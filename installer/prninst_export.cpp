// The exports of prninst, each forwarding to the method of its name of the one installer
// object, which lives from the library's load to its unload.
#include "installer/target_printer.h"

namespace {

CTargetPrinter theTargetPrinter;

}  // namespace

extern "C" {

// Called first (after CopyDriverFile_PnP, when that runs): takes the setup program's records.
int InitializePrinterInfo(RecordSequence** devices, RecordSequence** printers, const char* setup_ini, int postscript)
{
    return theTargetPrinter.InitializePrinterInfo(devices, printers, setup_ini, postscript);
}

// Called before GetInstallNumber when shared queues are to get additional drivers.
int SetSetupMode(int mode)
{
    return theTargetPrinter.SetSetupMode(mode);
}

// Called once the records are in: the accepted queues and the drivers to install.
int GetInstallNumber(void)
{
    return theTargetPrinter.GetInstallNumber();
}

// Called for each accepted index before that queue is created.
int GetCreatePrinterName(int index, char* name)
{
    return theTargetPrinter.GetCreatePrinterName(index, name);
}

// May be called at any time.
int GetPrinterNumber(const char* setup_ini, const char* pdl_key)
{
    return theTargetPrinter.GetPrinterNumber(setup_ini, pdl_key);
}

// May be called at any time: whether the medium's drivers are newer than the installed ones.
int GetExistPrinterNumber(const char* setup_ini, char* pdl_key)
{
    return theTargetPrinter.GetExistPrinterNumber(setup_ini, pdl_key);
}

// Called once the queues to create are known: their drivers go into the spooler.
LONG InstallPrinterDriver(void)
{
    return theTargetPrinter.InstallPrinterDriver();
}

// Called last: the INF files held since CopyDriverFile_PnP are closed.
int FreeINFFile(void)
{
    return theTargetPrinter.FreeINFFile();
}

}  // extern "C"
