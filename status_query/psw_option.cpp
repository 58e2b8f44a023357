// The option classes: nine refresh steps over SNMP, option lookup by name, and the model check.
#include "status_query/psw_option.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "status_query/psw_tables.h"
#include "status_query/psw_usm.h"

namespace {

// Reads a printer's options over SNMP into plain members and answers questions about them by
// option name. Init stores the connection settings, refresh_options clears the old readings and
// runs nine steps that each fill some members, and the get_option overloads only look up those
// members without any request. The derived class adds a model check to Init, so its Init does talk
// to the printer. The order needed is therefore community, Init, refresh_options, get_option.
constexpr const char* MODEL_SYS_OBJECT_ID = "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48";
constexpr const char* NETWARE_SAP_NAME_OID = "1.3.6.1.4.1.64781.8.64.4.2.1.7.10.19159104";
constexpr const char* CENTER_TRAY = "CENTER TRAY";
// Media sizes are compared in micrometres, so this allows 2 mm either way.
constexpr long MEDIA_TOLERANCE = 2000;
// Size code reported for a tray whose dimensions match no row of the size table.
constexpr long UNKNOWN_MEDIA_SIZE = 10000;

// The position of a column here is the column number given to rows.value() in the matching refresh
// method; adding or moving an entry means renumbering those calls.
constexpr const char* HRDEVICE_COLUMNS[] = {"1.3.6.1.2.1.25.3.2.1.1", "1.3.6.1.2.1.25.3.2.1.3",
                                            "1.3.6.1.2.1.25.3.2.1.5"};
constexpr const char* INPUT_COLUMNS[] = {"1.3.6.1.2.1.43.8.2.1.2",  "1.3.6.1.2.1.43.8.2.1.3",  "1.3.6.1.2.1.43.8.2.1.6",
                                         "1.3.6.1.2.1.43.8.2.1.7",  "1.3.6.1.2.1.43.8.2.1.8",  "1.3.6.1.2.1.43.8.2.1.9",
                                         "1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.13", "1.3.6.1.2.1.43.8.2.1.15",
                                         "1.3.6.1.2.1.43.8.2.1.18", "1.3.6.1.2.1.43.8.2.1.21"};
constexpr const char* OUTPUT_COLUMNS[] = {"1.3.6.1.2.1.43.9.2.1.2", "1.3.6.1.2.1.43.9.2.1.7", "1.3.6.1.2.1.43.9.2.1.9",
                                          "1.3.6.1.2.1.43.9.2.1.24"};
// The second column is hrStorageType, whose value is itself an OID and is compared as text.
constexpr const char* STORAGE_COLUMNS[] = {"1.3.6.1.2.1.25.2.3.1.1", "1.3.6.1.2.1.25.2.3.1.2"};
constexpr const char* MEDIA_PATH_COLUMNS[] = {"1.3.6.1.2.1.43.13.4.1.9"};

// Option names of each overload, in lookup order.
enum TextOption { ROM_VERSION, SYS_NAME, SYS_LOCATION, NETWARE_NAME, TRAY_NAME, TRAY_MODEL, TRAY_DESCRIPTION,
                  TRAY_MEDIA_TYPE };
// Must keep the order of TextOption, because find_name returns the array position and the switch
// reads it as the enum value. The names from InputTrayName on need a tray index, so a new
// printer-wide option has to go before them.
constexpr const char* TEXT_OPTIONS[] = {"PrinterRomVersion",   "SysName",          "SysLocation",
                                        "NetWareSAPUnitName",  "InputTrayName",    "InputTrayModelName",
                                        "InputTrayDescription", "InputTrayMediaType"};
enum LongOption { MEMORY_KB, MEMORY_MB, TRAY_COUNT, TRAY_INDEX, TRAY_TYPE, TRAY_MAX_SHEETS, TRAY_LEVEL,
                  TRAY_MEDIA_SIZE, TRAY_DIRECTION, TRAY_FEED_CHOSEN, TRAY_XFEED_CHOSEN };
// Same pairing with LongOption; here the per-tray names begin at InputTrayIndex.
constexpr const char* LONG_OPTIONS[] = {"MemorySizeInKByte",
                                        "MemorySizeInMByte",
                                        "NumberOfInputTray",
                                        "InputTrayIndex",
                                        "InputTrayType",
                                        "InputTrayMaxCapacityInSheets",
                                        "InputTrayCurrentLevelInPercent",
                                        "InputTrayMediaSize",
                                        "InputTrayMediaDirection",
                                        "InputTrayMediaDimFeedDirChosen",
                                        "InputTrayMediaDimXFeedDirChosen"};
enum BoolOption { HARD_DISK, RAM_DISK, DUPLEX, MANUAL_FEED };
constexpr const char* BOOL_OPTIONS[] = {"HardDisk", "RamDisk", "DuplexModule", "InTrayMSI"};

// Exact, case-sensitive search that returns the position in the array, or -1 for an unknown name.
template <std::size_t N>
int find_name(const char* const (&names)[N], const char* name)
{
    for (std::size_t k = 0; k < N; ++k)
        if (std::strcmp(names[k], name) == 0) return static_cast<int>(k);
    return -1;
}

// Takes the length from the array type, so a plain pointer does not compile instead of giving a
// wrong count.
template <std::size_t N>
constexpr std::size_t count_of(const char* const (&)[N])
{
    return N;
}

}  // namespace

