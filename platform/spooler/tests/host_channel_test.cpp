// The spooler host's local socket: requests and answers pass through whole, one host serves
// a state directory, and malformed requests or peers of another user are refused.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/spooler/host_channel.h"
#include "platform/spooler/host_socket.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/win32/state_dir.h"

using namespace spooler;

namespace {

// A monitor stand-in: answers by the value name as a language monitor would.
HostStatus stand_in_monitor(const std::u16string& printer, PortDataCall& call)
{
    const std::u16string name = call.value_name != nullptr ? call.value_name : u"";
    if (printer != u"Colour Laser") return HostStatus::not_served;
    if (name == u"Size") {
        *call.returned = 36;
        call.last_error = ERROR_INSUFFICIENT_BUFFER;
    } else if (name == u"Read") {
        std::memcpy(call.out, "\x01\x02\x03", 3);
        *call.returned = 3;
        call.last_error = ERROR_INVALID_PARAMETER;
    } else if (name == u"Ok") {
        call.result = TRUE;
    } else if (name == u"Echo") {
        // What the monitor was handed, back in its buffer.
        const DWORD words[] = {call.control_id, call.in_size, call.out_size, *call.returned};
        std::memcpy(call.out, words, sizeof words);
        std::memcpy(call.out + sizeof words, call.in, call.in_size);
        call.last_error = ERROR_INVALID_PARAMETER;
    } else {
        call.last_error = ERROR_INVALID_PARAMETER;  // nothing written
    }
    return HostStatus::answered;
}

class HostChannel : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        start();
    }
    void TearDown() override
    {
        host_server_stop(server_);
        FreshStateDir::TearDown();
    }
    void start()
    {
        server_ = host_server_start([this](const std::u16string& printer, PortDataCall& call) {
            ++answered_;
            return stand_in_monitor(printer, call);
        });
        ASSERT_NE(server_, nullptr) << GetLastError();
    }

    // Sends raw bytes; what came back before the host closed the connection.
    std::string exchange(const std::string& bytes, bool end_sending = false)
    {
        HostAddress address;
        EXPECT_TRUE(host_address(win32::state_directory(), "spooler_host.sock", address));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length), 0);
        host_socket_time_limit(fd, 10000);
        host_write_all(fd, bytes.data(), bytes.size());
        if (end_sending) ::shutdown(fd, SHUT_WR);
        std::string got;
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return got;
    }

    HostServer* server_ = nullptr;
    std::atomic<int> answered_{0};
};

std::string bytes_of(const void* data, std::size_t size) { return std::string(static_cast<const char*>(data), size); }

// A request as a client writes it, its fields open to spoiling.
struct RawRequest {
    HostHeader header{kHostMagic, kHostVersion, kHostPortData, 0};
    HostPortDataRequest request{0, HOST_HAS_NAME | HOST_HAS_OUT | HOST_HAS_RETURNED, 0, 0, 4, 12, 0};
    std::u16string printer = u"Colour Laser";
    std::u16string name = u"Read";
    std::string out = std::string(4, '\0');
    long body_adjust = 0;  // added to the body size the header claims

    std::string bytes()
    {
        request.printer_chars = static_cast<WORD>(printer.size());
        request.name_chars = static_cast<WORD>(name.size());
        std::string body = bytes_of(&request, sizeof request) + bytes_of(printer.data(), 2 * printer.size()) +
                           bytes_of(name.data(), 2 * name.size()) + out;
        if (header.body_size == 0) header.body_size = static_cast<DWORD>(static_cast<long>(body.size()) + body_adjust);
        return bytes_of(&header, sizeof header) + body;
    }
};

HostStatus status_of(const std::string& answer)
{
    HostHeader header{};
    if (answer.size() < sizeof header) return static_cast<HostStatus>(0xFFFF);
    std::memcpy(&header, answer.data(), sizeof header);
    return static_cast<HostStatus>(header.kind);
}

}  // namespace

