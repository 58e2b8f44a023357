// Puts the installation medium in drive d: of a fresh machine, lists it and starts its setup
// program as the launcher does ("d:\setup.exe /l1033"): the setup program loads prninst.dll
// from the medium, hands it its records, shows the queue the installer accepts with the INF
// its driver comes from and installs that driver; then the driver's files and the language
// monitor the spooler has are listed.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/monitors.h"
#include "platform/win32/process.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/sync.h"
#include "platform/win32/wide_string.h"

namespace {

// The medium the build wrote beside this program's folder.
std::string built_medium()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    const std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.find_last_of('/')) + "/../medium";
}

// What the spooler has of our driver after the setup program ended.
void list_installed_driver()
{
    const std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(u"QUARN QX-M470");
    if (!driver) {
        std::printf("  the spooler has no driver \"QUARN QX-M470\"\n");
        return;
    }
    std::printf("  driver \"QUARN QX-M470\" for %s, version %u:\n", win32::wide_to_utf8(driver->environment).c_str(),
                driver->version);
    std::vector<std::u16string> files = {driver->driver_path, driver->data_file, driver->config_file};
    files.insert(files.end(), driver->dependent_files.begin(), driver->dependent_files.end());
    for (const std::u16string& file : files)
        std::printf("    %s\n", win32::wide_to_utf8(file).c_str());
    for (const spooler::MonitorRegistration& monitor : spooler::registered_monitors())
        if (monitor.name == driver->monitor_name)
            std::printf("  language monitor \"%s\" (c:\\Windows\\System32\\%s)\n",
                        win32::wide_to_utf8(monitor.name).c_str(), win32::wide_to_utf8(monitor.driver).c_str());
}

}  // namespace

int main()
{
    const std::string medium = built_medium();
    const std::string state = win32::create_temporary_directory("demo_install");
    if (medium.empty() || state.empty() || !std::filesystem::exists(medium)) {
        std::fprintf(stderr, "demo_80_install: no medium built\n");
        return 1;
    }
    win32::set_state_directory(state);
    win32::make_directories(state + "/drives");
    std::filesystem::copy(medium, state + "/drives/d", std::filesystem::copy_options::recursive);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(state + "/drives/d"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::printf("  the medium in drive d:\n");
    for (const std::string& name : names)
        std::printf("    d:\\%s\n", name.c_str());
    std::fflush(stdout);

    std::u16string command = u"d:\\setup.exe /l1033";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::printf("  d:\\setup.exe /l1033\n");
    std::fflush(stdout);
    DWORD exit_code = 1;
    if (CreateProcessW(u"d:\\setup.exe", command.data(), nullptr, nullptr, FALSE, 0, nullptr, u"d:\\", &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    std::printf("  setup ended with %u\n", exit_code);
    win32::set_state_directory(state);  // what the setup program stored, read afresh
    list_installed_driver();
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return exit_code == 0 ? 0 : 1;
}