CPSWDevCommOption::CPSWDevCommOption()
    : m_protocol(IPmcNetworkAddress::PROTOCOL_NONE), m_port(0), m_timeout(0), m_retries(0), m_max_size(0),
      m_version(0), m_usm{}, m_community_set(false)
{
    std::memset(m_address, 0, sizeof m_address);
    std::memset(m_community, 0, sizeof m_community);
    initialize_data();
}

CPSWDevCommOption::~CPSWDevCommOption() = default;

// Deletes through the virtual destructor, so a derived object is destroyed whole. The object must
// come from new and must not be touched afterwards.
void CPSWDevCommOption::destroy() { delete this; }

void CPSWDevCommOption::SetCommunityStr(const char* community)
{
    psw_copy_text(m_community, community);
    // The flag, not the text, decides whether request_target passes the community, so an empty
    // community set on purpose is still passed.
    m_community_set = true;
}

// Checks and stores the settings without sending anything. Readings from an earlier refresh stay
// until refresh_options clears them.
long CPSWDevCommOption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* usm,
                             unsigned long timeout, unsigned long retries, unsigned long max_size)
{
    if (protocol != IPmcNetworkAddress::PROTOCOL_UDP && protocol != IPmcNetworkAddress::PROTOCOL_IPX &&
        protocol != IPmcNetworkAddress::PROTOCOL_UDP6)
        return PMC_E_INVALID_ARG;
    if (!address || !usm) return PMC_E_INVALID_ARG;
    psw_copy_text(m_address, address);
    m_protocol = protocol;
    // 161 is the standard SNMP port; SNMP over IPX uses 36879 instead.
    m_port = protocol == IPmcNetworkAddress::PROTOCOL_IPX ? 36879 : 161;
    m_timeout = timeout;
    m_retries = retries;
    m_max_size = max_size;
    m_version = usm->get_version();
    m_usm = psw_usm_param(usm);
    return PMC_OK;
}

// Built anew for each request from the current members. It is given this object's own buffers, so
// it should not outlive the object; a null community means none was set.
PSWRequestTarget CPSWDevCommOption::request_target() const
{
    return {m_address,  m_protocol, m_port,     m_version, &m_usm, m_timeout,
            m_retries,  m_max_size, m_community_set ? m_community : nullptr};
}

// Each walk prepares its own client. If that fails, result holds the reason and rows is left as
// the caller passed it.
long CPSWDevCommOption::walk(const char* const* columns, std::size_t count, PSWWalkRows* rows) const
{
    int result = PMC_OK;
    PSWClientHolder client(psw_prepare_client(request_target(), &result));
    if (!client.get()) return result;
    return psw_walk(client.get(), columns, count, rows);
}

