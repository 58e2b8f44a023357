// The printer user interface's entry as the set-up lines call it: "/ia" installs a driver from
// an INF ("/f") for an environment ("/h") and a version ("/v") by its model name ("/m"); "/K"
// makes "/h" and "/v" take the names of the spooler ("Windows NT x86", "3") in place of the
// older ones ("intel", "windows 2000").
#pragma once

#include <string>
#include <vector>

namespace printer_setup {

// Exit codes of the program.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;          // no entry, an unknown option or a missing value
constexpr int kExitNoInf = 2;          // the INF named by "/f" is not there
constexpr int kExitInstallFailed = 3;  // the driver was not installed

// What "/ia" asks for, with the environment and version in their canonical names.
struct DriverRequest {
    std::string inf_path;
    std::string environment;  // "Windows NT x86", "Windows x64" or "Windows 4.0"
    unsigned version = 0;     // 0, 2 or 3
    std::string model;
    bool keep_existing = false;  // "/K"
};

// The arguments after the program's name ("printui.dll,PrintUIEntry" first) read into a
// request; false with the reason and kExitUsage for a line this entry does not take.
bool parse_entry_arguments(const std::vector<std::string>& arguments, DriverRequest& request, std::string& reason);

// The environment and version names "/h" and "/v" take (case-blind) in the form "/K" asks for
// or in the older one, or false.
bool canonical_environment(bool keep_form, const std::string& name, std::string& environment);
bool canonical_version(bool keep_form, const std::string& name, unsigned& version);

// Runs the entry: parses, checks the INF and installs; one line of the state directory's
// "printer_setup.log" tells the line, the exit code and why. The exit code.
int run_print_ui_entry(const std::vector<std::string>& arguments);

}  // namespace printer_setup
