// The outside setup program, "setup.exe" of the installation medium: a 32-bit program that
// loads the installer library "prninst.dll" from its own folder, hands it the records of its
// answers and calls the exports those answers name, in the installer's calling order. It
// prints each call and its result and ends with 1 when one failed (2 for unusable answers, 3
// when the library cannot be loaded).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outside/setup_program/setup_answers.h"
#include "platform/win32/module.h"
#include "platform/win32/profile.h"
#include "platform/win32/system_info.h"
#include "platform/win32/token.h"
#include "platform/win32/wide_string.h"

namespace {

using InitializePrinterInfoFunction = int (*)(SetupSequence**, SetupSequence**, const char*, int);
using SetSetupModeFunction = int (*)(int);
using GetInstallNumberFunction = int (*)();
using GetCreatePrinterNameFunction = int (*)(int, char*);
using GetPrinterNumberFunction = int (*)(const char*, const char*);
using GetExistPrinterNumberFunction = int (*)(const char*, char*);
using FreeINFFileFunction = int (*)();
using InstallPrinterDriverFunction = LONG (*)();

// The exports this program knows, in the order the installer wants them called.
static const char* const kCallOrder[] = {
    "InitializePrinterInfo", "SetSetupMode", "GetInstallNumber", "GetCreatePrinterName", "InstallPrinterDriver",
    "GetPrinterNumber", "GetExistPrinterNumber", "FreeINFFile",
};

// The setup-ini key suffix of the drivers this program installs on the system it runs on.
const char* driver_key_suffix()
{
    // WOW64 is tested first because the version numbers below do not tell a 64-bit system from a
    // 32-bit one.
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64)
        return "x643";
    OSVERSIONINFOA info{};
    // GetVersionExA requires the structure's size to be filled in beforehand and fails without it.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return "";
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return "x860";
    // Among NT systems, major version 4 gets its own suffix and the others share "x863".
    return info.dwMajorVersion == 4 ? "x862" : "x863";
}

const char* pdl_name(int pdl_type)
{
    static const char* const kNames[] = {"", "PCL", "PS_COLOR", "PS_MONO", "FAX", "HB", "XPS"};
    // Entry 0 is a placeholder that lets the type index the table directly. Types outside 1 to 6
    // give an empty name, so the caller's key is then the bare suffix.
    return pdl_type >= 1 && pdl_type <= 6 ? kNames[pdl_type] : "";
}

// Where the driver of a queue comes from, as this program's own setup ini says.
std::string inf_path_of(const SetupAnswers& answers, const std::string& queue)
{
    for (std::size_t i = 0; i < answers.printers.size() / kPrinterRecordSize; ++i) {
        // The match is on the requested name, exactly and with case. A queue the library reports
        // under another name finds no record and gives an empty path; with duplicate names the
        // first record decides.
        if (setup_printer_name(answers, i) != queue)
            continue;
        const int device = setup_printer_long(answers, i, "Device");
        // The Device number comes straight from the answers file, so it is checked before it
        // indexes device_models. The sign is tested first because the cast would turn a negative
        // number into a huge one.
        if (device < 0 || static_cast<std::size_t>(device) >= answers.device_models.size())
            return {};
        // Type 1 on a WOW64 system gives "PCLx643". That key holds the driver's folder, and
        // "PCLx643INF" holds the INF entry, both in the model's section of the setup ini.
        const std::string key = std::string(pdl_name(setup_printer_long(answers, i, "PdlType"))) + driver_key_suffix();
        char folder[260], inf[260];
        const std::string& model = answers.device_models[static_cast<std::size_t>(device)];
        GetPrivateProfileStringA(model.c_str(), key.c_str(), "", folder, sizeof folder, answers.setup_ini.c_str());
        GetPrivateProfileStringA(model.c_str(), (key + "INF").c_str(), "", inf, sizeof inf, answers.setup_ini.c_str());
        // The INF value must have a comma, and the text before it is the file name. With setup
        // folder "C:\media", folder "drv" and value "a.inf,b" the result is "C:\media\drv\a.inf".
        // A missing folder or comma gives an empty path.
        char* comma = std::strchr(inf, ',');
        if (folder[0] == 0 || comma == nullptr)
            return {};
        *comma = 0;
        return answers.setup_folder + "\\" + folder + "\\" + inf;
    }
    return {};
}