// Clears the readings but not the connection settings, so refresh_options can run again without a
// new Init. The tray and device counts go back to 0, which makes get_option refuse tray indexes
// until the tables are read again.
void CPSWDevCommOption::initialize_data()
{
    m_rom_version[0] = m_sys_name[0] = m_sys_location[0] = m_netware_name[0] = '\0';
    std::memset(m_rom_version, 0, sizeof m_rom_version);
    std::memset(m_sys_name, 0, sizeof m_sys_name);
    std::memset(m_sys_location, 0, sizeof m_sys_location);
    std::memset(m_netware_name, 0, sizeof m_netware_name);
    m_duplex = m_manual_feed = m_offset_stacking = m_device_105_running = m_device_108_running = false;
    m_hard_disk = m_ram_disk = m_last_output_not_center = false;
    m_memory_kb = m_version_major = m_version_minor = m_version_patch = 0;
    m_device_count = m_input_count = m_output_count = 0;
    std::memset(m_devices, 0, sizeof m_devices);
    std::memset(m_inputs, 0, sizeof m_inputs);
    std::memset(m_outputs, 0, sizeof m_outputs);
}

// Stops at the first step that fails and returns its code. Values read by earlier steps stay,
// while later ones keep their cleared state: if the output tray step fails, the input trays are
// filled but MemorySizeInKByte still answers 0 with PMC_OK. Callers must check this result before
// they trust the options.
long CPSWDevCommOption::refresh_options()
{
    initialize_data();
    // The order decides which readings survive a failure, since each step runs only if those
    // before it succeeded.
    long (CPSWDevCommOption::*const steps[])() = {
        &CPSWDevCommOption::refresh_system_attributes, &CPSWDevCommOption::get_sysLocation,
        &CPSWDevCommOption::refresh_hrdevice_table,    &CPSWDevCommOption::refresh_input_tray_table,
        &CPSWDevCommOption::refresh_output_tray_table, &CPSWDevCommOption::refresh_memory_size,
        &CPSWDevCommOption::refresh_storage_info,      &CPSWDevCommOption::refresh_prt_media_table,
        &CPSWDevCommOption::refresh_netware_attributes};
    for (auto step : steps) {
        const long result = (this->*step)();
        if (result != PMC_OK) return result;
    }
    return PMC_OK;
}

// Reads sysName; on failure the member keeps the empty text set by initialize_data.
long CPSWDevCommOption::refresh_system_attributes()
{
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    const int result = psw_get_text(request_target(), "1.3.6.1.2.1.1.5", true, text);
    if (result == PMC_OK) psw_copy_text(m_sys_name, text);
    return result;
}

long CPSWDevCommOption::get_sysLocation()
{
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    const int result = psw_get_text(request_target(), "1.3.6.1.2.1.1.6", true, text);
    if (result == PMC_OK) psw_copy_text(m_sys_location, text);
    return result;
}

// Walks the host-resources device table and draws three things from it: the ROM version text, the
// two running flags and the list that has_device_index searches.
long CPSWDevCommOption::refresh_hrdevice_table()
{
    PSWWalkRows rows;
    const long result = walk(HRDEVICE_COLUMNS, count_of(HRDEVICE_COLUMNS), &rows);
    if (result != PMC_OK) return result;
    for (std::size_t r = 0; r < rows.count(); ++r) {
        HostDevice device{};
        device.index = psw_value_long(rows.value(r, 0));
        psw_value_text(rows.value(r, 1), device.description);
        device.status = psw_value_long(rows.value(r, 2));
        // The description of device 1 serves as the ROM version, the text that parse_version_value
        // takes apart.
        if (device.index == 1) psw_copy_text(m_rom_version, device.description);
        // In hrDeviceStatus, 2 means running; a device in warning (3) or down (5) does not set the
        // flag.
        if (device.index == 105 && device.status == 2) m_device_105_running = true;
        if (device.index == 108 && device.status == 2) m_device_108_running = true;
        // Rows past the 50th are not stored, but they have already had their effect on the flags
        // above.
        if (m_device_count < MAX_HOST_DEVICES) m_devices[m_device_count++] = device;
    }
    return PMC_OK;
}

