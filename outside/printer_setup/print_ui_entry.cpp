// The printer user interface's entry: its options read into a driver request, the request
// checked and carried out, and each run logged.
#include "outside/printer_setup/print_ui_entry.h"

#include <strings.h>

#include <fstream>

#include "outside/printer_setup/driver_install.h"
#include "platform/win32/file_io.h"
#include "platform/win32/state_dir.h"

namespace printer_setup {
namespace {

// Turns the arguments of one rundll32 line into a driver install, an exit code and a log line.
// run_print_ui_entry drives it: parse_entry_arguments fills a DriverRequest, with two tables
// turning the names given to "/h" and "/v" into canonical values, then the INF is looked up on
// disk and install_driver_from_inf does the install. The first step that fails sets both the code
// and the reason, and the later steps are skipped. Success and failure meet again at the log call,
// so the code returned is the code logged.
const char kEntryName[] = "printui.dll,PrintUIEntry";
const char kLogFile[] = "/printer_setup.log";

// Names "/h" takes, in the form "/K" asks for or in the older one, and the environment each
// stands for.
struct EnvironmentName {
    // Must equal the request's "/K" flag for the row to match, so "intel" is found only without
    // "/K" and "Windows NT x86" only with it.
    bool keep_form;
    const char* name;
    const char* environment;
};
const EnvironmentName kEnvironments[] = {
    {true,  "Windows NT x86", "Windows NT x86"},
    {true,  "Windows x64",    "Windows x64"},
    {true,  "Windows 4.0",    "Windows 4.0"},
    {false, "intel",          "Windows NT x86"},
    {false, "x64",            "Windows x64"},
};

// Names "/v" takes in either form, and the driver version each stands for.
struct VersionName {
    // Works as in EnvironmentName: "3" matches only with "/K", "windows xp" only without it.
    bool keep_form;
    const char* name;
    unsigned version;
};
const VersionName kVersions[] = {
    {true,  "0",              0},
    {true,  "2",              2},
    {true,  "3",              3},
    {false, "windows nt 4.0", 2},
    {false, "windows 2000",   3},
    {false, "windows xp",     3},
};

// Compares whole strings without regard to case, so "PRINTUI.DLL,printuientry" passes as the
// entry's name.
bool same_text(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The line as the caller wrote it, near enough: arguments with blanks quoted.
std::string line_of(const std::vector<std::string>& arguments)
{
    // The caller has already dropped the program's name from the arguments, so it is put back as
    // fixed text.
    std::string line = "rundll32.exe";
    for (const std::string& argument : arguments)
        line += argument.find(' ') == std::string::npos && !argument.empty() ? " " + argument
                                                                             : " \"" + argument + "\"";
    return line;
}

// Writes line, code and reason parted by tabs. An empty reason is logged as "done", so each
// failing path has to set one.
void log_run(const std::vector<std::string>& arguments, int code, const std::string& reason)
{
    std::ofstream log(win32::state_directory() + kLogFile, std::ios::app);
    log << line_of(arguments) << '\t' << code << '\t' << (reason.empty() ? "done" : reason) << '\n';
}

}  // namespace

// Leaves the output untouched when no row matches. Without "/K", "x64" gives "Windows x64"; with
// it, the same name is refused.
bool canonical_environment(bool keep_form, const std::string& name, std::string& environment)
{
    for (const EnvironmentName& entry : kEnvironments)
        if (entry.keep_form == keep_form && same_text(name, entry.name)) {
            environment = entry.environment;
            return true;
        }
    return false;
}

bool canonical_version(bool keep_form, const std::string& name, unsigned& version)
{
    for (const VersionName& entry : kVersions)
        if (entry.keep_form == keep_form && same_text(name, entry.name)) {
            version = entry.version;
            return true;
        }
    return false;
}

// Takes the options in any order; a repeated one overwrites the earlier value. On false the
// request may be partly filled and must not be used.
bool parse_entry_arguments(const std::vector<std::string>& arguments, DriverRequest& request, std::string& reason)
{
    if (arguments.empty() || !same_text(arguments[0], kEntryName)) {
        reason = "not the printer user interface's entry";
        return false;
    }
    bool install = false, have_environment = false, have_version = false;
    std::string environment_name, version_name;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Options are told apart by case: "/K" is not "/k".
        std::string* value = nullptr;
        if (option == "/ia") {
            install = true;
            continue;
        }
        if (option == "/K") {
            request.keep_existing = true;
            continue;
        }
        if (option == "/f")
            value = &request.inf_path;
        else if (option == "/h")
            value = &environment_name, have_environment = true;
        else if (option == "/v")
            value = &version_name, have_version = true;
        else if (option == "/m")
            value = &request.model;
        if (value == nullptr) {
            reason = "unknown option " + option;
            return false;
        }
        // An empty value counts as missing, which lets the check after the loop read an empty path
        // or model as "not given".
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            reason = "no value for " + option;
            return false;
        }
        *value = arguments[++i];
    }
    if (!install) {
        reason = "no action";
        return false;
    }
    if (request.inf_path.empty() || request.model.empty() || !have_environment || !have_version) {
        reason = "/ia needs /f, /h, /v and /m";
        return false;
    }
    // Names are resolved only after the loop because "/K" may stand behind "/h" or "/v" and still
    // decides which names are valid.
    if (!canonical_environment(request.keep_existing, environment_name, request.environment)) {
        reason = "unknown environment " + environment_name + (request.keep_existing ? " with /K" : " without /K");
        return false;
    }
    if (!canonical_version(request.keep_existing, version_name, request.version)) {
        reason = "unknown version " + version_name + (request.keep_existing ? " with /K" : " without /K");
        return false;
    }
    return true;
}

int run_print_ui_entry(const std::vector<std::string>& arguments)
{
    DriverRequest request;
    std::string reason;
    int code = kExitDone;
    if (!parse_entry_arguments(arguments, request, reason)) {
        code = kExitUsage;
    } else {
        // A directory of that name is refused as well as a missing file, before the spooler is
        // asked.
        DWORD attributes = GetFileAttributesA(request.inf_path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            reason = "no INF " + request.inf_path;
            code = kExitNoInf;
        } else if (!install_driver_from_inf(request, reason)) {
            code = kExitInstallFailed;
        }
    }
    log_run(arguments, code, reason);
    return code;
}

}  // namespace printer_setup
