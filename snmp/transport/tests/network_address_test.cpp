// Tests of addresses, the socket-library binding and both network services.
#include "snmp/core/pmc_result.h"
#include "snmp/transport/pmc_network_address.h"
#include "snmp/transport/pmc_network_service.h"
#include "snmp/transport/pmc_socket_api.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Addresses from the create functions, clone() and get_local_address_for() are the caller's to
// release; with this deleter a unique_ptr does so on every way out of a test.
struct AddressDeleter {
    void operator()(IPmcNetworkAddress* a) const
    {
        if (a) a->release();
    }
};
using Address = std::unique_ptr<IPmcNetworkAddress, AddressDeleter>;

// A refused text is recorded as a failure that names the text, but the function still returns, so
// the caller may then hold an empty pointer.
Address make(const char* text, unsigned short port)
{
    int error = 0;
    Address a(pmc_create_network_address_from_text(text, port, &error));
    EXPECT_EQ(error, PMC_OK) << text;
    return a;
}

// Returns the normalised text and hands the service's code back through result. A missing object
// and a null text both come back as "", so a test that has to tell a refusal from an empty text
// must look at the code.
std::string normalized(IPmcNetworkService& service, const char* text, int* result)
{
    CPmcByteString* out = nullptr;
    *result = service.normalize_address(text, &out);
    // The characters belong to out, so they are copied before it is released.
    std::string s = out && out->c_str() ? out->c_str() : "";
    if (out) out->release();
    return s;
}

}  // namespace

TEST(SocketBinding, RequiredNamesMustAllBePresentAndOptionalOnesSelectIpv6)
{
    // Value-initialised, so each entry starts null and a non-null one must have been filled by
    // set_api.
    NPmcSocketAPI table{};
    bool has_ipv6 = true;
    ASSERT_EQ(NPmcSocketAPI::set_api(&table, &has_ipv6, net_load_module("ws2_32.dll")), PMC_OK);
    EXPECT_TRUE(has_ipv6);
    EXPECT_NE(table.getaddrinfo, nullptr);
    // has_ipv6 is still true from the first call, so the false expected below must have been
    // written by this one. A library without the IPv6 functions is accepted all the same.
    EXPECT_EQ(NPmcSocketAPI::set_api(&table, &has_ipv6, net_load_module("wsock32.dll")), PMC_OK);
    EXPECT_FALSE(has_ipv6);

    // A library lacking one required function is refused.
    const NetModule* full = net_load_module("ws2_32.dll");
    // Works on a copy of the export list, so the loaded module keeps its full set.
    std::vector<NetExport> some(full->exports, full->exports + full->export_count);
    some.erase(some.begin() + 16);  // select
    // Holds only a pointer into some, taken after the erase; the vector must stay alive and
    // unchanged while partial is in use.
    const NetModule partial{"partial.dll", some.data(), some.size()};
    NPmcSocketAPI untouched{};
    EXPECT_EQ(NPmcSocketAPI::set_api(&untouched, &has_ipv6, &partial), PMC_E_FAILED);
    // The missing name is select, not socket, so a null socket entry shows that a refused library
    // does not leave the names it does have in the table.
    EXPECT_EQ(untouched.socket, nullptr);

    EXPECT_EQ(pmc_load_library(nullptr, 0), nullptr);
    EXPECT_EQ(pmc_load_library("nosuch.dll", 1), nullptr);
    EXPECT_TRUE(pmc_socket_library_has_ipv6());
}

TEST(NetworkService, ProtocolOfTextsInBothServices)
{
    // Loaded before the services are built, because both are constructed on the functions that
    // pmc_socket_api() hands out.
    ASSERT_EQ(pmc_load_socket_library(), PMC_OK);
    CPmcNetworkServiceV6 v6(pmc_socket_api());
    CPmcNetworkServiceV4 v4(pmc_socket_api());
    // The rows expect protocol 1 for dotted IPv4, 4 for IPv6 and 2 for eight hex digits, a colon
    // and twelve more; eleven digits after the colon are refused. For a refused text the V6
    // service answers -1 and the V4 service -7, both with protocol 0. V4 also refuses "fe80::1",
    // and a trailing blank is enough to spoil an address.
    struct Case {
        const char* text;
        int v6_result, v6_protocol, v4_result, v4_protocol;
    } cases[] = {
        {"192.168.1.20", 0, 1, 0, 1},
        {"192.168.1.256", -1, 0, -7, 0},
        {"00000000:000000000000", 0, 2, 0, 2},
        {"00000000:00000000000", -1, 0, -7, 0},
        {"0a0B0c0d:0123456789ab", 0, 2, 0, 2},
        {"fe80::1", 0, 4, -7, 0},
        {"printer.example", -1, 0, -7, 0},
        {"1.2.3.4 ", -1, 0, -7, 0},
    };
    for (const Case& c : cases) {
        // No row expects -9, so even the rows that expect 0 prove that the output was written. It
        // is set again before the second service for the same reason.
        int protocol = -9;
        EXPECT_EQ(v6.get_protocol(c.text, &protocol), c.v6_result) << c.text;
        EXPECT_EQ(protocol, c.v6_protocol) << c.text;
        protocol = -9;
        EXPECT_EQ(v4.get_protocol(c.text, &protocol), c.v4_result) << c.text;
        EXPECT_EQ(protocol, c.v4_protocol) << c.text;
    }
}