// Turns each row of the Printer MIB input table into one InputTray. Raw units, capacity and level
// are used only to work out the size code, direction, sheets and percent that get_option reports.
long CPSWDevCommOption::refresh_input_tray_table()
{
    PSWWalkRows rows;
    const long result = walk(INPUT_COLUMNS, count_of(INPUT_COLUMNS), &rows);
    if (result != PMC_OK) return result;
    for (std::size_t r = 0; r < rows.count(); ++r) {
        InputTray tray{};
        // Numbered by position in the walk, starting at 1, and not by the index in the MIB; the
        // tray at get_option index 0 has number 1.
        tray.number = static_cast<int32_t>(r + 1);
        tray.type = psw_value_long(rows.value(r, 0));
        const long dim_unit = psw_value_long(rows.value(r, 1));
        tray.dim_feed_chosen = psw_value_long(rows.value(r, 2));
        tray.dim_xfeed_chosen = psw_value_long(rows.value(r, 3));
        const long capacity_unit = psw_value_long(rows.value(r, 4));
        const long max_capacity = psw_value_long(rows.value(r, 5));
        const long level = psw_value_long(rows.value(r, 6));
        psw_value_text(rows.value(r, 7), tray.name);
        psw_value_text(rows.value(r, 8), tray.model);
        psw_value_text(rows.value(r, 9), tray.description);
        psw_value_text(rows.value(r, 10), tray.media_type);

        // MediaDimensionToMediumSize writes nothing when it finds no match, so these starting
        // values are what an unknown size reports.
        long size = UNKNOWN_MEDIA_SIZE, direction = 1;
        MediaDimensionToMediumSize(dim_unit, tray.dim_feed_chosen, tray.dim_xfeed_chosen, &size, &direction);
        tray.media_size = static_cast<int32_t>(size);
        tray.media_direction = static_cast<int32_t>(direction);
        // These too are the answer when the capacity is not counted in sheets, since
        // ConvertMediumLevel then leaves them alone.
        long sheets = -1, percent = -1;
        ConvertMediumLevel(capacity_unit, max_capacity, level, &sheets, &percent);
        tray.max_sheets = static_cast<int32_t>(sheets);
        tray.level_percent = static_cast<int32_t>(percent);
        // Type 5 is sheetFeedManual in the Printer MIB. One such tray is enough for InTrayMSI,
        // even if it lies beyond the 20 stored trays.
        if (tray.type == 5) m_manual_feed = true;
        if (m_input_count < MAX_INPUT_TRAYS) m_inputs[m_input_count++] = tray;
    }
    return PMC_OK;
}

long CPSWDevCommOption::refresh_output_tray_table()
{
    PSWWalkRows rows;
    const long result = walk(OUTPUT_COLUMNS, count_of(OUTPUT_COLUMNS), &rows);
    if (result != PMC_OK) return result;
    for (std::size_t r = 0; r < rows.count(); ++r) {
        OutputTray tray{};
        tray.number = static_cast<int32_t>(r + 1);
        tray.type = psw_value_long(rows.value(r, 0));
        char model[64] = {};
        psw_value_text(rows.value(r, 2), model);
        // Overwritten on each row, so the last output tray decides; with no rows it stays false.
        // The comparison ignores case.
        m_last_output_not_center = strcasecmp(model, CENTER_TRAY) != 0;
        tray.offset_stacking = psw_value_long(rows.value(r, 3));
        // 3 is "on" in the Printer MIB; one tray with offset stacking on sets the flag for the
        // whole printer.
        if (tray.offset_stacking == 3) m_offset_stacking = true;
        if (m_output_count < MAX_OUTPUT_TRAYS) m_outputs[m_output_count++] = tray;
    }
    return PMC_OK;
}

// hrMemorySize is given in kilobytes, so the value is stored without conversion.
long CPSWDevCommOption::refresh_memory_size()
{
    long kilobytes = 0;
    const int result = psw_get_long(request_target(), "1.3.6.1.2.1.25.2.2", true, &kilobytes);
    if (result == PMC_OK) m_memory_kb = static_cast<int32_t>(kilobytes);
    return result;
}

