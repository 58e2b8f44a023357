// Status records from the rows of a table walk, each table's columns in the order its record
// reads them.
#include "status_query/psw_rows.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"
#include "status_query/psw_tables.h"

namespace {

// Turns the rows of an SNMP table walk into the fixed records of the C interface. Each table has a
// list of column OIDs, published as a PSWTableColumns, and a fill function that reads the cells of
// one row by their position in that list, so a list and its reader must change together. Most
// tables go through append_rows, which zeroes a record, fills it and appends it. Toner rows are
// filtered first, printer status folds all rows into one record, and a job row can fail because
// its index has to be decoded.
constexpr const char* STORAGE_COLUMNS[] = {"1.3.6.1.2.1.25.2.3.1.2", "1.3.6.1.2.1.25.2.3.1.4",
                                           "1.3.6.1.2.1.25.2.3.1.5", "1.3.6.1.2.1.25.2.3.1.3"};
constexpr const char* DEVICE_COLUMNS[] = {"1.3.6.1.2.1.25.3.2.1.2", "1.3.6.1.2.1.25.3.2.1.5",
                                          "1.3.6.1.2.1.25.3.2.1.3"};
// The ten integer columns come first and the five texts after them; fill_input_tray loops over
// positions 0 to 9 and then reads 10 to 14 one by one.
constexpr const char* INPUT_COLUMNS[] = {
    "1.3.6.1.2.1.43.8.2.1.2",  "1.3.6.1.2.1.43.8.2.1.3",  "1.3.6.1.2.1.43.8.2.1.4",  "1.3.6.1.2.1.43.8.2.1.5",
    "1.3.6.1.2.1.43.8.2.1.6",  "1.3.6.1.2.1.43.8.2.1.7",  "1.3.6.1.2.1.43.8.2.1.8",  "1.3.6.1.2.1.43.8.2.1.9",
    "1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.11", "1.3.6.1.2.1.43.8.2.1.12", "1.3.6.1.2.1.43.8.2.1.13",
    "1.3.6.1.2.1.43.8.2.1.18", "1.3.6.1.2.1.43.8.2.1.21", "1.3.6.1.2.1.43.8.2.1.22"};
constexpr const char* OUTPUT_COLUMNS[] = {"1.3.6.1.2.1.43.9.2.1.2", "1.3.6.1.2.1.43.9.2.1.6",
                                          "1.3.6.1.2.1.43.9.2.1.7", "1.3.6.1.2.1.43.9.2.1.12"};
// Position 0 is the supply type, used only to pick rows, so the record's own fields start at
// position 1.
constexpr const char* TONER_COLUMNS[] = {"1.3.6.1.2.1.43.11.1.1.5", "1.3.6.1.2.1.43.11.1.1.7",
                                         "1.3.6.1.2.1.43.11.1.1.8", "1.3.6.1.2.1.43.11.1.1.9",
                                         "1.3.6.1.2.1.43.11.1.1.6"};
constexpr const char* ALERT_COLUMNS[] = {"1.3.6.1.2.1.43.18.1.1.2", "1.3.6.1.2.1.43.18.1.1.4",
                                         "1.3.6.1.2.1.43.18.1.1.5", "1.3.6.1.2.1.43.18.1.1.6",
                                         "1.3.6.1.2.1.43.18.1.1.7", "1.3.6.1.2.1.43.18.1.1.8"};
// These columns come from three different tables (6, 10 and 16 under the same root). The number in
// a PSWJobInfo field name such as value_10 or date_4 is the last sub-identifier of its column
// here.
constexpr const char* JOB_COLUMNS[] = {
    "1.3.6.1.4.1.64781.8.59.6.1.1.4",   "1.3.6.1.4.1.64781.8.59.6.1.1.9",   "1.3.6.1.4.1.64781.8.59.6.1.1.10",
    "1.3.6.1.4.1.64781.8.59.16.1.1.5",  "1.3.6.1.4.1.64781.8.59.16.1.1.6",  "1.3.6.1.4.1.64781.8.59.6.1.1.5",
    "1.3.6.1.4.1.64781.8.59.6.1.1.6",   "1.3.6.1.4.1.64781.8.59.10.1.1.7",  "1.3.6.1.4.1.64781.8.59.6.1.1.3",
    "1.3.6.1.4.1.64781.8.59.10.1.1.10", "1.3.6.1.4.1.64781.8.59.16.1.1.4",  "1.3.6.1.4.1.64781.8.59.16.1.1.7"};
constexpr const char* PRINTER_COLUMNS[] = {"1.3.6.1.2.1.25.3.5.1.1", "1.3.6.1.2.1.25.3.5.1.2"};

constexpr int JOB_STATE_SELECTED = 17;
constexpr int SUPPLY_TYPE_TONER = 3;

// Takes the count from the array type, so adding a column needs no second edit. The result points
// into the array, which must therefore have static lifetime.
template <std::size_t N>
constexpr PSWTableColumns table_of(const char* const (&columns)[N])
{
    return {columns, N};
}

// Maps an OID-valued cell to the library's own small code by comparing its text with the table. A
// missing cell and an OID that is not in the table both give 0.
int code_of(const PSWOidCode* table, std::size_t rows, const IPmsValue* value)
{
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    psw_value_text(value, text);
    return value ? psw_lookup_code(table, rows, text) : 0;
}

void fill_storage(const PSWWalkRows& rows, std::size_t r, PSWStorageInfo* out)
{
    // The row count is written out by hand and must match the declared size of
    // PSWStorageTypeTable; the same holds for the 38 device types and the 12 job kinds.
    out->type = code_of(PSWStorageTypeTable, 8, rows.value(r, 0));
    out->allocation_units = psw_value_long(rows.value(r, 1));
    out->size = psw_value_long(rows.value(r, 2));
    psw_value_text(rows.value(r, 3), out->description);
}

void fill_device(const PSWWalkRows& rows, std::size_t r, PSWDeviceInfo* out)
{
    out->type = code_of(PSWDeviceTypeTable, 38, rows.value(r, 0));
    out->status = psw_value_long(rows.value(r, 1));
    psw_value_text(rows.value(r, 2), out->description);
}

void fill_input_tray(const PSWWalkRows& rows, std::size_t r, PSWInputTrayInfo* out)
{
    // The pointers stand in column order, so numbers[k] receives column k; moving an entry here
    // without moving its column would put values in the wrong fields.
    int32_t* numbers[] = {&out->type,         &out->dim_unit,        &out->dim_feed_declared, &out->dim_xfeed_declared,
                          &out->dim_feed_chosen, &out->dim_xfeed_chosen, &out->capacity_unit, &out->max_capacity,
                          &out->current_level, &out->status};
    for (std::size_t k = 0; k < 10; ++k) *numbers[k] = psw_value_long(rows.value(r, k));
    psw_value_text(rows.value(r, 10), out->media_name);
    psw_value_text(rows.value(r, 11), out->name);
    psw_value_text(rows.value(r, 12), out->description);
    psw_value_text(rows.value(r, 13), out->media_type);
    psw_value_text(rows.value(r, 14), out->media_color);
}

void fill_output_tray(const PSWWalkRows& rows, std::size_t r, PSWOutputTrayInfo* out)
{
    out->type = psw_value_long(rows.value(r, 0));
    out->status = psw_value_long(rows.value(r, 1));
    psw_value_text(rows.value(r, 2), out->name);
    psw_value_text(rows.value(r, 3), out->description);
}

void fill_alert(const PSWWalkRows& rows, std::size_t r, PSWAlertInfo* out)
{
    out->severity = psw_value_long(rows.value(r, 0));
    out->group = psw_value_long(rows.value(r, 1));
    out->group_index = psw_value_long(rows.value(r, 2));
    out->location = psw_value_long(rows.value(r, 3));
    out->code = psw_value_long(rows.value(r, 4));
    psw_value_text(rows.value(r, 5), out->description);
}

// Year from the first two octets, then month, day, hour, minute and second.
void fill_date(const IPmsValue* value, int16_t* out)
{
    unsigned char octets[7];
    psw_value_octets(value, octets, sizeof octets);
    // The year is big-endian in the octets: 7 and 232 give 7 * 256 + 232 = 2024.
    out[0] = static_cast<int16_t>(octets[0] * 256 + octets[1]);
    // Octets 2 to 6 go to out[1] to out[5], one value each. Anything after the seconds, such as
    // tenths or a time zone, has no place in the record.
    for (int k = 0; k < 5; ++k) out[k + 1] = octets[k + 2];
}

// Shared loop for the tables in which every row becomes a record. It appends, so records already
// in out stay, and a walk without rows leaves out as it was.
template <class Record>
void append_rows(const PSWWalkRows& walk, std::vector<Record>* out, void (*fill)(const PSWWalkRows&, std::size_t, Record*))
{
    for (std::size_t r = 0; r < walk.count(); ++r) {
        Record record;
        // The record is plain data handed to callers whole, so the bytes behind each text's
        // terminator must be defined too.
        std::memset(&record, 0, sizeof record);
        fill(walk, r, &record);
        out->push_back(record);
    }
}

// Lets std::unique_ptr give the object back through release() instead of delete, on each return
// path of psw_decode_index_text.
struct OidRelease {
    void operator()(IPmsOid* oid) const { oid->release(); }
};
struct ValueRelease {
    void operator()(IPmsValue* value) const { value->release(); }
};

}  // namespace

