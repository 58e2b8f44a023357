// Tests of the local route choice over tables given by a test provider, and of the host's tables.
#include "snmp/core/pmc_result.h"
#include "snmp/transport/pmc_network_address.h"
#include "snmp/transport/route_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Packs four parts into one number with the first part highest, so ip(10, 1, 0, 4) is 0x0a010004
// and a mask can be applied with a plain AND.
std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return (a << 24) | (b << 16) | (c << 8) | d; }

// Only the fields the cases vary; get_route_table fills the rest of an entry with fixed values.
struct Route {
    std::uint32_t destination, mask;
    std::int32_t if_index;
};
struct Local {
    std::int32_t if_index;
    std::uint32_t address;
};

// Stands in for the host's tables. Each call builds a new array from the two lists and only reads
// them, so several threads may ask at the same time as long as nobody changes the lists.
class FakeProvider final : public IPmcLocalMibProvider {
public:
    FakeProvider(std::vector<Route> routes, std::vector<Local> addresses) : routes_(std::move(routes)), addresses_(std::move(addresses)) {}
    CPmcPtrArray<PmcRouteEntry>* get_route_table(int* err) override
    {
        auto* array = new CPmcPtrArray<PmcRouteEntry>();
        for (const Route& r : routes_) {
            // Memory from calloc has to go back through free, so a switch to new here would have
            // to agree with how the array disposes of its entries.
            auto* e = static_cast<PmcRouteEntry*>(std::calloc(1, sizeof(PmcRouteEntry)));
            *e = {r.destination, r.mask, 0, 3, r.if_index};
            array->add_tail(e);
        }
        *err = 0;
        return array;
    }
    // The comma expression first clears the error and then returns 0.
    int get_interface_count(int* err) override { return *err = 0, 0; }
    CPmcPtrArray<PmcInterfaceEntry>* get_interface_table(int* err) override { return *err = 0, new CPmcPtrArray<PmcInterfaceEntry>(); }
    CPmcPtrArray<PmcAddressEntry>* get_address_table(int* err) override
    {
        auto* array = new CPmcPtrArray<PmcAddressEntry>();
        for (const Local& l : addresses_) {
            auto* e = static_cast<PmcAddressEntry*>(std::calloc(1, sizeof(PmcAddressEntry)));
            *e = {l.if_index, 0xffffff00u, 1, l.address};
            array->add_tail(e);
        }
        *err = 0;
        return array;
    }

private:
    std::vector<Route> routes_;
    std::vector<Local> addresses_;
};

// The local address chosen for a destination, or the error code as text.
std::string choose(CPmcRouteTable& table, const char* destination)
{
    int error = 0;
    IPmcNetworkAddress* to = pmc_create_network_address_from_text(destination, 161, &error);
    // No case expects "bad", so a mistyped destination fails its comparison instead of passing for
    // a routing result.
    if (!to) return "bad";
    IPmcNetworkAddress* local = nullptr;
    const int result = table.find_local_address(to, &local);
    // Released before the result is looked at, so the error path does not leak it.
    to->release();
    if (result != PMC_OK) return std::to_string(result);
    std::string text = pmc_address_text(local);
    EXPECT_EQ(local->get_port(), 161);
    local->release();
    return text;
}

const std::vector<Local> locals = {{2, ip(192, 168, 0, 2)}, {3, ip(10, 0, 0, 3)}, {4, ip(10, 1, 0, 4)}};

}  // namespace