long CPSWDevCommOption::refresh_storage_info()
{
    PSWWalkRows rows;
    const long result = walk(STORAGE_COLUMNS, count_of(STORAGE_COLUMNS), &rows);
    if (result != PMC_OK) return result;
    for (std::size_t r = 0; r < rows.count(); ++r) {
        char type[PMC_TEXT_BUFFER_SIZE] = {};
        psw_value_text(rows.value(r, 1), type);
        // These are the standard host-resources types for a fixed disk and a RAM disk. One row of
        // a type sets its flag, and other storage types are ignored.
        if (std::strcmp(type, "1.3.6.1.2.1.25.2.1.4") == 0)
            m_hard_disk = true;
        else if (std::strcmp(type, "1.3.6.1.2.1.25.2.1.8") == 0)
            m_ram_disk = true;
    }
    return PMC_OK;
}

long CPSWDevCommOption::refresh_prt_media_table()
{
    PSWWalkRows rows;
    const long result = walk(MEDIA_PATH_COLUMNS, count_of(MEDIA_PATH_COLUMNS), &rows);
    if (result != PMC_OK) return result;
    for (std::size_t r = 0; r < rows.count(); ++r) {
        const int type = psw_value_long(rows.value(r, 0));
        // Media path types 3 and 4 are long-edge and short-edge duplex; either one means the
        // printer can print both sides.
        if (type == 3 || type == 4) m_duplex = true;
    }
    return PMC_OK;
}

// The last step of refresh_options: if it fails, the whole refresh reports failure although all
// the other readings are in place.
long CPSWDevCommOption::refresh_netware_attributes()
{
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    const int result = psw_get_text(request_target(), NETWARE_SAP_NAME_OID, false, text);
    if (result == PMC_OK) psw_copy_text(m_netware_name, text);
    return result;
}

// Splits the ROM version text into numbers, so refresh_hrdevice_table must have filled it first.
// For example, "Printer Controller v1.20.3 - Processor" gives 1, 20 and 3.
long CPSWDevCommOption::parse_version_value()
{
    int major = 0, minor = 0, patch = 0;
    // All three numbers must be read before any member changes, so a text of another form leaves
    // the earlier version in place. sscanf counts only the numbers, so the words after the third
    // one do not affect the result.
    if (std::sscanf(m_rom_version, "Printer Controller v%d.%d.%d - Processor", &major, &minor, &patch) != 3) {
        psw_log_failure("invalid PrinterROMVersion format");
        return PMC_E_FAILED;
    }
    m_version_major = major;
    m_version_minor = minor;
    m_version_patch = patch;
    return PMC_OK;
}

bool CPSWDevCommOption::has_device_index(int index) const
{
    for (int k = 0; k < m_device_count; ++k)
        if (m_devices[k].index == index) return true;
    return false;
}

// Finds the size code by comparing the shorter and longer sides, so a sheet matches whichever way
// it lies. The first row that fits wins, which makes the table order matter where tolerances
// overlap. Feed 297000 and cross feed 210000 give sides 210000 and 297000 with direction 3;
// swapped, they give the same sides with direction 2.
void CPSWDevCommOption::MediaDimensionToMediumSize(long dim_unit, long feed, long cross_feed, long* size_code,
                                                   long* direction)
{
    // Unit 4 is micrometres in the Printer MIB, the unit of the table. Negative dimensions are the
    // MIB's codes for other or unknown, not lengths.
    if (dim_unit != 4 || feed < 0 || cross_feed < 0) return;
    const long short_side = feed < cross_feed ? feed : cross_feed;
    const long long_side = feed < cross_feed ? cross_feed : feed;
    for (const PSWMediumSize& row : PSWMediumSizeTable) {
        // Both sides must be within the tolerance, limits included: a row side of 210000 accepts
        // 208000 to 212000.
        if (short_side >= row.short_side - MEDIA_TOLERANCE && short_side <= row.short_side + MEDIA_TOLERANCE &&
            long_side >= row.long_side - MEDIA_TOLERANCE && long_side <= row.long_side + MEDIA_TOLERANCE) {
            *size_code = row.code;
            *direction = feed >= cross_feed ? 3 : 2;
            return;
        }
    }
}