// Built from constant expressions, so these tables are ready before any dynamic initialisation
// runs. The extern declarations in the header give the const objects external linkage.
const PSWTableColumns PSW_STORAGE_TABLE = table_of(STORAGE_COLUMNS);
const PSWTableColumns PSW_DEVICE_TABLE = table_of(DEVICE_COLUMNS);
const PSWTableColumns PSW_INPUT_TRAY_TABLE = table_of(INPUT_COLUMNS);
const PSWTableColumns PSW_OUTPUT_TRAY_TABLE = table_of(OUTPUT_COLUMNS);
const PSWTableColumns PSW_TONER_TABLE = table_of(TONER_COLUMNS);
const PSWTableColumns PSW_ALERT_TABLE = table_of(ALERT_COLUMNS);
const PSWTableColumns PSW_JOB_TABLE = table_of(JOB_COLUMNS);
const PSWTableColumns PSW_PRINTER_STATUS_TABLE = table_of(PRINTER_COLUMNS);

void psw_storage_rows(const PSWWalkRows& walk, std::vector<PSWStorageInfo>* out)
{
    append_rows(walk, out, fill_storage);
}

void psw_device_rows(const PSWWalkRows& walk, std::vector<PSWDeviceInfo>* out) { append_rows(walk, out, fill_device); }