// The monitor's result, last error, returned size and buffer reach the caller as it left
// them; what it did not touch stays the caller's.
TEST_F(HostChannel, TheMonitorsAnswerPassesThroughUnchanged)
{
    struct Case {
        const char16_t* name;
        BOOL result;
        DWORD error;
        DWORD returned;
        std::string buffer;
    };
    const std::string untouched(8, '\xAB');
    const Case cases[] = {
        {u"Size", FALSE, ERROR_INSUFFICIENT_BUFFER, 36, untouched},
        {u"Read", FALSE, ERROR_INVALID_PARAMETER, 3, std::string("\x01\x02\x03", 3) + std::string(5, '\xAB')},
        {u"Ok", TRUE, ERROR_SUCCESS, 777, untouched},
        {u"Other", FALSE, ERROR_INVALID_PARAMETER, 777, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        std::string buffer = untouched;
        DWORD returned = 777;
        PortDataCall call;
        call.value_name = c.name;
        call.out = reinterpret_cast<BYTE*>(buffer.data());
        call.out_size = static_cast<DWORD>(buffer.size());
        call.returned = &returned;
        ASSERT_EQ(host_port_request(u"Colour Laser", call), PortRoute::answered);
        EXPECT_EQ(call.result, c.result);
        EXPECT_EQ(call.last_error, c.error);
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(buffer, c.buffer);
    }

    // The control id, input bytes, buffer size and returned size as the caller gave them; a
    // buffer larger than a request may carry is offered at the largest size.
    std::vector<BYTE> huge(kHostMostOutBytes + 100, 0);
    const BYTE in[] = {9, 8, 7};
    DWORD returned = 5;
    PortDataCall call;
    call.control_id = 0x16000C;
    call.value_name = u"Echo";
    call.in = in;
    call.in_size = sizeof in;
    call.out = huge.data();
    call.out_size = static_cast<DWORD>(huge.size());
    call.returned = &returned;
    ASSERT_EQ(host_port_request(u"Colour Laser", call), PortRoute::answered);
    DWORD words[4];
    std::memcpy(words, huge.data(), sizeof words);
    EXPECT_EQ(words[0], 0x16000Cu);
    EXPECT_EQ(words[1], 3u);
    EXPECT_EQ(words[2], kHostMostOutBytes);
    EXPECT_EQ(words[3], 5u);
    EXPECT_EQ(bytes_of(huge.data() + sizeof words, 3), bytes_of(in, 3));
    EXPECT_EQ(huge[kHostMostOutBytes], 0);  // beyond what was offered: untouched

    // A printer the host does not serve.
    PortDataCall other;
    other.value_name = u"Ok";
    EXPECT_EQ(host_port_request(u"Back Office", other), PortRoute::not_served);
}

TEST_F(HostChannel, MalformedRequestsAreRefusedBeforeTheMonitorSeesThem)
{
    struct Case {
        const char* what;
        void (*spoil)(RawRequest&);
    };
    static const Case cases[] = {
        {"another magic", [](RawRequest& r) { r.header.magic = 0x12345678; }},
        {"another version", [](RawRequest& r) { r.header.version = 2; }},
        {"an unknown kind", [](RawRequest& r) { r.header.kind = 7; }},
        {"a body larger than any request", [](RawRequest& r) { r.header.body_size = 64u * 1024 * 1024; }},
        {"a body shorter than its record", [](RawRequest& r) { r.header.body_size = 10; }},
        {"a body longer than its parts", [](RawRequest& r) { r.body_adjust = 0; r.out += "xx"; }},
        {"unknown flags", [](RawRequest& r) { r.request.flags |= 0x100; }},
        {"no printer", [](RawRequest& r) { r.printer.clear(); }},
        {"a name longer than the most", [](RawRequest& r) { r.name = std::u16string(kHostMostNameChars + 1, u'n'); }},
        {"a name without its flag", [](RawRequest& r) { r.request.flags &= ~HOST_HAS_NAME; }},
        {"a name holding a terminator", [](RawRequest& r) { r.name = std::u16string(u"Re\0ad", 5); }},
        {"a buffer larger than the most",
         [](RawRequest& r) {
             r.request.out_size = kHostMostOutBytes + 1;
             r.out.assign(r.request.out_size, '\0');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawRequest raw;
        c.spoil(raw);
        const std::string answer = exchange(raw.bytes());
        EXPECT_EQ(status_of(answer), HostStatus::refused);
        EXPECT_EQ(answer.size(), sizeof(HostHeader));
    }
    // A request cut short gets no answer at all.
    RawRequest cut;
    const std::string whole = cut.bytes();
    EXPECT_EQ(exchange(whole.substr(0, whole.size() - 3), true), "");
    EXPECT_EQ(answered_.load(), 0);
    // The host still serves.
    RawRequest good;
    EXPECT_EQ(status_of(exchange(good.bytes())), HostStatus::answered);
    EXPECT_EQ(answered_.load(), 1);
}

// Only processes of the host's own user are answered, whatever the socket's rights.
TEST_F(HostChannel, APeerOfAnotherUserGetsNoAnswer)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs to start a process as another user";
    ASSERT_EQ(::chmod(dir_.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(host_socket_path().c_str(), 0666), 0);
    const std::string request = RawRequest().bytes();
    HostAddress address;
    ASSERT_TRUE(host_address(dir_, "spooler_host.sock", address));
    // The child makes system calls alone: other threads of this process may hold locks.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) ::_exit(4);
        host_socket_time_limit(fd, 10000);
        host_write_all(fd, request.data(), request.size());
        char byte = 0;
        // Closed without an answer (reset, as the request was left unread).
        const ssize_t got = ::recv(fd, &byte, 1, 0);
        ::_exit(got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(answered_.load(), 0);
}

// One host a state directory; the socket goes with it, and a socket file left behind by a
// host that ended without removing it does not stop the next. A state directory too long
// for a socket address is served as well.
TEST_F(HostChannel, OneHostServesAStateDirectory)
{
    EXPECT_EQ(host_server_start([](const std::u16string&, PortDataCall&) { return HostStatus::answered; }), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
    host_server_stop(server_);
    server_ = nullptr;
    struct stat st {};
    EXPECT_NE(::stat(host_socket_path().c_str(), &st), 0);
    PortDataCall call;
    call.value_name = u"Ok";
    EXPECT_EQ(host_port_request(u"Colour Laser", call), PortRoute::not_served);

    // A stale socket file.
    HostAddress address;
    ASSERT_TRUE(host_address(dir_, "spooler_host.sock", address));
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address.address), address.length), 0);
    ::close(stale);
    start();
    EXPECT_EQ(host_port_request(u"Colour Laser", call), PortRoute::answered);
    EXPECT_TRUE(call.result);
    EXPECT_EQ(::stat(host_socket_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    host_server_stop(server_);
    server_ = nullptr;

    const std::string deep = dir_ + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    ASSERT_TRUE(win32::make_directories(deep));
    win32::set_state_directory(deep);
    start();
    PortDataCall deep_call;
    deep_call.value_name = u"Ok";
    EXPECT_EQ(host_port_request(u"Colour Laser", deep_call), PortRoute::answered);
    EXPECT_TRUE(deep_call.result);
}