// Gives the capacity in sheets and the fill level in percent. With 2 of 3 sheets the level is (200
// + 1) / 3 = 67; a negative level, which the MIB uses for unknown amounts, or a maximum of 0 or
// less gives -1 and avoids the division.
void CPSWDevCommOption::ConvertMediumLevel(long capacity_unit, long max_capacity, long current_level,
                                           long* max_sheets, long* percent)
{
    // 8 is the Printer MIB code for sheets; any other unit leaves both results as the caller set
    // them.
    if (capacity_unit != 8) return;
    *max_sheets = max_capacity;
    // Rounded to the nearest percent with half the maximum: a fixed 50 would lift an empty
    // tray of one sheet to 50 %.
    *percent = (current_level < 0 || max_capacity <= 0) ? -1
                                                        : (current_level * 100 + max_capacity / 2) / max_capacity;
}

// Hands out a pointer into this object instead of a copy. The text changes with the next
// refresh_options and is gone once the object is destroyed, so callers that need it longer must
// copy it.
long CPSWDevCommOption::get_option(const char* name, const char** value, int index) const
{
    if (!name || !value) return PMC_E_INVALID_ARG;
    const int option = find_name(TEXT_OPTIONS, name);
    if (option < 0) return PMC_E_NOT_SUPPORTED;
    // Relies on the enum order: options before TRAY_NAME describe the whole printer and ignore
    // index. Tray indexes start at 0 and end before m_input_count, which is 0 until a refresh has
    // read trays.
    if (option >= TRAY_NAME && (index < 0 || index >= m_input_count)) return PMC_E_INDEX_RANGE;
    switch (option) {
    case ROM_VERSION: *value = m_rom_version; break;
    case SYS_NAME: *value = m_sys_name; break;
    case SYS_LOCATION: *value = m_sys_location; break;
    case NETWARE_NAME: *value = m_netware_name; break;
    case TRAY_NAME: *value = m_inputs[index].name; break;
    case TRAY_MODEL: *value = m_inputs[index].model; break;
    case TRAY_DESCRIPTION: *value = m_inputs[index].description; break;
    // Only TRAY_MEDIA_TYPE is left here, because unknown names were turned away above.
    default: *value = m_inputs[index].media_type; break;
    }
    return PMC_OK;
}

// No option has this type, so with valid pointers the answer is PMC_E_NOT_SUPPORTED for any name.
long CPSWDevCommOption::get_option(const char* name, unsigned long* value, int) const
{
    if (!name || !value) return PMC_E_INVALID_ARG;
    return PMC_E_NOT_SUPPORTED;
}

long CPSWDevCommOption::get_option(const char* name, long* value, int index) const
{
    if (!name || !value) return PMC_E_INVALID_ARG;
    const int option = find_name(LONG_OPTIONS, name);
    if (option < 0) return PMC_E_NOT_SUPPORTED;
    if (option >= TRAY_INDEX && (index < 0 || index >= m_input_count)) return PMC_E_INDEX_RANGE;
    switch (option) {
    case MEMORY_KB: *value = m_memory_kb; break;
    // Whole megabytes, rounded down: 524288 KB gives 512, and 1535 KB gives 1.
    case MEMORY_MB: *value = m_memory_kb / 1024; break;
    case TRAY_COUNT: *value = m_input_count; break;
    case TRAY_INDEX: *value = m_inputs[index].number; break;
    case TRAY_TYPE: *value = m_inputs[index].type; break;
    case TRAY_MAX_SHEETS: *value = m_inputs[index].max_sheets; break;
    case TRAY_LEVEL: *value = m_inputs[index].level_percent; break;
    case TRAY_MEDIA_SIZE: *value = m_inputs[index].media_size; break;
    case TRAY_DIRECTION: *value = m_inputs[index].media_direction; break;
    case TRAY_FEED_CHOSEN: *value = m_inputs[index].dim_feed_chosen; break;
    default: *value = m_inputs[index].dim_xfeed_chosen; break;
    }
    return PMC_OK;
}