TEST(RouteTable, HostRouteThenLongestMaskThenDefault)
{
    struct Case {
        const char* name;
        std::vector<Route> routes;
        const char* destination;
        const char* expected;
    } cases[] = {
        {"longer mask wins", {{ip(10, 0, 0, 0), ip(255, 0, 0, 0), 3}, {ip(10, 1, 0, 0), ip(255, 255, 0, 0), 4}}, "10.1.2.3", "10.1.0.4"},
        {"only the short mask matches", {{ip(10, 0, 0, 0), ip(255, 0, 0, 0), 3}, {ip(10, 1, 0, 0), ip(255, 255, 0, 0), 4}}, "10.2.0.1", "10.0.0.3"},
        {"equal masks: first wins", {{ip(10, 0, 0, 0), ip(255, 0, 0, 0), 3}, {ip(10, 0, 0, 0), ip(255, 0, 0, 0), 4}}, "10.9.9.9", "10.0.0.3"},
        {"exact destination before masks", {{ip(10, 1, 0, 0), ip(255, 255, 0, 0), 3}, {ip(10, 1, 0, 0), ip(255, 255, 255, 0), 4}}, "10.1.0.0", "10.0.0.3"},
        {"default route", {{0, 0, 2}}, "172.16.5.5", "192.168.0.2"},
        {"no route", {{ip(10, 0, 0, 0), ip(255, 0, 0, 0), 3}}, "172.16.5.5", "-1"},
        {"empty table", {}, "10.0.0.1", "-1"},
        {"interface without address", {{ip(10, 0, 0, 0), ip(255, 0, 0, 0), 9}}, "10.0.0.1", "-2"},
    };
    for (const Case& c : cases) {
        CPmcRouteTable table(new FakeProvider(c.routes, locals));
        EXPECT_EQ(choose(table, c.destination), c.expected) << c.name;
    }
}

TEST(RouteTable, RefusesOtherProtocolsAndInvalidDestinations)
{
    // The default route would match any IPv4 destination, so the refusals below come from the
    // destination itself and not from a missing route.
    CPmcRouteTable table(new FakeProvider({{0, 0, 2}}, locals));
    EXPECT_EQ(choose(table, "00000000:000000000001"), "-5");
    EXPECT_EQ(choose(table, "::1"), "-5");
    int error = 0;
    IPmcNetworkAddress* invalid = pmc_create_network_address(&error);
    // set() stores the text unchecked, which is how an address with an IPv4 protocol but an
    // unusable text can be made.
    invalid->set("printer", 1, 161);
    IPmcNetworkAddress* local = nullptr;
    EXPECT_EQ(table.find_local_address(invalid, &local), PMC_E_INVALID_ARG);
    EXPECT_EQ(table.find_local_address(nullptr, &local), PMC_E_INVALID_ARG);
    invalid->release();
}

TEST(RouteTable, SearchesOnSeveralThreadsAtOnce)
{
    // One table is shared by all threads, and neighbouring threads ask for different destinations,
    // so a result leaking from one search into another shows up as a wrong address.
    CPmcRouteTable table(new FakeProvider({{ip(10, 0, 0, 0), ip(255, 0, 0, 0), 3}, {ip(10, 1, 0, 0), ip(255, 255, 0, 0), 4}}, locals));
    std::vector<std::thread> threads;
    // One counter per thread, sized before the threads start, so counting needs no lock; the
    // values are read only after the joins.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k)
                if (choose(table, t % 2 ? "10.1.2.3" : "10.2.0.1") != (t % 2 ? "10.1.0.4" : "10.0.0.3")) ++wrong[t];
        });
    for (std::thread& t : threads) t.join();
    for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(RouteTable, HostTablesReachLoopback)
{
    // Without a provider argument the table works on the host's own tables.
    CPmcRouteTable table;
    EXPECT_EQ(choose(table, "127.0.0.1"), "127.0.0.1");
    int error = -9;
    std::unique_ptr<CPmcPtrArray<PmcInterfaceEntry>> interfaces(table.get_interface_table(&error));
    ASSERT_EQ(error, PMC_OK);
    // Two separate reads of the host, which agree as long as no interface comes or goes between
    // them.
    EXPECT_EQ(static_cast<int>(interfaces->get_count()), table.get_interface_count(&error));
    bool loopback = false;
    // 24 is the IANA interface type for software loopback and "lo" the name Linux gives that
    // interface; both must hold for the same entry.
    for (unsigned k = 0; k < interfaces->get_count(); ++k)
        loopback |= interfaces->get_at(k)->if_type == 24 && std::string(interfaces->get_at(k)->description) == "lo";
    EXPECT_TRUE(loopback);
}