TEST(NetworkService, NormalizeRewritesTexts)
{
    ASSERT_EQ(pmc_load_socket_library(), PMC_OK);
    CPmcNetworkServiceV6 v6(pmc_socket_api());
    CPmcNetworkServiceV4 v4(pmc_socket_api());
    int result = 0;
    EXPECT_EQ(normalized(v6, "0:0:0:0:0:0:0:1", &result), "::1");
    EXPECT_EQ(result, PMC_OK);
    EXPECT_EQ(normalized(v6, "0a0b0c0d:0123456789ab", &result), "0a0b0c0d:0123456789ab");
    // Leading zeros are dropped and the parts read as decimal: "010" becomes 10, not the 8 an
    // octal reading would give.
    EXPECT_EQ(normalized(v4, "010.001.2.3", &result), "10.1.2.3");
    EXPECT_EQ(normalized(v4, "fe80::1", &result), "");
    EXPECT_EQ(result, PMC_E_NO_VALUE);
    EXPECT_EQ(normalized(v6, "no-such-host", &result), "");
    EXPECT_EQ(result, PMC_E_FAILED);
}

TEST(NetworkService, LookupsThroughTheOldAndNewFunctions)
{
    ASSERT_EQ(pmc_load_socket_library(), PMC_OK);
    CPmcNetworkServiceV6 v6(pmc_socket_api());
    CPmcNetworkServiceV4 v4(pmc_socket_api());
    // The casts give both elements one type, which the braced list needs for its element type to
    // be deduced.
    for (IPmcNetworkService* service : {static_cast<IPmcNetworkService*>(&v6), static_cast<IPmcNetworkService*>(&v4)}) {
        IPmcPtrList<IPmcNetworkAddress>* list = nullptr;
        ASSERT_EQ(service->get_addresses_by_name("localhost", &list), PMC_OK);
        ASSERT_NE(list, nullptr);
        // A host may map localhost to more than one address, so only a lower limit is checked.
        EXPECT_GE(list->get_count(), 1u);
        list->release();
        unsigned short port = 0;
        EXPECT_EQ(service->get_service_port("snmp", 1, &port), PMC_OK);
        EXPECT_EQ(port, 161);
    }
}