void psw_input_tray_rows(const PSWWalkRows& walk, std::vector<PSWInputTrayInfo>* out)
{
    append_rows(walk, out, fill_input_tray);
}

void psw_output_tray_rows(const PSWWalkRows& walk, std::vector<PSWOutputTrayInfo>* out)
{
    append_rows(walk, out, fill_output_tray);
}

// Has its own loop because append_rows cannot skip a row. As a result, a record's position in out
// need not match its row number in the walk.
void psw_toner_rows(const PSWWalkRows& walk, std::vector<PSWTonerInfo>* out)
{
    for (std::size_t r = 0; r < walk.count(); ++r) {
        // Tested before anything is built, so ink, waste containers and other supplies add no
        // record.
        if (psw_value_long(walk.value(r, 0)) != SUPPLY_TYPE_TONER) continue;
        PSWTonerInfo toner;
        std::memset(&toner, 0, sizeof toner);
        toner.supply_unit = psw_value_long(walk.value(r, 1));
        toner.max_capacity = psw_value_long(walk.value(r, 2));
        toner.level = psw_value_long(walk.value(r, 3));
        psw_value_text(walk.value(r, 4), toner.description);
        out->push_back(toner);
    }
}

void psw_alert_rows(const PSWWalkRows& walk, std::vector<PSWAlertInfo>* out) { append_rows(walk, out, fill_alert); }

void psw_printer_status(const PSWWalkRows& walk, PSWPrinterInfo* out)
{
    // Clearing first is what makes a walk without rows read as status 0 with no error bits.
    std::memset(out, 0, sizeof *out);
    for (std::size_t r = 0; r < walk.count(); ++r) {
        // Each row overwrites the one before it, so with several printer rows the last one
        // remains.
        out->status = psw_value_long(walk.value(r, 0));
        psw_value_octets(walk.value(r, 1), out->error_state, sizeof out->error_state);
    }
}

// Positions follow JOB_COLUMNS. Columns 5 and 6 are not read here, and column 7 is only tested for
// presence. The record must arrive zeroed, because index_text is left alone when column 7 is
// missing.
int psw_job_row(const PSWWalkRows& walk, std::size_t r, PSWJobInfo* out)
{
    out->kind = code_of(PSWJobKindTable, 12, walk.value(r, 0));
    out->state = psw_value_long(walk.value(r, 1));
    out->value_10 = psw_value_long(walk.value(r, 2));
    out->counter_5 = psw_value_unsigned(walk.value(r, 3));
    out->counter_6 = psw_value_unsigned(walk.value(r, 4));
    if (walk.value(r, 7)) {
        const int result = psw_decode_index_text(walk.instance(r), out->index_text, sizeof out->index_text);
        // Leaves before text_3 and the three dates are set, so after a failure the record is only
        // partly filled.
        if (result != PMC_OK) return result;
    }
    psw_value_text(walk.value(r, 8), out->text_3);
    fill_date(walk.value(r, 9), out->date_10);
    fill_date(walk.value(r, 10), out->date_4);
    fill_date(walk.value(r, 11), out->date_7);
    return PMC_OK;
}

bool psw_job_of_kind(const PSWJobInfo& job, unsigned kind)
{
    // Kinds 1 and 2 split the jobs between them: a job in state 17 counts under 0 and 2, any other
    // under 0 and 1. A kind of 3 or more matches nothing.
    const bool selected = job.state == JOB_STATE_SELECTED;
    return kind == 0 || (kind == 1 && !selected) || (kind == 2 && selected);
}

// Works on the row's instance text rather than on a cell: parse it to an OID, drop the leading
// part, then read the rest as an octet string. The output buffer is written only when every step
// succeeds.
int psw_decode_index_text(const std::string& instance, char* out, std::size_t size)
{
    long error = 0;
    std::unique_ptr<IPmsOid, OidRelease> oid(pms_create_oid_from_string(instance.c_str(), &error));
    if (!oid) return static_cast<int>(error);
    long result = oid->erase(0, 2);
    if (result != PMC_OK) return static_cast<int>(result);
    std::unique_ptr<IPmsValue, ValueRelease> text(pms_create_value(PMS_TYPE_OCTET_STRING, &error));
    if (!text) return static_cast<int>(error);
    result = text->read_index(oid.get(), true, 8);
    if (result != PMC_OK) return static_cast<int>(result);
    psw_value_text(text.get(), out, size);
    return PMC_OK;
}
