// A network printer's raw TCP replies to the requests of outside programs on a Standard TCP/IP
// port ("ToolBox:", "ToolBox2:", "GetPJL:" and the USTATUS exchange): the printer is a
// loopback listener of this process that answers every connection with the input's bytes.
#include <fuzzer/FuzzedDataProvider.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/lm_fuzz_setup.h"
#include "language_monitor/port/lm_settings.h"
#include "language_monitor/requests/lm_request.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

const char16_t kPort[] = u"IP_127.0.0.1";

// What the printer sends on each connection: the pieces in order, then it closes (or keeps
// the connection open until the next input when `stays_open`).
struct Script {
    std::vector<std::string> pieces;
    bool stays_open = false;
};

std::mutex g_script_lock;
Script g_script;
std::vector<int> g_open_connections;

void serve(int listener)
{
    for (;;) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0) continue;
        Script script;
        {
            std::lock_guard<std::mutex> lock(g_script_lock);
            script = g_script;
        }
        // The request comes first, unless the client only listens.
        pollfd p{connection, POLLIN, 0};
        char request[4096];
        if (::poll(&p, 1, 1) == 1) (void)!::recv(connection, request, sizeof request, MSG_DONTWAIT);
        for (const std::string& piece : script.pieces) ::send(connection, piece.data(), piece.size(), MSG_NOSIGNAL);
        if (!script.stays_open) {
            ::close(connection);
            continue;
        }
        std::lock_guard<std::mutex> lock(g_script_lock);
        g_open_connections.push_back(connection);
    }
}

void drop_open_connections()
{
    std::lock_guard<std::mutex> lock(g_script_lock);
    for (int connection : g_open_connections) ::close(connection);
    g_open_connections.clear();
}

void set_setting(HKEY key, const char16_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void setup_once()
{
    static const bool done = [] {
        lm_fuzz_start("fuzz_lm_tcp_replies");
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            __builtin_trap();
        std::thread(serve, listener).detach();
        // The printer's print service is the listener; a printer that keeps the connection
        // open ends a blocking exchange after 10 ms.
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        set_setting(key, u"TcpPort", ntohs(address.sin_port));
        set_setting(key, u"TcpReceiveTimeout", 10);
        RegCloseKey(key);

        lm_fuzz_put_port(kPort, u"TCPMON.DLL", u"127.0.0.1");
        lm_fuzz_put_printer(kPort);
        return true;
    }();
    (void)done;
}

std::u16string with_printer(const char* prefix) { return win32::utf8_to_wide(prefix) + kFuzzPrinter; }

// "GetPJL:" with a query packed into the wide characters after it.
std::u16string pjl_query(const std::string& text)
{
    std::string packed = text;
    packed.append(packed.size() % 2 == 0 ? 2 : 3, '\0');
    std::u16string name = u"GetPJL:";
    name.append(reinterpret_cast<const char16_t*>(packed.data()), packed.size() / 2);
    return name;
}

const char kQuery[] = "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup_once();
    FuzzedDataProvider in(data, size);
    Script script;
    script.stays_open = in.ConsumeIntegralInRange(0, 15) == 0;
    const int pieces = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < pieces; ++i) script.pieces.push_back(in.ConsumeRandomLengthString(12000));
    std::string reply;
    for (const std::string& piece : script.pieces) reply += piece;
    {
        std::lock_guard<std::mutex> lock(g_script_lock);
        g_script = script;
    }
    fake_reset();
    FakeManager manager;
    manager.values["TBValue"] = std::string(kQuery) + '\0';
    manager.values["TBValue2"] = std::string(kQuery) + '\0';
    manager.values["ToolBoxUstatusRead"] = "GetResponse";

    LmPortContext* port = lm_fuzz_open_port(kPort);
    if (port == nullptr) return 0;
    port->printers.bindings = owned_fake_binding(manager, LM_ALL_MODELS, kFuzzPrinter);

    const std::u16string names[] = {
        with_printer("ToolBox:"),
        with_printer("ToolBox2:"),
        pjl_query(kQuery),
        with_printer("ToolBoxUstatusStart:"),
        with_printer("ToolBoxUstatusStart_Send:"),
        with_printer("ToolBoxUstatusRead:"),
        with_printer("ToolBoxUstatusEnd:"),
    };
    const DWORD out_sizes[] = {4, 16, 512, 8192};
    const int requests = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < requests; ++i) {
        std::u16string name = names[in.ConsumeIntegralInRange<std::size_t>(0, std::size(names) - 1)];
        if (in.ConsumeBool()) manager.values["ToolBoxUstatusRead"] = in.ConsumeBool() ? "GetResponse" : kQuery;
        const DWORD out_size = out_sizes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(out_sizes) - 1)];
        std::vector<BYTE> out(out_size);
        DWORD returned = 0;
        // The checks of the printer's state pass: only the replies decide.
        port->status.modelMask = LM_SUPPORTED_MODEL;
        const std::size_t sent_before = manager.sent.size();
        LmGetPrinterDataFromPort(port, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(out.data()), out_size,
                                 &returned);
        // A ToolBox reply is what the printer sent on its fresh connection, from its start.
        if (name == names[0])
            for (std::size_t k = sent_before; k < manager.sent.size(); ++k)
                if (manager.sent[k].first == "TBValue") {
                    const std::string& value = manager.sent[k].second;
                    if (value.empty() || value.back() != '\0') __builtin_trap();
                    if (reply.compare(0, value.size() - 1, value, 0, value.size() - 1) != 0) __builtin_trap();
                }
    }
    drop_open_connections();
    lm_fuzz_close_port(port);
    return 0;
}
