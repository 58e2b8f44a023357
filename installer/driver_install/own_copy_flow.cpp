// The own-copying flows are not built yet: they fail as an AddPrinterDriverA that failed.
#include "installer/driver_install/own_copy_flow.h"

InstallResult inst_X86OwnCopyFlow(SetupModel&, DriverFlowState&, const DriverInstallRecord&, bool)
{
    return INSTALL_FAIL_ADD_DRIVER;
}

InstallResult inst_X64OwnCopyFlow(SetupModel&, DriverFlowState&, const DriverInstallRecord&)
{
    return INSTALL_FAIL_ADD_DRIVER;
}
