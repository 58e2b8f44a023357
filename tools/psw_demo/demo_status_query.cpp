// Demo step: starts a loopback agent with the data of a printer in use (demo_printer.snmprec beside
// the program), finds it by a loopback broadcast and prints its status, trays and consumables
// through the PSW functions of dorvkxa5.
#include <dlfcn.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "status_query/psw_api.h"
#include "status_query/tests/psw_test_agent.h"

namespace {

// This one list is expanded twice, by DECLARE into null function pointers and by LOAD in main into
// their lookups, so a function added here gets both. Its prototype must be visible, as both
// expansions take the type from it.
#define PSW_FUNCTIONS(X)                                                                                        \
    X(PSWInit) X(PSWUnInit) X(PSWCommandString) X(PSWFindDeviceSNMP) X(PSWGetDeviceNext) X(PSWInitDevice)       \
    X(PSWRefreshOptions) X(PSWGetOptionValueString) X(PSWGetOptionValueInteger) X(PSWGetOptionValueBoolean)     \
    X(PSWGetPrinterInfo) X(PSWGetNumberOfInputTrayInfo) X(PSWGetInputTrayInfo) X(PSWGetNumberOfOutputTrayInfo) \
    X(PSWGetOutputTrayInfo) X(PSWGetNumberOfTonerInfo) X(PSWGetTonerInfo) X(PSWGetNumberOfAlertInfo)           \
    X(PSWGetAlertInfo)

// The operand of __typeof__ is not evaluated, so the pointer gets the declared type without the
// program having to link against the library.
#define DECLARE(name) __typeof__(&name) p_##name = nullptr;
PSW_FUNCTIONS(DECLARE)

// A file beside this program.
std::string beside_program(const char* name)
{
    char self[4096] = {};
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./demo");
    // The slash is kept: /x/bin/demo becomes /x/bin/ plus the name. The fallback path gives ./
    // plus the name, relative to the current directory.
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Entry 0 doubles as the answer for values outside 1 to 5: 3 gives "idle", while 0, 6 or a
// negative number gives "?".
const char* printer_state(int status)
{
    static const char* const names[] = {"?", "other", "unknown", "idle", "printing", "warmup"};
    return status >= 1 && status <= 5 ? names[status] : names[0];
}

// Opens the device at the address on the caller's handle and prints what it reports. Only a failed
// opening or a failed status query returns 1; other values that cannot be read are left out.
int show(void* h, const char* address)
{
    long result = p_PSWInitDevice(h, address, 1, 2000, 1);
    if (result != 0) {
        std::printf("opening %s failed: %ld\n", address, result);
        return 1;
    }
    // A failed refresh is reported but does not end the listing, since each option below is tested
    // on its own.
    if ((result = p_PSWRefreshOptions(h)) != 0) std::printf("options: refresh gave %ld\n", result);
    char text[256];
    long number = 0;
    short yes = 0;
    // The same buffer serves all three strings, so it is printed only after a call that succeeded;
    // otherwise the previous option's text could appear.
    if (p_PSWGetOptionValueString(h, "SysName", 0, text) == 0) std::printf("name:      %s\n", text);
    if (p_PSWGetOptionValueString(h, "SysLocation", 0, text) == 0) std::printf("location:  %s\n", text);
    if (p_PSWGetOptionValueString(h, "PrinterRomVersion", 0, text) == 0) std::printf("firmware:  %s\n", text);
    if (p_PSWGetOptionValueInteger(h, "MemorySizeInMByte", 0, &number) == 0) std::printf("memory:    %ld MB\n", number);
    if (p_PSWGetOptionValueBoolean(h, "DuplexModule", 0, &yes) == 0) std::printf("duplex:    %s\n", yes ? "yes" : "no");
    if (p_PSWGetOptionValueBoolean(h, "HardDisk", 0, &yes) == 0) std::printf("hard disk: %s\n", yes ? "yes" : "no");

    PSWPrinterInfo info;
    if ((result = p_PSWGetPrinterInfo(h, &info)) != 0) {
        std::printf("status failed: %ld\n", result);
        return 1;
    }
    std::printf("status:    %s (error state %02x %02x)\n", printer_state(info.status), info.error_state[0],
                info.error_state[1]);

    int count = 0;
    if (p_PSWGetNumberOfInputTrayInfo(h, &count) == 0) {
        std::printf("input trays: %d\n", count);
        for (int k = 0; k < count; ++k) {
            PSWInputTrayInfo tray;
            long size = 0;
            if (p_PSWGetInputTrayInfo(h, k, &tray) != 0) continue;
            // The same zero-based k picks the tray in both calls. This result is not tested, and
            // size starts at 0, so a code that is not delivered prints as 0.
            p_PSWGetOptionValueInteger(h, "InputTrayMediaSize", static_cast<unsigned short>(k), &size);
            std::printf("  %-12s level %d of %d, media size code %ld\n", tray.name[0] ? tray.name : "(unnamed)",
                        tray.current_level, tray.max_capacity, size);
        }
    }
    if (p_PSWGetNumberOfOutputTrayInfo(h, &count) == 0) {
        std::printf("output trays: %d\n", count);
        for (int k = 0; k < count; ++k) {
            PSWOutputTrayInfo tray;
            // A tray that cannot be read gets no line, although the count above includes it.
            if (p_PSWGetOutputTrayInfo(h, k, &tray) == 0) std::printf("  %s\n", tray.name);
        }
    }
    if (p_PSWGetNumberOfTonerInfo(h, &count) == 0) {
        std::printf("toner: %d\n", count);
        for (int k = 0; k < count; ++k) {
            PSWTonerInfo toner;
            // The capacity test prevents a division by zero and skips negative capacities.
            // Multiplying first keeps the integer division useful: level 30 of 120 gives 3000 /
            // 120 = 25, where 30 / 120 would give 0.
            if (p_PSWGetTonerInfo(h, k, &toner) == 0 && toner.max_capacity > 0)
                std::printf("  %-14s %3d%%\n", toner.description, toner.level * 100 / toner.max_capacity);
        }
    }
    if (p_PSWGetNumberOfAlertInfo(h, &count) == 0) {
        std::printf("alerts: %d\n", count);
        for (int k = 0; k < count; ++k) {
            PSWAlertInfo alert;
            // The description is cut to 60 characters in the output.
            if (p_PSWGetAlertInfo(h, k, &alert) == 0)
                std::printf("  code %d: %.60s\n", alert.code, alert.description);
        }
    }
    return 0;
}

}  // namespace

int main()
{
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one is reported
    // here and not in the middle of a query.
    void* lib = ::dlopen(beside_program("dorvkxa5.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
        return 1;
    }
// The macro returns from the function around it, so it belongs in main, and one missing export
// ends the program before any PSW function is called.
#define LOAD(name)                                                      \
    p_##name = reinterpret_cast<__typeof__(&name)>(::dlsym(lib, #name)); \
    if (!p_##name) {                                                    \
        std::fprintf(stderr, "missing %s\n", #name);                    \
        return 1;                                                       \
    }
    PSW_FUNCTIONS(LOAD)

    // Our own agent on loopback, also listening on the loopback broadcast address when it can.
    const std::vector<snmp_testing::AgentRecord> records =
        psw_testing::records_from_file(beside_program("demo_printer.snmprec"));
    if (records.empty()) return 1;
    snmp_testing::LoopbackAgent agent;
    // The broadcast address is tried first; if that fails, the same agent is started without it.
    // The flag then decides whether the discovery step runs.
    bool broadcast = psw_testing::start_agent(agent, records, 3, true);
    if (!broadcast && !psw_testing::start_agent(agent, records, 3, false)) return 1;
    std::printf("agent on %s:161%s\n", agent.address().c_str(), broadcast ? " and 127.255.255.255:161" : "");

    void* h = nullptr;
    if (p_PSWInit(&h) != 0) return 1;
    // Both communities are set before the handle is used for discovery or for opening the device.
    p_PSWCommandString(h, "CmdSetCommunityFind", "public");
    p_PSWCommandString(h, "CmdSetCommunityGetOption", "public");
    // The agent's own address is the default, so the status can still be shown when discovery is
    // skipped or finds nothing.
    std::string address = agent.address();
    if (broadcast) {
        int found = 0;
        const long result = p_PSWFindDeviceSNMP(h, "127.255.255.255", 1, 500, 0, &found);
        std::printf("discovery on 127.255.255.255: %ld, %d found\n", result, found);
        char at[64], model[64], flag, oid[64];
        // An answer of 1 means that the buffers hold another device; any other value ends the
        // loop. With several devices the last one listed is the one opened below.
        while (p_PSWGetDeviceNext(h, at, model, &flag, oid) == 1) {
            std::printf("  %s  %s  %s\n", at, model, oid);
            address = at;
        }
    }
    // The result is kept so that the handle and the agent are released on failure too. The handle
    // goes first, while the agent it was querying is still running.
    const int status = show(h, address.c_str());
    p_PSWUnInit(h);
    agent.stop();
    return status;
}
