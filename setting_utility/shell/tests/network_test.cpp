// The network side of printer ports: kinds, configured addresses, their families and host
// names resolved through the port that names them.
#include <gmock/gmock.h>

#include "setting_utility/shell/network_helpers.h"
#include "setting_utility/shell/printer_context.h"
#include "utility_fixture.h"

namespace {

// Tests how a port name leads to a port kind, an address family and a numeric address. The fixture
// fills the temporary machine's store with seven ports, and the tests pass port names to the
// helpers, which look up the monitor, address and host name there. Failing lookups are tried with
// prefilled strings, because GetTcpPortAddress clears its output and ResolvePortHostAddress leaves
// it alone.
class Ports : public UtilityMachine {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it points the store at this test's own directory, where the
        // ports below are written.
        UtilityMachine::SetUp();
        add_port(u"USB003", u"USB Monitor");
        add_port(u"LPT1", u"Local Port");
        add_port(u"IP_127.0.0.1", u"TCPMON.DLL", u"127.0.0.1");
        add_port(u"IP_localhost", u"TCPMON.DLL", u"", u"localhost");
        add_port(u"IP_v6", u"TCPMON.DLL", u"::1");
        add_port(u"IP_empty", u"TCPMON.DLL");
        add_port(u"USB_but_tcp", u"TCPMON.DLL-like", u"127.0.0.2");
    }
    CWinsockInit winsock_;
};

TEST_F(Ports, KindFamilyAndAddressOfEachPort)
{
    struct Case {
        const char16_t* port;
        int kind;
        int family;
        const char16_t* address;
    };
    // Family 4 or 6 needs a numeric address; a TCP/IP port with only a host name, or with neither,
    // gives -1. Listed ports of other kinds give 0 and their own name as the address.
    const Case cases[] = {
        {u"USB003", kPortUsb, 0, u"USB003"},
        {u"LPT1", kPortOther, 0, u"LPT1"},
        {u"IP_127.0.0.1", kPortStandardTcpIp, 4, u"127.0.0.1"},
        {u"IP_v6", kPortStandardTcpIp, 6, u"::1"},
        {u"IP_localhost", kPortStandardTcpIp, -1, u"localhost"},
        {u"IP_empty", kPortStandardTcpIp, -1, u""},
        // The monitor's first ten characters decide, as written.
        {u"USB_but_tcp", kPortStandardTcpIp, 4, u"127.0.0.2"},
        {u"usb003", kPortUsb, 0, u""},  // names are compared exactly: not listed
    };
    for (const Case& c : cases) {
        bool listed = false;
        const int kind = PortKindOf(c.port, -9, &listed);
        if (std::u16string(c.port) == u"usb003") {
            EXPECT_FALSE(listed);
            EXPECT_EQ(kind, -9) << "an unlisted port keeps what the caller had";
        } else {
            EXPECT_TRUE(listed) << win32::wide_to_utf8(c.port);
            EXPECT_EQ(kind, c.kind) << win32::wide_to_utf8(c.port);
        }
        // Prefilled so that an output left untouched shows up, above all in the two cases that
        // expect an empty address.
        CString address(u"before");
        EXPECT_EQ(GetPortAddressFamily(c.port, &address), c.family) << win32::wide_to_utf8(c.port);
        EXPECT_EQ(address, c.address) << win32::wide_to_utf8(c.port);
    }
}

TEST_F(Ports, AHostNamePortResolvesToANumericAddress)
{
    CString address(u"kept");
    ASSERT_TRUE(ResolvePortHostAddress(u"IP_localhost", &address)) << "the second attempt takes the port's host";
    // The resolver may list either loopback address first, so both are accepted.
    EXPECT_TRUE(address == u"127.0.0.1" || address == u"::1") << win32::wide_to_utf8(address.str());
    CString direct;
    ASSERT_TRUE(ResolvePortHostAddress(u"127.0.0.1", &direct));
    EXPECT_EQ(direct, u"127.0.0.1");
    CString untouched(u"kept");
    EXPECT_FALSE(ResolvePortHostAddress(u"USB003", &untouched)) << "not a TCP/IP port: no second attempt";
    EXPECT_EQ(untouched, u"kept");
    EXPECT_FALSE(ResolvePortHostAddress(u"IP_empty", &untouched));
    EXPECT_EQ(untouched, u"kept");
}

TEST_F(Ports, AnUnlistedPortHasNoAddress)
{
    CString address(u"x");
    EXPECT_EQ(GetTcpPortAddress(u"NOPE", &address), 0);
    EXPECT_TRUE(address.IsEmpty());
    EXPECT_EQ(GetTcpPortAddress(u"IP_127.0.0.1", &address), 1);
    EXPECT_EQ(address, u"127.0.0.1");
}

}  // namespace