// Drives the library through one run. It keeps a reference to the answers and a handle it does not
// own, so both must outlive it. A failed call does not stop later ones; it only turns the final
// result to false.
class SetupRun {
public:
    SetupRun(HMODULE library, const SetupAnswers& answers) : library_(library), answers_(answers) {}

    // Runs the asked calls; true when every one succeeded.
    bool run()
    {
        // Unknown names are reported before the first export is called. They make the run fail,
        // yet the known calls still go ahead.
        for (const std::string& call : answers_.calls) {
            bool known = false;
            for (const char* name : kCallOrder)
                known = known || call == name;
            if (!known) {
                std::printf("%s: not a call this setup program knows\n", call.c_str());
                ok_ = false;
            }
        }
        // Walking the fixed table instead of the answers' list imposes the order and runs each
        // export at most once, however often or in whatever order Calls names it.
        for (const char* name : kCallOrder)
            if (asked(name))
                call(name);
        return ok_;
    }

private:
    bool asked(const char* name) const
    {
        for (const std::string& call : answers_.calls)
            if (call == name)
                return true;
        return false;
    }

    // Returns null when the export is missing, after marking the run as failed. Callers test the
    // result in their if condition, so the call is then skipped. Function must match the export's
    // real signature, because nothing checks the cast.
    template <typename Function>
    Function bind(const char* name)
    {
        auto function = win32::proc_as<Function>(GetProcAddress(library_, name));
        if (function == nullptr) {
            std::printf("%s: not exported by prninst.dll\n", name);
            ok_ = false;
        }
        return function;
    }

    // Failure sticks: once ok_ is false, no later success sets it back.
    void report(const std::string& line, bool succeeded)
    {
        std::printf("%s%s\n", line.c_str(), succeeded ? "" : "  (failed)");
        ok_ = ok_ && succeeded;
    }

    void call(const std::string& name)
    {
        if (name == "InitializePrinterInfo") {
            if (auto f = bind<InitializePrinterInfoFunction>("InitializePrinterInfo")) {
                // Each sequence is a half-open range of bytes, with last just past the final
                // record, so an empty list has first equal to last. The sequences are locals that
                // live only for this call, though the record bytes belong to the answers.
                SetupSequence devices{0, records(answers_.devices, 0), records(answers_.devices, answers_.devices.size()), 0};
                SetupSequence printers{0, records(answers_.printers, 0), records(answers_.printers, answers_.printers.size()), 0};
                // The export takes the address of a pointer to each sequence, hence these extra
                // variables.
                SetupSequence *device_list = &devices, *printer_list = &printers;
                const int result = f(&device_list, &printer_list, answers_.setup_ini.c_str(), answers_.postscript);
                report("InitializePrinterInfo(" + answers_.setup_ini + ") = " + std::to_string(result), result == 1);
            }
        } else if (name == "SetSetupMode") {
            // The result is printed but not judged, so this call fails the run only when the
            // export is missing.
            if (auto f = bind<SetSetupModeFunction>("SetSetupMode"))
                report("SetSetupMode(" + std::to_string(answers_.setup_mode) + ") = " + std::to_string(f(answers_.setup_mode)), true);
        } else if (name == "GetInstallNumber") {
            if (auto f = bind<GetInstallNumberFunction>("GetInstallNumber")) {
                // This count bounds the GetCreatePrinterName loop. If Calls leaves
                // GetInstallNumber out, it stays 0 and GetCreatePrinterName is bound but never
                // called.
                accepted_ = f();
                report("GetInstallNumber = " + std::to_string(accepted_), accepted_ > 0);
            }
        } else if (name == "GetCreatePrinterName") {
            if (auto f = bind<GetCreatePrinterNameFunction>("GetCreatePrinterName"))
                for (int i = 0; i < accepted_; ++i) {
                    // Zero-filled so that the lines below print an empty name if the export writes
                    // nothing.
                    char queue[kNameBufferSize] = {};
                    const int result = f(i, queue);
                    report("GetCreatePrinterName(" + std::to_string(i) + ") = " + std::to_string(result) + " \"" + queue + "\"",
                           result == 1);
                    const std::string inf = inf_path_of(answers_, queue);
                    std::printf("  queue \"%s\" from %s\n", queue, inf.empty() ? "(no INF named)" : inf.c_str());
                }
        } else if (name == "InstallPrinterDriver") {
            if (auto f = bind<InstallPrinterDriverFunction>("InstallPrinterDriver")) {
                // Warning bits (a restart needed, an additional driver missing) are no failure.
                const LONG result = f();
                char text[16];
                std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
                // Only the sign bit decides: 0x00000001 passes with its bits shown, while
                // 0x80000001 counts as failed.
                report(std::string("InstallPrinterDriver = ") + text, result >= 0);
            }
        } else if (name == "GetPrinterNumber") {
            if (auto f = bind<GetPrinterNumberFunction>("GetPrinterNumber")) {
                const int count = f(answers_.setup_ini.c_str(), answers_.printer_number_pdl.c_str());
                // Zero is a valid count; only a negative result fails.
                report("GetPrinterNumber(" + answers_.printer_number_pdl + ") = " + std::to_string(count), count >= 0);
            }
        } else if (name == "GetExistPrinterNumber") {
            if (auto f = bind<GetExistPrinterNumberFunction>("GetExistPrinterNumber")) {
                // -1 says the installed drivers are as new as the medium's: an answer, no failure.
                std::string pdl = answers_.printer_number_pdl;
                // The export takes a writable buffer, so it gets a copy. The answers stay
                // unchanged, and the report below shows the value that was asked for.
                const int count = f(answers_.setup_ini.c_str(), pdl.data());
                report("GetExistPrinterNumber(" + answers_.printer_number_pdl + ") = " + std::to_string(count), true);
            }
        } else if (name == "FreeINFFile") {
            if (auto f = bind<FreeINFFileFunction>("FreeINFFile")) {
                const int result = f();
                report("FreeINFFile = " + std::to_string(result), result == 1);
            }
        }
    }