TEST(NetworkAddress, SetAddressKeepsProtocolAndLowersHexDigits)
{
    int error = 0;
    // Created without text or protocol. The first accepted set_address fixes the protocol, and
    // from then on texts of another protocol are refused.
    Address a(pmc_create_network_address(&error));
    ASSERT_EQ(error, PMC_OK);
    EXPECT_EQ(a->get_text_object(), nullptr);
    EXPECT_EQ(a->set_address(nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(a->set_address("FE80::ABCD"), PMC_OK);
    EXPECT_STREQ(pmc_address_text(a.get()), "fe80::abcd");
    EXPECT_EQ(a->get_protocol(), IPmcNetworkAddress::PROTOCOL_UDP6);
    // Another protocol's text is refused and nothing changes.
    EXPECT_EQ(a->set_address("10.0.0.1"), PMC_E_INVALID_ARG);
    EXPECT_STREQ(pmc_address_text(a.get()), "fe80::abcd");
    // A host name is not an address text.
    EXPECT_EQ(a->set_address("printer"), PMC_E_FAILED);
    EXPECT_EQ(a->set("PRINTER", 0, 0), PMC_OK);  // set stores without checking, A-F only lowered
    // Of the letters in PRINTER only E lies between A and F, so it alone is lowered.
    EXPECT_STREQ(pmc_address_text(a.get()), "PRINTeR");
    EXPECT_FALSE(a->is_valid());
}

TEST(NetworkAddress, EqualsNormalisesAndIgnoresAZeroPortOfTheOther)
{
    Address a = make("::1", 161);
    Address same_long = make("0:0:0:0:0:0:0:1", 161);
    Address no_port = make("::1", 0);
    Address other_port = make("::1", 162);
    Address v4 = make("127.0.0.1", 161);
    EXPECT_TRUE(a->equals(same_long.get()));
    EXPECT_TRUE(a->equals(no_port.get()));
    // The comparison is not symmetric. A zero port in the argument matches any port, but a zero
    // port in the object itself is compared like any other, so 0 against 161 fails here while the
    // reverse above succeeds.
    EXPECT_FALSE(no_port->equals(a.get()));
    EXPECT_FALSE(a->equals(other_port.get()));
    EXPECT_FALSE(a->equals(v4.get()));
    EXPECT_FALSE(a->equals(nullptr));

    IPmcNetworkAddress* copy = nullptr;
    ASSERT_EQ(a->clone(&copy), PMC_OK);
    // clone() hands over a separate object that needs its own release.
    Address owned(copy);
    EXPECT_TRUE(owned->equals(a.get()));
    EXPECT_EQ(owned->get_port(), 161);
    EXPECT_EQ(a->clone(nullptr), PMC_E_INVALID_ARG);

    CPmcByteString* text = nullptr;
    int protocol = 0;
    unsigned short port = 0;
    ASSERT_EQ(a->get(&text, &protocol, &port), PMC_OK);
    EXPECT_STREQ(text->c_str(), "::1");
    // get() hands out a text object other than the one the address holds, and the caller releases
    // it; the object from get_text_object() is not released here.
    EXPECT_NE(text, a->get_text_object());
    text->release();
    EXPECT_EQ(protocol, 4);
    EXPECT_EQ(port, 161);

    EXPECT_EQ(a->normalize(), PMC_OK);
    // normalize() rewrites the stored text in place: "0:0::1" is kept as given by the creation and
    // becomes "::1" only after the call.
    Address b = make("0:0::1", 0);
    EXPECT_EQ(b->normalize(), PMC_OK);
    EXPECT_STREQ(pmc_address_text(b.get()), "::1");
}

TEST(NetworkService, ProcessServiceHelpers)
{
    bool yes = false;
    EXPECT_EQ(pmc_is_address_text("10.0.0.1", &yes), PMC_OK);
    EXPECT_TRUE(yes);
    // A host name is reported through the result code, so a caller must check that before reading
    // yes.
    EXPECT_EQ(pmc_is_address_text("printer", &yes), PMC_E_FAILED);
    EXPECT_EQ(pmc_is_same_address("::1", "0::0:1", &yes), PMC_OK);
    EXPECT_TRUE(yes);
    EXPECT_EQ(pmc_is_same_address("10.0.0.1", "10.0.0.2", &yes), PMC_OK);
    EXPECT_FALSE(yes);
    int error = 0;
    // Creation from text does not look names up: a host name gives a null pointer and
    // PMC_E_FAILED.
    EXPECT_EQ(pmc_create_network_address_from_text("printer", 161, &error), nullptr);
    EXPECT_EQ(error, PMC_E_FAILED);
}

TEST(NetworkService, TransportsAdaptersAndLocalAddresses)
{
    IPmcNetworkService* service = nullptr;
    ASSERT_EQ(pmc_get_network_service(&service), PMC_OK);
    // Starts true, so the false expected for IPX must have been written by the call.
    bool available = true;
    EXPECT_EQ(service->is_transport_available(IPmcNetworkAddress::PROTOCOL_IPX, &available), PMC_OK);
    EXPECT_FALSE(available);  // no IPX stack here
    EXPECT_EQ(service->is_transport_available(IPmcNetworkAddress::PROTOCOL_RESERVED, &available), PMC_OK);
    EXPECT_FALSE(available);
    EXPECT_EQ(service->is_transport_available(IPmcNetworkAddress::PROTOCOL_UDP, nullptr), PMC_E_INVALID_ARG);
    int count = -1;
    EXPECT_EQ(service->get_adapter_count(IPmcNetworkAddress::PROTOCOL_UDP, &count), PMC_OK);
    // The number depends on the machine, so the test asks only that the -1 was replaced by a
    // possible count.
    EXPECT_GE(count, 0);
    // Asking whether IPX is available is a valid question answered with false, but asking for its
    // adapters is an argument error.
    EXPECT_EQ(service->get_adapter_count(IPmcNetworkAddress::PROTOCOL_IPX, &count), PMC_E_INVALID_ARG);

    struct Case {
        const char* destination;
        const char* local;
    } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"127.0.0.42", "127.0.0.1"}, {"::1", "::1"}};
    for (const Case& c : cases) {
        Address destination = make(c.destination, 161);
        IPmcNetworkAddress* local = nullptr;
        ASSERT_EQ(service->get_local_address_for(destination.get(), &local), PMC_OK) << c.destination;
        Address owned(local);
        EXPECT_STREQ(pmc_address_text(local), c.local);
        // The local address takes over the port of the destination.
        EXPECT_EQ(local->get_port(), 161);
    }
    // An IPX text still makes a valid address object; it is the lookup of a local address that
    // refuses the protocol.
    Address ipx = make("00000000:000000000001", 36879);
    IPmcNetworkAddress* local = nullptr;
    EXPECT_EQ(service->get_local_address_for(ipx.get(), &local), PMC_E_NOT_SUPPORTED);
    EXPECT_EQ(service->get_local_address(IPmcNetworkAddress::PROTOCOL_IPX, &local), PMC_E_NOT_SUPPORTED);
    CPmcByteString* mac = nullptr;
    // The address is from a range reserved for documentation, so no adapter is expected to carry
    // it and the lookup finds no value.
    EXPECT_EQ(service->get_mac_address(IPmcNetworkAddress::PROTOCOL_UDP, "203.0.113.77", &mac), PMC_E_NO_VALUE);
    EXPECT_EQ(service->get_mac_address(IPmcNetworkAddress::PROTOCOL_IPX, "x", &mac), PMC_E_INVALID_ARG);
}
