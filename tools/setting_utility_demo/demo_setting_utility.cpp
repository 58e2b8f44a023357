// Demo step: the setting utility K731ZZZ started with "/P:" for a printer on a Standard TCP/IP
// port configured by host name. A scripted user looks at the main window on each of its three
// tabs, presses Escape and confirms the question; each view is drawn into build/<kind>/demo.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/spooler/printer_store.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "setting_utility/shell/utility_app.h"
#include "setting_utility/shell/utility_ids.h"

namespace {

// Stores a port and a printer in a temporary state directory, queues the actions of a scripted
// user, and runs UtilityMain against them in this same process. The script's pictures go to the
// directory worked out from the executable's path. Message boxes and script faults are collected
// during the run and printed afterwards, and the exit code comes from UtilityMain's result and the
// faults.
std::string demo_directory()
{
    char self[4096];
    // readlink writes no terminator, so the string is built from the returned count n.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "demo";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));           // build/<kind>/bin
    return path.substr(0, path.rfind('/')) + "/demo";  // build/<kind>/demo
}

}  // namespace

int main()
{
    const std::string out = demo_directory();
    win32::make_directories(out);
    const std::string state = win32::create_temporary_directory("demo_utility");
    win32::set_state_directory(state);
    spooler::PortRecord port;
    port.name = u"IP_localhost";
    port.monitor = u"TCPMON.DLL";
    port.host_name = u"localhost";
    spooler::store_put_port(port);
    spooler::PrinterRecord printer;
    printer.name = u"QX-M470 Colour Laser";
    printer.port = port.name;
    printer.driver = u"QUARN QX-M470";
    spooler::store_put_printer(printer);

    // Finds the module that contains UtilityMain from the function's address. UNCHANGED_REFCOUNT
    // takes no reference, so there is nothing to free later.
    HMODULE resources = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&UtilityMain), &resources);
    int code = 0;
    // Declared outside the block because the script object ends with it, while the faults are
    // printed further down.
    std::vector<std::string> faults;
    {
        ui::Script user;
        // The steps are queued before UtilityMain is called, since control returns here only when
        // it ends. Tabs count from 0, so the first picture needs no pick_tab.
        user.expect_dialog(utility::kTemplateMain)
            .png(out + "/75_utility_report_tab.png")
            .pick_tab(1)
            .png(out + "/75_utility_maintenance_tab.png")
            .pick_tab(2)
            .png(out + "/75_utility_diagnosis_tab.png")
            .cancel();
        user.expect_caption(u"Printer Setting Utility").png(out + "/75_utility_exit_question.png").ok();
        code = UtilityMain(resources, u"/P:QX-M470 Colour Laser");
        faults = user.faults();
    }
    for (const win32::MessageBoxRecord& box : win32::message_box_take())
        std::printf("message box \"%s\": %s\n", win32::wide_to_utf8(box.caption).c_str(),
                    win32::wide_to_utf8(box.text).c_str());
    for (const std::string& fault : faults)
        std::printf("fault: %s\n", fault.c_str());
    std::printf("K731ZZZ /P:\"QX-M470 Colour Laser\" ended with %d; pictures in %s/75_utility_*.png\n", code,
                out.c_str());
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    // Message boxes are printed but do not affect the exit code.
    return code == 0 && faults.empty() ? 0 : 1;
}
