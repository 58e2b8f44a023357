// The local route table: host route, then longest mask, then default route; and its providers.
#include "snmp/transport/route_table.h"

#include "snmp/core/pmc_result.h"
#include "snmp/transport/pmc_network_address.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// Finds the local IPv4 address from which a destination is reached, using the system's route and
// address tables. A provider copies each system table into an owning array of entries, with
// addresses turned to host order, and CPmcRouteTable picks the provider on first use and forwards
// table requests to it. The search takes the routes, chooses one in up to three passes and maps
// its interface index to an address. Callers of the table getters own the returned arrays, while
// the process-wide route table stays owned by its holder.
void pmc_dispose_entry(PmcRouteEntry* entry) { std::free(entry); }

void pmc_dispose_entry(PmcInterfaceEntry* entry)
{
    if (!entry) return;
    // The description is a separate malloc block, so it goes before the entry that points to it.
    // It may be null, which free accepts.
    std::free(entry->description);
    std::free(entry);
}

void pmc_dispose_entry(PmcAddressEntry* entry) { std::free(entry); }

namespace {

std::uint32_t reversed(DWORD network_order) { return __builtin_bswap32(network_order); }

template <class T>
T* new_entry()
{
    // Entries come from calloc because pmc_dispose_entry releases them with free; new must not be
    // used here. Zeroed memory also leaves pointer fields null until they are set.
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// The two-call table protocol of the IP Helper: no buffer, then one of the size asked for.
template <class Table>
int fetch_table(DWORD (*get)(Table*, ULONG*, BOOL), std::unique_ptr<unsigned char[]>& buffer, Table** out)
{
    *out = nullptr;
    ULONG size = 0;
    const DWORD first = get(nullptr, &size, TRUE);
    // The output stays null in this case, so callers must test the table pointer before reading
    // its row count; they then return an empty array, not an error.
    if (first == ERROR_SUCCESS) return PMC_OK;  // empty table
    if (first != ERROR_INSUFFICIENT_BUFFER) return PMC_E_LOAD_FAILED;
    buffer.reset(new (std::nothrow) unsigned char[size]);
    if (!buffer) return PMC_E_NO_MEMORY;
    // If the table has outgrown the buffer since the first call, this fails and the error is
    // passed on without another attempt. The caller's buffer owns the memory, so the table pointer
    // is valid only as long as that buffer lives.
    if (get(reinterpret_cast<Table*>(buffer.get()), &size, TRUE) != ERROR_SUCCESS) return PMC_E_LOAD_FAILED;
    *out = reinterpret_cast<Table*>(buffer.get());
    return PMC_OK;
}

// Writes the error code only on failure; the caller sets PMC_OK itself once the whole table has
// been copied.
template <class Entry>
CPmcPtrArray<Entry>* new_array(int* err)
{
    auto* array = new (std::nothrow) CPmcPtrArray<Entry>();
    if (!array && err) *err = PMC_E_NO_MEMORY;
    return array;
}

template <class Entry>
CPmcPtrArray<Entry>* fail(CPmcPtrArray<Entry>* array, int* err, int code)
{
    // Deleting the array also disposes of the entries added so far, so a half-copied table is
    // never handed out.
    delete array;
    if (err) *err = code;
    return nullptr;
}

// The first address entry of the interface, or null.
const PmcAddressEntry* address_of(const CPmcPtrArray<PmcAddressEntry>& addresses, std::int32_t if_index)
{
    for (unsigned k = 0; k < addresses.get_count(); ++k)
        if (addresses.get_at(k)->if_index == if_index) return addresses.get_at(k);
    return nullptr;
}

}  // namespace

// ---- CPmcDynamicLibrary ----

CPmcDynamicLibrary::~CPmcDynamicLibrary()
{
    // Only a bound library is released; the derived object is already gone at this point, so no
    // virtual function may be needed here.
    if (bound_) pmc_free_library(module_, 0);
}

// Calls the derived class for the library name and the binding, so it must run on a fully
// constructed object and not from a base constructor.
int CPmcDynamicLibrary::load()
{
    if (bound_) return PMC_OK;
    // A module kept from an earlier call whose binding failed is used again, and only the binding
    // is repeated.
    if (!module_) {
        module_ = pmc_load_library(get_library_name(), 2);
        if (!module_) return PMC_E_LOAD_FAILED;
    }
    const int result = bind_functions();
    if (result == PMC_OK) bound_ = true;
    return result;
}

// ---- CPmcIpHelperProvider ----

int CPmcIpHelperProvider::bind_functions()
{
    get_ip_forward_table_ = reinterpret_cast<decltype(get_ip_forward_table_)>(net_find_export(module_, "GetIpForwardTable"));
    get_number_of_interfaces_ =
        reinterpret_cast<decltype(get_number_of_interfaces_)>(net_find_export(module_, "GetNumberOfInterfaces"));
    get_if_table_ = reinterpret_cast<decltype(get_if_table_)>(net_find_export(module_, "GetIfTable"));
    get_ip_addr_table_ = reinterpret_cast<decltype(get_ip_addr_table_)>(net_find_export(module_, "GetIpAddrTable"));
    // All four functions are required. With one missing, load fails and choose_provider drops this
    // provider, so fetch_table is not handed a null function through the route table.
    return get_ip_forward_table_ && get_number_of_interfaces_ && get_if_table_ && get_ip_addr_table_
               ? PMC_OK
               : PMC_E_LOAD_FAILED;
}

CPmcPtrArray<PmcRouteEntry>* CPmcIpHelperProvider::get_route_table(int* err)
{
    // The system's rows live in this buffer and vanish on return, which is why each row is copied
    // into an entry of its own.
    std::unique_ptr<unsigned char[]> buffer;
    iphlpapi::MIB_IPFORWARDTABLE* table = nullptr;
    const int result = fetch_table(get_ip_forward_table_, buffer, &table);
    if (result != PMC_OK) {
        if (err) *err = result;
        return nullptr;
    }
    auto* array = new_array<PmcRouteEntry>(err);
    if (!array) return nullptr;
    for (DWORD k = 0; table && k < table->dwNumEntries; ++k) {
        const iphlpapi::MIB_IPFORWARDROW& row = table->table[k];
        auto* entry = new_entry<PmcRouteEntry>();
        // The check has to come before add_tail, which accepts a null element silently and would
        // hide the lost row.
        if (!entry) return fail(array, err, PMC_E_NO_MEMORY);
        entry->destination = reversed(row.dwForwardDest);
        entry->mask = reversed(row.dwForwardMask);
        entry->next_hop = reversed(row.dwForwardNextHop);
        entry->type = static_cast<std::int32_t>(row.dwForwardType);
        entry->if_index = static_cast<std::int32_t>(row.dwForwardIfIndex);
        // On failure add_tail has already disposed of the entry, so only the array is left to
        // delete; freeing the entry here would free it twice.
        if (!array->add_tail(entry)) return fail(array, err, PMC_E_NO_MEMORY);
    }
    if (err) *err = PMC_OK;
    return array;
}

int CPmcIpHelperProvider::get_interface_count(int* err)
{
    DWORD count = 0;
    const bool ok = get_number_of_interfaces_ && get_number_of_interfaces_(&count) == ERROR_SUCCESS;
    // A count of 0 can be a true answer or a failure, so a caller that must tell them apart has to
    // pass err.
    if (err) *err = ok ? PMC_OK : PMC_E_LOAD_FAILED;
    return ok ? static_cast<int>(count) : 0;
}

CPmcPtrArray<PmcInterfaceEntry>* CPmcIpHelperProvider::get_interface_table(int* err)
{
    std::unique_ptr<unsigned char[]> buffer;
    iphlpapi::MIB_IFTABLE* table = nullptr;
    const int result = fetch_table(get_if_table_, buffer, &table);
    if (result != PMC_OK) {
        if (err) *err = result;
        return nullptr;
    }
    auto* array = new_array<PmcInterfaceEntry>(err);
    if (!array) return nullptr;
    for (DWORD k = 0; table && k < table->dwNumEntries; ++k) {
        const iphlpapi::MIB_IFROW& row = table->table[k];
        auto* entry = new_entry<PmcInterfaceEntry>();
        // The reported length is capped at the size of the row's field, so the copy below cannot
        // read past it. The extra byte allocated next is for the terminator, which the source
        // octets need not contain.
        const DWORD length = row.dwDescrLen < sizeof row.bDescr ? row.dwDescrLen : sizeof row.bDescr;
        char* description = entry ? static_cast<char*>(std::malloc(length + 1)) : nullptr;
        // One test covers both allocations, since the description stays null when the entry could
        // not be made. The entry is not in the array yet and has to be freed here.
        if (!description) {
            std::free(entry);
            return fail(array, err, PMC_E_NO_MEMORY);
        }
        std::memcpy(description, row.bDescr, length);
        description[length] = '\0';
        entry->description = description;
        // The index is what ties the three tables together: routes and addresses name their
        // interface by the same number.
        entry->if_index = static_cast<std::int32_t>(row.dwIndex);
        entry->if_type = static_cast<std::int32_t>(row.dwType);
        if (!array->add_tail(entry)) return fail(array, err, PMC_E_NO_MEMORY);
    }
    if (err) *err = PMC_OK;
    return array;
}

CPmcPtrArray<PmcAddressEntry>* CPmcIpHelperProvider::get_address_table(int* err)
{
    std::unique_ptr<unsigned char[]> buffer;
    iphlpapi::MIB_IPADDRTABLE* table = nullptr;
    const int result = fetch_table(get_ip_addr_table_, buffer, &table);
    if (result != PMC_OK) {
        if (err) *err = result;
        return nullptr;
    }
    auto* array = new_array<PmcAddressEntry>(err);
    if (!array) return nullptr;
    for (DWORD k = 0; table && k < table->dwNumEntries; ++k) {
        const iphlpapi::MIB_IPADDRROW& row = table->table[k];
        auto* entry = new_entry<PmcAddressEntry>();
        if (!entry) return fail(array, err, PMC_E_NO_MEMORY);
        entry->if_index = static_cast<std::int32_t>(row.dwIndex);
        entry->mask = reversed(row.dwMask);
        // Kept without the byte swap the neighbouring fields get, since it is not treated as a
        // host-order address.
        entry->broadcast = static_cast<std::int32_t>(row.dwBCastAddr);
        entry->address = reversed(row.dwAddr);
        if (!array->add_tail(entry)) return fail(array, err, PMC_E_NO_MEMORY);
    }
    if (err) *err = PMC_OK;
    return array;
}

// ---- CPmcInetMibProvider ----

int CPmcInetMibProvider::bind_functions()
{
    const char* const names[] = {"SnmpExtensionInit", "SnmpExtensionInitEx", "SnmpExtensionQuery", "SnmpExtensionTrap"};
    for (const char* name : names)
        if (!net_find_export(module_, name)) return PMC_E_LOAD_FAILED;
    return PMC_E_LOAD_FAILED;  // no extension agent to initialise on this platform
}

CPmcPtrArray<PmcRouteEntry>* CPmcInetMibProvider::get_route_table(int* err)
{
    // Answers with the same code and null result as a failed table read, so callers need no
    // special case for this provider.
    if (err) *err = PMC_E_LOAD_FAILED;
    return nullptr;
}

int CPmcInetMibProvider::get_interface_count(int* err)
{
    if (err) *err = PMC_E_LOAD_FAILED;
    return 0;
}

CPmcPtrArray<PmcInterfaceEntry>* CPmcInetMibProvider::get_interface_table(int* err)
{
    if (err) *err = PMC_E_LOAD_FAILED;
    return nullptr;
}

CPmcPtrArray<PmcAddressEntry>* CPmcInetMibProvider::get_address_table(int* err)
{
    if (err) *err = PMC_E_LOAD_FAILED;
    return nullptr;
}

// ---- CPmcRouteTable ----

CPmcRouteTable::~CPmcRouteTable() { delete provider_; }

// Returns the provider in use, or tries the IP Helper first and the extension agent second. The
// lock keeps two threads from each installing one. A provider is not replaced once set, so the
// pointer stays good after the lock is released, for as long as the route table lives. If neither
// loads, nothing is remembered and the next call tries again.
IPmcLocalMibProvider* CPmcRouteTable::choose_provider()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (provider_) return provider_;
    if (auto* helper = new (std::nothrow) CPmcIpHelperProvider()) {
        // Stored only after load succeeds, so other threads never get a provider with unbound
        // functions.
        if (helper->load() == PMC_OK) return provider_ = helper;
        delete helper;
    }
    if (auto* agent = new (std::nothrow) CPmcInetMibProvider()) {
        if (agent->load() == PMC_OK) return provider_ = agent;
        delete agent;
    }
    return nullptr;
}