// These options describe the whole printer, so the index is not looked at. An unknown name yields
// -1 from find_name and ends in the default case, leaving *value unchanged.
long CPSWDevCommOption::get_option(const char* name, bool* value, int) const
{
    if (!name || !value) return PMC_E_INVALID_ARG;
    switch (find_name(BOOL_OPTIONS, name)) {
    case HARD_DISK: *value = m_hard_disk; return PMC_OK;
    case RAM_DISK: *value = m_ram_disk; return PMC_OK;
    case DUPLEX: *value = m_duplex; return PMC_OK;
    case MANUAL_FEED: *value = m_manual_feed; return PMC_OK;
    default: return PMC_E_NOT_SUPPORTED;
    }
}

CPSWSolvaVTCQXOption::CPSWSolvaVTCQXOption() { std::memset(m_sys_object_id, 0, sizeof m_sys_object_id); }

CPSWSolvaVTCQXOption::~CPSWSolvaVTCQXOption() = default;

// The base Init must run first, since the model check sends its request with the settings stored
// there. A community has to be set before this call for the check to use it. If the check fails,
// the stored settings remain.
long CPSWSolvaVTCQXOption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* usm,
                                unsigned long timeout, unsigned long retries, unsigned long max_size)
{
    const long result = CPSWDevCommOption::Init(protocol, address, usm, timeout, retries, max_size);
    return result != PMC_OK ? result : is_supported_device();
}

// Asks the printer for its sysObjectID and accepts it only at or below the model's own OID.
// Besides transport errors, PMC_E_INVALID_ARG is returned for a different model and for an address
// whose protocol is not the one given to Init.
long CPSWSolvaVTCQXOption::is_supported_device() const
{
    int result = PMC_OK;
    PSWClientHolder client(psw_prepare_client(request_target(), &result));
    if (!client.get()) return result;
    int protocol = 0;
    result = client.get()->get_protocol(m_address, &protocol);
    if (result != PMC_OK) return result;
    if (protocol != m_protocol) return PMC_E_INVALID_ARG;
    result = client.get()->add_oid_string("1.3.6.1.2.1.1.2", true);
    if (result != PMC_OK) {
        psw_log_failure("pGetData->add_oid_string()");
        return result;
    }
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    result = client.get()->get_data(text);
    if (result != PMC_OK) {
        psw_log_failure("pGetData->get_data()");
        return result;
    }
    // Stored before the comparison, so is_supported_OID can answer about a printer that this check
    // turns down.
    psw_copy_text(m_sys_object_id, text);
    // Whole sub-identifiers: "...52.55.481" is another model, not a sub-branch of ours.
    return psw_oid_has_prefix(m_sys_object_id, MODEL_SYS_OBJECT_ID) ? PMC_OK : PMC_E_INVALID_ARG;
}

// Compares with the identity stored by the last model check and sends no request, so Init has to
// come first.
bool CPSWSolvaVTCQXOption::is_supported_OID(const char* oid)
{
    // No OID asks nothing, so nothing is confirmed; a prefix must end on a sub-identifier boundary.
    if (!oid || !*oid) return false;
    return psw_oid_has_prefix(m_sys_object_id, oid);
}

long CPSWSolvaVTCQXOption::get_option(const char* name, const char** value, int index) const
{
    if (!name || !value) return PMC_E_INVALID_ARG;
    return CPSWDevCommOption::get_option(name, value, index);
}

long CPSWSolvaVTCQXOption::get_option(const char* name, long* value, int index) const
{
    if (!name || !value) return PMC_E_INVALID_ARG;
    return CPSWDevCommOption::get_option(name, value, index);
}

long CPSWSolvaVTCQXOption::get_option(const char* name, bool* value, int index) const
{
    if (!name || !value) return PMC_E_INVALID_ARG;
    return CPSWDevCommOption::get_option(name, value, index);
}