    // The offset is in bytes, not records. The cast is needed because the answers are held as
    // const while SetupSequence has writable pointers; the object in main is not itself const, so
    // writes through them are allowed.
    static unsigned char* records(const std::vector<unsigned char>& bytes, std::size_t at)
    {
        return const_cast<unsigned char*>(bytes.data()) + at;
    }

    HMODULE library_;
    const SetupAnswers& answers_;
    // Set by GetInstallNumber and read by GetCreatePrinterName, which comes later in kCallOrder.
    int accepted_ = 0;
    bool ok_ = true;
};

std::string program_folder()
{
    WCHAR path[1024];
    // A null module means the running program itself. The returned length excludes the terminator
    // and sizes the string; the cut at the last backslash then leaves the folder without a
    // trailing one.
    const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    const std::string text = win32::wide_to_utf8(std::u16string(path, n));
    return text.substr(0, text.find_last_of('\\'));
}

}  // namespace

int main(int argc, char** argv)
{
    // A 32-bit program: on a 64-bit system it runs under WOW64.
    win32::VersionSettings system = win32::version();
    // Changes one flag in a copy of the current settings and stores the whole back, before the
    // library is loaded.
    system.program_32bit = true;
    win32::set_version(system);

    const std::string folder = program_folder();
    std::string answers_file = folder + "\\answers.ini";
    // "/len" prints "language en" and has no other effect here; other arguments starting with "/"
    // are ignored. Anything else names the answers file, and the last such argument wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "/l", 2) == 0 || std::strncmp(argv[i], "/L", 2) == 0)
            std::printf("language %s\n", argv[i] + 2);
        else if (argv[i][0] != '/')
            // A bare name would mean the Windows folder to the profile functions.
            answers_file = std::strpbrk(argv[i], "\\/:") != nullptr ? argv[i] : std::string(".\\") + argv[i];
    }
    SetupAnswers answers;
    std::string reason;
    // Unusable answers end the program before the library is loaded, so nothing has to be released
    // here.
    if (!setup_read_answers(answers_file, folder, answers, reason)) {
        std::printf("setup: %s\n", reason.c_str());
        return 2;
    }
    HMODULE library = LoadLibraryA("prninst.dll");
    if (library == nullptr) {
        std::printf("setup: prninst.dll cannot be loaded\n");
        return 3;
    }
    // The temporary SetupRun is gone at the end of this statement, so no export pointer is used
    // after FreeLibrary.
    const bool ok = SetupRun(library, answers).run();
    FreeLibrary(library);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