CPmcPtrArray<PmcRouteEntry>* CPmcRouteTable::get_route_table(int* err)
{
    // The lock is held only while choosing; the table itself is read outside it, so slow reads do
    // not block one another here.
    if (IPmcLocalMibProvider* p = choose_provider()) return p->get_route_table(err);
    if (err) *err = PMC_E_NOT_READY;
    return nullptr;
}

int CPmcRouteTable::get_interface_count(int* err)
{
    if (IPmcLocalMibProvider* p = choose_provider()) return p->get_interface_count(err);
    if (err) *err = PMC_E_NOT_READY;
    return 0;
}

CPmcPtrArray<PmcInterfaceEntry>* CPmcRouteTable::get_interface_table(int* err)
{
    if (IPmcLocalMibProvider* p = choose_provider()) return p->get_interface_table(err);
    if (err) *err = PMC_E_NOT_READY;
    return nullptr;
}

CPmcPtrArray<PmcAddressEntry>* CPmcRouteTable::get_address_table(int* err)
{
    if (IPmcLocalMibProvider* p = choose_provider()) return p->get_address_table(err);
    if (err) *err = PMC_E_NOT_READY;
    return nullptr;
}

// Searches in three passes: a route whose destination equals the target, then the matching route
// with the largest mask, then a route with destination 0. A later pass runs only while no local
// address has been found. The output is set to null once the arguments are accepted and filled
// only on success; when the arguments are refused it is left untouched.
int CPmcRouteTable::find_local_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out)
{
    if (!destination || !out || !destination->is_valid()) return PMC_E_INVALID_ARG;
    if (destination->get_protocol() != IPmcNetworkAddress::PROTOCOL_UDP) return PMC_E_NOT_SUPPORTED;
    *out = nullptr;

    // The tables of one search belong to that call alone, so searches on several threads
    // never free each other's tables.
    int result = PMC_OK;
    std::unique_ptr<CPmcPtrArray<PmcRouteEntry>> routes(get_route_table(&result));
    // A null table without an error code still has to be reported as a failure, hence the
    // substitute code.
    if (!routes) return result != PMC_OK ? result : PMC_E_NOT_READY;
    std::unique_ptr<CPmcPtrArray<PmcAddressEntry>> addresses;
    // Maps a route to the address of its interface. The address table is fetched at the first
    // matching route and kept for the rest of this search, so a search without a match never reads
    // it. An interface without an address entry gives PMC_E_INVALID_ARG, which ends the search.
    auto local_of = [&](const PmcRouteEntry* route, std::uint32_t* local) -> int {
        if (!addresses) {
            int code = PMC_OK;
            addresses.reset(get_address_table(&code));
            if (!addresses) return code != PMC_OK ? code : PMC_E_NOT_READY;
        }
        const PmcAddressEntry* entry = address_of(*addresses, route->if_index);
        if (!entry) return PMC_E_INVALID_ARG;
        *local = entry->address;
        return PMC_OK;
    };

    unsigned parts[4] = {};
    std::sscanf(pmc_address_text(destination), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    const std::uint32_t target = (parts[0] << 24) | ((parts[1] & 0xff) << 16) | ((parts[2] & 0xff) << 8) | (parts[3] & 0xff);

    // Zero stands for "nothing found yet" and decides whether the next pass runs.
    std::uint32_t local = 0;
    for (unsigned k = 0; k < routes->get_count(); ++k) {
        const PmcRouteEntry* route = routes->get_at(k);
        // The mask is not looked at here; the first entry with an equal destination wins, in table
        // order.
        if (route->destination != target) continue;
        if ((result = local_of(route, &local)) != PMC_OK) return result;
        break;
    }
    if (local == 0) {
        std::uint32_t best_mask = 0;
        for (unsigned k = 0; k < routes->get_count(); ++k) {
            const PmcRouteEntry* route = routes->get_at(k);
            if (route->mask <= best_mask || (route->destination & route->mask) != (target & route->mask)) continue;
            if ((result = local_of(route, &local)) != PMC_OK) return result;
            best_mask = route->mask;
        }
    }
    if (local == 0) {
        for (unsigned k = 0; k < routes->get_count(); ++k) {
            const PmcRouteEntry* route = routes->get_at(k);
            // Destination 0 marks the default route; with several of them the first in the table
            // is used, as metrics are not part of the entries.
            if (route->destination != 0) continue;
            if ((result = local_of(route, &local)) != PMC_OK) return result;
            break;
        }
    }
    if (local == 0) return PMC_E_FAILED;

    IPmcNetworkAddress* address = pmc_create_network_address(&result);
    if (!address) return result;
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", local >> 24, (local >> 16) & 0xff, (local >> 8) & 0xff, local & 0xff);
    result = address->set(text, destination->get_protocol(), destination->get_port());
    if (result != PMC_OK) {
        // The new address has not been handed out yet, so its reference must be given up here; the
        // caller's pointer stays null.
        address->release();
        return result;
    }
    *out = address;
    return PMC_OK;
}

namespace {

// Owns the process's route table and deletes it when static objects are destroyed, so pointers to
// the table must not be used after that.
struct RouteTableHolder {
    std::mutex lock;
    CPmcRouteTable* table = nullptr;
    ~RouteTableHolder() { delete table; }
};

RouteTableHolder& route_table_holder()
{
    static RouteTableHolder holder;
    return holder;
}

}  // namespace

// Lends out the shared table: callers must not delete it. Creation happens under the holder's
// lock, so all threads get the same object.
int pmc_get_route_table(CPmcRouteTable** out)
{
    if (!out) return PMC_E_INVALID_ARG;
    RouteTableHolder& holder = route_table_holder();
    std::lock_guard<std::mutex> hold(holder.lock);
    // Made without a provider, so no library is loaded until the first table request. If memory
    // runs out the pointer stays null and a later call tries again.
    if (!holder.table) holder.table = new (std::nothrow) CPmcRouteTable();
    if (!holder.table) return PMC_E_NO_MEMORY;
    *out = holder.table;
    return PMC_OK;
}
