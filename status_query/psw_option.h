// The exported option classes: a printer's installed options and identity, asked by option name.
#pragma once

#include <cstdint>

#include "snmp/client/pmc_get_data.h"
#include "snmp/core/pmc_network_address.h"
#include "status_query/psw_client.h"

// Declares the classes through which callers outside the library ask a printer for its installed
// options. The abstract base holds the connection settings, the readings of the last refresh and
// the by-name lookups; the derived class ties them to one printer model by checking its
// sysObjectID during Init. The members are fixed-size arrays and plain values, so a lookup costs
// no request but shows the state at the last refresh_options.
class IPSWPluginUSM;

// Keeps the class symbols visible to users of the shared library even when it is built with hidden
// visibility as the default.
#define PSW_EXPORT __attribute__((visibility("default")))

// Callers work through the virtual methods, so changes to their order or signatures affect code
// already built against this header.
class PSW_EXPORT CPSWDevCommOption {
public:
    CPSWDevCommOption();
    CPSWDevCommOption(const CPSWDevCommOption& other) = default;
    CPSWDevCommOption& operator=(const CPSWDevCommOption& other) = default;

    // Slot order is part of the exported interface: do not reorder.
    virtual void destroy();
    // Call it before Init on a derived class that contacts the printer there.
    virtual void SetCommunityStr(const char* community);
    virtual long refresh_options();
    virtual long Init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* usm,
                      unsigned long timeout, unsigned long retries, unsigned long max_size);
    // Left to the model class, because the base does not know the printer's identity; this also
    // keeps the base from being created on its own.
    virtual bool is_supported_OID(const char* oid) = 0;
    // The overload is picked by the type of value, and each type has its own set of names: a name
    // known to one overload is PMC_E_NOT_SUPPORTED in the others.
    virtual long get_option(const char* name, const char** value, int index) const;
    virtual long get_option(const char* name, unsigned long* value, int index) const;
    virtual long get_option(const char* name, long* value, int index) const;
    virtual long get_option(const char* name, bool* value, int index) const;
    virtual ~CPSWDevCommOption();

    // Limits of the arrays below; table rows beyond them are not stored, and the counts stop at
    // these values.
    static constexpr int MAX_HOST_DEVICES = 50;
    static constexpr int MAX_INPUT_TRAYS = 20;
    static constexpr int MAX_OUTPUT_TRAYS = 20;

    struct HostDevice {
        int32_t index;
        int32_t status;
        char description[64];
    };
    // One input tray as get_option reports it, with the derived values already worked out by
    // refresh_input_tray_table.
    struct InputTray {
        int32_t number;
        int32_t type;
        // A code from the medium size table, or 10000 when no size fits.
        int32_t media_size;
        int32_t media_direction;
        int32_t max_sheets;
        // 0 or more when the level is known, -1 when it cannot be worked out.
        int32_t level_percent;
        int32_t dim_feed_chosen;
        int32_t dim_xfeed_chosen;
        char name[64];
        char model[64];
        char description[256];
        char media_type[256];
    };
    struct OutputTray {
        int32_t number;
        int32_t type;
        int32_t offset_stacking;
    };

protected:
    long refresh_system_attributes();
    long get_sysLocation();
    long refresh_hrdevice_table();
    long refresh_input_tray_table();
    long refresh_output_tray_table();
    long refresh_memory_size();
    long refresh_storage_info();
    long refresh_prt_media_table();
    long refresh_netware_attributes();
    long parse_version_value();
    bool has_device_index(int index) const;
    void initialize_data();
    void MediaDimensionToMediumSize(long dim_unit, long feed, long cross_feed, long* size_code, long* direction);
    void ConvertMediumLevel(long capacity_unit, long max_capacity, long current_level, long* max_sheets,
                            long* percent);

    // Everything a request of this object needs.
    PSWRequestTarget request_target() const;
    // Reads several table columns in one go; the order of columns fixes the column numbers in
    // rows.
    long walk(const char* const* columns, std::size_t count, PSWWalkRows* rows) const;

    IPmcNetworkAddress::EProtocol m_protocol;
    char m_address[64];
    unsigned short m_port;
    unsigned long m_timeout;
    unsigned long m_retries;
    unsigned long m_max_size;
    int32_t m_version;
    PmcUsmParam m_usm;
    char m_community[256];
    // Tells a community that was never set from one set to an empty text.
    bool m_community_set;
    char m_rom_version[64];
    char m_sys_name[256];
    char m_sys_location[256];
    char m_netware_name[256];
    bool m_duplex;
    bool m_manual_feed;
    bool m_offset_stacking;
    bool m_device_105_running;
    bool m_device_108_running;
    bool m_hard_disk;
    bool m_ram_disk;
    bool m_last_output_not_center;
    int32_t m_memory_kb;
    int32_t m_version_major;
    int32_t m_version_minor;
    int32_t m_version_patch;
    // Number of valid entries at the front of m_devices; entries past it are zero after a refresh.
    int32_t m_device_count;
    HostDevice m_devices[MAX_HOST_DEVICES];
    int32_t m_input_count;
    InputTray m_inputs[MAX_INPUT_TRAYS];
    int32_t m_output_count;
    OutputTray m_outputs[MAX_OUTPUT_TRAYS];
};

class PSW_EXPORT CPSWSolvaVTCQXOption : public CPSWDevCommOption {
public:
    CPSWSolvaVTCQXOption();
    CPSWSolvaVTCQXOption(const CPSWSolvaVTCQXOption& other) = default;
    CPSWSolvaVTCQXOption& operator=(const CPSWSolvaVTCQXOption& other) = default;

    long Init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* usm,
              unsigned long timeout, unsigned long retries, unsigned long max_size) override;
    bool is_supported_OID(const char* oid) override;
    long get_option(const char* name, const char** value, int index) const override;
    long get_option(const char* name, long* value, int index) const override;
    long get_option(const char* name, bool* value, int index) const override;
    ~CPSWSolvaVTCQXOption() override;

    using CPSWDevCommOption::get_option;

private:
    // Const although it records the identity it reads, which is why m_sys_object_id is mutable.
    long is_supported_device() const;

protected:
    // Empty until a model check has received an answer; refresh_options does not clear it.
    mutable char m_sys_object_id[256];
};
