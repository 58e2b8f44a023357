// Local routes and interfaces: which local IPv4 address reaches a destination.
#pragma once

#include "snmp/core/pmc_network_address.h"
#include "snmp/transport/pmc_socket_api.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct PmcRouteEntry {
    std::uint32_t destination;  // host order: first octet most significant
    std::uint32_t mask;
    std::uint32_t next_hop;
    std::int32_t type;
    std::int32_t if_index;
};

struct PmcInterfaceEntry {
    char* description;  // owned: the received octets and a terminator
    std::int32_t if_index;
    std::int32_t if_type;
};

struct PmcAddressEntry {
    std::int32_t if_index;
    std::uint32_t mask;       // host order
    std::int32_t broadcast;   // as the source gives it
    std::uint32_t address;    // host order
};

void pmc_dispose_entry(PmcRouteEntry* entry);
void pmc_dispose_entry(PmcInterfaceEntry* entry);
void pmc_dispose_entry(PmcAddressEntry* entry);

// The owning array in which the tables travel; elements stay in the order added.
template <class T>
class CPmcPtrArray {
public:
    CPmcPtrArray() = default;
    virtual ~CPmcPtrArray() { remove_all(); }
    CPmcPtrArray(const CPmcPtrArray&) = delete;
    CPmcPtrArray& operator=(const CPmcPtrArray&) = delete;

    virtual bool is_empty() const { return items_.empty(); }
    virtual unsigned get_count() const { return static_cast<unsigned>(items_.size()); }
    virtual T* get_at(unsigned index) const { return index < items_.size() ? items_[index] : nullptr; }
    virtual T* get_first() const { return get_at(0); }
    virtual void remove_all()
    {
        while (!items_.empty()) remove_last();
    }
    virtual void remove_last()
    {
        if (items_.empty()) return;
        T* last = items_.back();
        items_.pop_back();
        pmc_dispose_entry(last);
    }
    // A null element is ignored; false when memory runs out (the element is then disposed of).
    virtual bool add_tail(T* element)
    {
        if (!element) return true;
        try {
            items_.push_back(element);
        } catch (...) {
            pmc_dispose_entry(element);
            return false;
        }
        return true;
    }

private:
    std::vector<T*> items_;
};

class IPmcLocalMibProvider {
public:
    virtual ~IPmcLocalMibProvider() = default;
    virtual CPmcPtrArray<PmcRouteEntry>* get_route_table(int* err) = 0;
    virtual int get_interface_count(int* err) = 0;
    virtual CPmcPtrArray<PmcInterfaceEntry>* get_interface_table(int* err) = 0;
    virtual CPmcPtrArray<PmcAddressEntry>* get_address_table(int* err) = 0;
};

// A system library bound by name; the base of both providers.
class CPmcDynamicLibrary {
public:
    virtual ~CPmcDynamicLibrary();
    virtual const char* get_library_name() const = 0;
    virtual int bind_functions() = 0;

    // 0 once bound, -10 when the library does not load, else the binding's code.
    int load();

protected:
    PmcModule module_ = nullptr;
    bool bound_ = false;
};

// Tables from the IP Helper's GetIpForwardTable, GetNumberOfInterfaces, GetIfTable, GetIpAddrTable.
class CPmcIpHelperProvider final : public CPmcDynamicLibrary, public IPmcLocalMibProvider {
public:
    const char* get_library_name() const override { return "iphlpapi.dll"; }
    int bind_functions() override;
    CPmcPtrArray<PmcRouteEntry>* get_route_table(int* err) override;
    int get_interface_count(int* err) override;
    CPmcPtrArray<PmcInterfaceEntry>* get_interface_table(int* err) override;
    CPmcPtrArray<PmcAddressEntry>* get_address_table(int* err) override;

private:
    DWORD (*get_ip_forward_table_)(iphlpapi::MIB_IPFORWARDTABLE*, ULONG*, BOOL) = nullptr;
    DWORD (*get_number_of_interfaces_)(DWORD*) = nullptr;
    DWORD (*get_if_table_)(iphlpapi::MIB_IFTABLE*, ULONG*, BOOL) = nullptr;
    DWORD (*get_ip_addr_table_)(iphlpapi::MIB_IPADDRTABLE*, ULONG*, BOOL) = nullptr;
};

// The MIB-II extension agent "inetmib1.dll". This platform has none, so it never loads and
// the route table then reports -8.
class CPmcInetMibProvider final : public CPmcDynamicLibrary, public IPmcLocalMibProvider {
public:
    const char* get_library_name() const override { return "inetmib1.dll"; }
    int bind_functions() override;
    CPmcPtrArray<PmcRouteEntry>* get_route_table(int* err) override;
    int get_interface_count(int* err) override;
    CPmcPtrArray<PmcInterfaceEntry>* get_interface_table(int* err) override;
    CPmcPtrArray<PmcAddressEntry>* get_address_table(int* err) override;
};

class CPmcRouteTable final : public IPmcLocalMibProvider {
public:
    // With a provider (owned) the table uses it; without, it picks a system one on first use.
    explicit CPmcRouteTable(IPmcLocalMibProvider* provider = nullptr) : provider_(provider) {}
    ~CPmcRouteTable() override;
    CPmcRouteTable(const CPmcRouteTable&) = delete;
    CPmcRouteTable& operator=(const CPmcRouteTable&) = delete;

    CPmcPtrArray<PmcRouteEntry>* get_route_table(int* err) override;
    int get_interface_count(int* err) override;
    CPmcPtrArray<PmcInterfaceEntry>* get_interface_table(int* err) override;
    CPmcPtrArray<PmcAddressEntry>* get_address_table(int* err) override;

    // The local IPv4 address that reaches the destination, as a new address with the
    // destination's protocol and port. Safe to call from several threads at once.
    int find_local_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out);

private:
    IPmcLocalMibProvider* choose_provider();

    std::mutex lock_;
    IPmcLocalMibProvider* provider_;
};

// The process's route table, made on first use.
int pmc_get_route_table(CPmcRouteTable** out);
