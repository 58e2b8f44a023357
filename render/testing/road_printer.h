// Our printer as the installer leaves it for the road document's programs (the demo and the
// benchmark): its driver the build's rendering and user-interface modules with the model data,
// its model listed by the status monitor; and the spooler host, a process of its own, sending
// one spool job of a queue through the queue's port.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/wide_string.h"

namespace render_testing {

// The driver from the build's `bin` folder; false when it cannot be added.
inline bool road_install_driver(const std::string& bin)
{
    std::u16string name = u"QUARN QX-M470", env = u"Windows x64", driver = win32::windows_path(bin + "/dorvkzim.so"),
                   data = win32::windows_path(bin + "/DVC5200.DDD"), config = win32::windows_path(bin + "/dorvkziu.so");
    DRIVER_INFO_2W info{3, name.data(), env.data(), driver.data(), data.data(), config.data()};
    return AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) && printer_sim::list_model_in_status_monitor();
}

// `spooler_host --job` of `bin` for the job on the state directory `state`; its exit status,
// its output in `state`/host.out.
inline int road_spooler_host(const std::string& bin, const std::string& state, const std::u16string& queue,
                             unsigned long job)
{
    const std::string command = "PACKAGE_STATE_DIR=" + state + " " + bin + "/spooler_host --job '" +
                                win32::wide_to_utf8(queue) + "' " + std::to_string(job) + " > " + state +
                                "/host.out 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace render_testing
