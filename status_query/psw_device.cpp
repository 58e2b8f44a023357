// CPSWDevice: table readings, printer status, character sets, job texts and job cancel.
#include "status_query/psw_device.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pms_oid.h"
#include "status_query/psw_settings.h"
#include "status_query/psw_tables.h"
#include "status_query/psw_usm.h"

namespace {

constexpr const char* STORAGE_COLUMNS[] = {"1.3.6.1.2.1.25.2.3.1.2", "1.3.6.1.2.1.25.2.3.1.4",
                                           "1.3.6.1.2.1.25.2.3.1.5", "1.3.6.1.2.1.25.2.3.1.3"};
constexpr const char* DEVICE_COLUMNS[] = {"1.3.6.1.2.1.25.3.2.1.2", "1.3.6.1.2.1.25.3.2.1.5",
                                          "1.3.6.1.2.1.25.3.2.1.3"};
constexpr const char* INPUT_COLUMNS[] = {
    "1.3.6.1.2.1.43.8.2.1.2",  "1.3.6.1.2.1.43.8.2.1.3",  "1.3.6.1.2.1.43.8.2.1.4",  "1.3.6.1.2.1.43.8.2.1.5",
    "1.3.6.1.2.1.43.8.2.1.6",  "1.3.6.1.2.1.43.8.2.1.7",  "1.3.6.1.2.1.43.8.2.1.8",  "1.3.6.1.2.1.43.8.2.1.9",
    "1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.11", "1.3.6.1.2.1.43.8.2.1.12", "1.3.6.1.2.1.43.8.2.1.13",
    "1.3.6.1.2.1.43.8.2.1.18", "1.3.6.1.2.1.43.8.2.1.21", "1.3.6.1.2.1.43.8.2.1.22"};
constexpr const char* OUTPUT_COLUMNS[] = {"1.3.6.1.2.1.43.9.2.1.2", "1.3.6.1.2.1.43.9.2.1.6",
                                          "1.3.6.1.2.1.43.9.2.1.7", "1.3.6.1.2.1.43.9.2.1.12"};
constexpr const char* TONER_COLUMNS[] = {"1.3.6.1.2.1.43.11.1.1.5", "1.3.6.1.2.1.43.11.1.1.7",
                                         "1.3.6.1.2.1.43.11.1.1.8", "1.3.6.1.2.1.43.11.1.1.9",
                                         "1.3.6.1.2.1.43.11.1.1.6"};
constexpr const char* ALERT_COLUMNS[] = {"1.3.6.1.2.1.43.18.1.1.2", "1.3.6.1.2.1.43.18.1.1.4",
                                         "1.3.6.1.2.1.43.18.1.1.5", "1.3.6.1.2.1.43.18.1.1.6",
                                         "1.3.6.1.2.1.43.18.1.1.7", "1.3.6.1.2.1.43.18.1.1.8"};
constexpr const char* JOB_COLUMNS[] = {
    "1.3.6.1.4.1.64781.8.59.6.1.1.4",   "1.3.6.1.4.1.64781.8.59.6.1.1.9",   "1.3.6.1.4.1.64781.8.59.6.1.1.10",
    "1.3.6.1.4.1.64781.8.59.16.1.1.5",  "1.3.6.1.4.1.64781.8.59.16.1.1.6",  "1.3.6.1.4.1.64781.8.59.6.1.1.5",
    "1.3.6.1.4.1.64781.8.59.6.1.1.6",   "1.3.6.1.4.1.64781.8.59.10.1.1.7",  "1.3.6.1.4.1.64781.8.59.6.1.1.3",
    "1.3.6.1.4.1.64781.8.59.10.1.1.10", "1.3.6.1.4.1.64781.8.59.16.1.1.4",  "1.3.6.1.4.1.64781.8.59.16.1.1.7"};
constexpr const char* PRINTER_COLUMNS[] = {"1.3.6.1.2.1.25.3.5.1.1", "1.3.6.1.2.1.25.3.5.1.2"};

constexpr const char* LOCALIZED_TEXT_COLUMN = "1.3.6.1.4.1.64781.8.51.5.1.1.4";
constexpr const char* CANCEL_COLUMN = "1.3.6.1.4.1.64781.8.76.3.2.1.1";
constexpr long CANCEL_VALUE = 1414;
constexpr int JOB_STATE_SELECTED = 17;

struct CharSetColumns {
    const char* localization;
    const char* char_set;
};
constexpr CharSetColumns CHAR_SET_COLUMNS[] = {
    {"1.3.6.1.2.1.43.5.1.1.2", "1.3.6.1.2.1.43.7.1.1.4"},
    {"1.3.6.1.4.1.64781.8.51.3.1.1.1", "1.3.6.1.4.1.64781.8.51.4.1.1.7"},
};

template <std::size_t N>
constexpr std::size_t count_of(const char* const (&)[N])
{
    return N;
}

int code_of(const PSWOidCode* table, std::size_t rows, const IPmsValue* value)
{
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    psw_value_text(value, text);
    return value ? psw_lookup_code(table, rows, text) : 0;
}

void fill_storage(const PSWWalkRows& rows, std::size_t r, PSWStorageInfo* out)
{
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

// The supply type rides in the unused tail of the description until the row filter has run.
struct TonerRow {
    PSWTonerInfo info;
    int type;
};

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
    out[0] = static_cast<int16_t>(octets[0] * 256 + octets[1]);
    for (int k = 0; k < 5; ++k) out[k + 1] = octets[k + 2];
}

template <class Record>
int copy_row(const std::vector<Record>& rows, unsigned index, Record* out)
{
    if (!out) return PMC_E_INVALID_ARG;
    if (index >= rows.size()) return PMC_E_INDEX_RANGE;
    std::memcpy(out, &rows[index], sizeof(Record));
    return PMC_OK;
}

}  // namespace

CPSWDevice::CPSWDevice()
{
    std::memset(address_, 0, sizeof address_);
    std::memset(read_community_, 0, sizeof read_community_);
    std::memset(error_state_, 0, sizeof error_state_);
    psw_setting_write_community(write_community_, sizeof write_community_);
}

CPSWDevice::~CPSWDevice() = default;

int CPSWDevice::init(int protocol, const char* address, IPSWPluginUSM* usm, unsigned long timeout_ms,
                     unsigned long retries, unsigned long max_size)
{
    if (protocol != 1 && protocol != 2 && protocol != 4) return PMC_E_INVALID_ARG;
    if (!address || !usm) return PMC_E_INVALID_ARG;
    protocol_ = protocol;
    psw_copy_text(address_, address);
    port_ = protocol == 2 ? 36879 : 161;
    timeout_ms_ = timeout_ms;
    retries_ = retries;
    max_size_ = max_size;
    version_ = usm->get_version();
    usm_ = psw_usm_param(usm);
    return PMC_OK;
}

void CPSWDevice::set_read_community(const char* text)
{
    psw_copy_text(read_community_, text);
    read_community_set_ = true;
}

void CPSWDevice::set_write_community(const char* text) { psw_copy_text(write_community_, text); }

PSWRequestTarget CPSWDevice::target(bool write) const
{
    const char* community = write ? write_community_ : (read_community_set_ ? read_community_ : nullptr);
    return {address_, protocol_, port_, version_, &usm_, timeout_ms_, retries_, max_size_, community};
}

template <class Record>
int CPSWDevice::read_table(std::vector<Record>* rows, const char* const* columns, std::size_t column_count,
                           void (*fill)(const PSWWalkRows&, std::size_t, Record*), bool (*keep)(const Record&))
{
    rows->clear();
    int result = PMC_OK;
    PSWClientHolder client(psw_prepare_client(target(false), &result));
    if (!client.get()) return result;
    PSWWalkRows walk;
    result = psw_walk(client.get(), columns, column_count, &walk);
    if (result != PMC_OK) return result;
    for (std::size_t r = 0; r < walk.count(); ++r) {
        Record record;
        std::memset(&record, 0, sizeof record);
        fill(walk, r, &record);
        if (!keep || keep(record)) rows->push_back(record);
    }
    return PMC_OK;
}

namespace {

template <class Record>
int finish_count(int result, std::vector<Record>* rows, int* count)
{
    // A reading that failed part-way must not leave a half table readable by index.
    if (result != PMC_OK) {
        rows->clear();
        return result;
    }
    *count = static_cast<int>(rows->size());
    return PMC_OK;
}

}  // namespace

int CPSWDevice::count_storage(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    const int result =
        read_table<PSWStorageInfo>(&storage_, STORAGE_COLUMNS, count_of(STORAGE_COLUMNS), fill_storage, nullptr);
    return finish_count(result, &storage_, count);
}

int CPSWDevice::count_devices(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    const int result =
        read_table<PSWDeviceInfo>(&devices_, DEVICE_COLUMNS, count_of(DEVICE_COLUMNS), fill_device, nullptr);
    return finish_count(result, &devices_, count);
}

int CPSWDevice::count_input_trays(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    const int result = read_table<PSWInputTrayInfo>(&input_trays_, INPUT_COLUMNS, count_of(INPUT_COLUMNS),
                                                    fill_input_tray, nullptr);
    return finish_count(result, &input_trays_, count);
}

int CPSWDevice::count_output_trays(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    const int result = read_table<PSWOutputTrayInfo>(&output_trays_, OUTPUT_COLUMNS, count_of(OUTPUT_COLUMNS),
                                                     fill_output_tray, nullptr);
    return finish_count(result, &output_trays_, count);
}

int CPSWDevice::count_toners(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    std::vector<TonerRow> rows;
    auto fill = [](const PSWWalkRows& walk, std::size_t r, TonerRow* out) {
        out->type = psw_value_long(walk.value(r, 0));
        out->info.supply_unit = psw_value_long(walk.value(r, 1));
        out->info.max_capacity = psw_value_long(walk.value(r, 2));
        out->info.level = psw_value_long(walk.value(r, 3));
        psw_value_text(walk.value(r, 4), out->info.description);
    };
    auto keep = [](const TonerRow& row) { return row.type == 3; };
    toners_.clear();
    const int result = read_table<TonerRow>(&rows, TONER_COLUMNS, count_of(TONER_COLUMNS), fill, keep);
    for (const TonerRow& row : rows) toners_.push_back(row.info);
    return finish_count(result, &toners_, count);
}

int CPSWDevice::count_alerts(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    const int result = read_table<PSWAlertInfo>(&alerts_, ALERT_COLUMNS, count_of(ALERT_COLUMNS), fill_alert, nullptr);
    return finish_count(result, &alerts_, count);
}

int CPSWDevice::count_jobs(unsigned kind, int* count)
{
    if (!count || kind > 2) return PMC_E_INVALID_ARG;
    return finish_count(read_jobs(kind), &jobs_, count);
}

int CPSWDevice::get_storage(unsigned index, PSWStorageInfo* out) const { return copy_row(storage_, index, out); }
int CPSWDevice::get_device(unsigned index, PSWDeviceInfo* out) const { return copy_row(devices_, index, out); }
int CPSWDevice::get_input_tray(unsigned index, PSWInputTrayInfo* out) const
{
    return copy_row(input_trays_, index, out);
}
int CPSWDevice::get_output_tray(unsigned index, PSWOutputTrayInfo* out) const
{
    return copy_row(output_trays_, index, out);
}
int CPSWDevice::get_toner(unsigned index, PSWTonerInfo* out) const { return copy_row(toners_, index, out); }
int CPSWDevice::get_alert(unsigned index, PSWAlertInfo* out) const { return copy_row(alerts_, index, out); }
int CPSWDevice::get_job(unsigned index, PSWJobInfo* out) const { return copy_row(jobs_, index, out); }

int CPSWDevice::read_printer_status(PSWPrinterInfo* out)
{
    if (!out) return PMC_E_INVALID_ARG;
    printer_status_ = 0;
    std::memset(error_state_, 0, sizeof error_state_);
    int result = PMC_OK;
    PSWClientHolder client(psw_prepare_client(target(false), &result));
    if (!client.get()) return result;
    PSWWalkRows walk;
    result = psw_walk(client.get(), PRINTER_COLUMNS, count_of(PRINTER_COLUMNS), &walk);
    if (result != PMC_OK) return result;
    for (std::size_t r = 0; r < walk.count(); ++r) {
        printer_status_ = psw_value_long(walk.value(r, 0));
        psw_value_octets(walk.value(r, 1), error_state_, sizeof error_state_);
    }
    out->status = printer_status_;
    std::memcpy(out->error_state, error_state_, sizeof error_state_);
    return PMC_OK;
}

int CPSWDevice::get_indexed_long(const char* column, unsigned long row, long value, long* out)
{
    char oid[PMC_TEXT_BUFFER_SIZE];
    std::snprintf(oid, sizeof oid, "%s.%lu.%ld", column, row, value);
    long answer = 0;
    const int result = psw_get_long(target(false), oid, false, &answer);
    if (result == PMC_OK) *out = answer;
    return result;
}

int CPSWDevice::read_char_set(unsigned kind, int* value)
{
    if (!value || kind > 1) return PMC_E_INVALID_ARG;
    int* stored = kind == 0 ? &printer_char_set_ : &enterprise_char_set_;
    const CharSetColumns& columns = CHAR_SET_COLUMNS[kind];
    int result = PMC_OK;
    PSWWalkRows walk;
    {
        PSWClientHolder client(psw_prepare_client(target(false), &result));
        if (!client.get()) return result;
        result = psw_walk(client.get(), &columns.localization, 1, &walk);
        if (result != PMC_OK) return result;
    }
    for (std::size_t r = 0; r < walk.count(); ++r) {
        long answer = *stored;
        result = get_indexed_long(columns.char_set, psw_first_sub_id(walk.instance(r)),
                                  psw_value_long(walk.value(r, 0)), &answer);
        if (result != PMC_OK) return result;
        *stored = static_cast<int>(answer);
    }
    *value = *stored;
    return PMC_OK;
}

int CPSWDevice::get_localized_text(const IPmsValue* value, const std::string& instance, char* out, std::size_t size)
{
    if (!value) return PMC_OK;  // no value, no text: the field stays empty
    char oid[PMC_TEXT_BUFFER_SIZE];
    std::snprintf(oid, sizeof oid, "%s.%lu.%d.%d", LOCALIZED_TEXT_COLUMN, psw_first_sub_id(instance),
                  psw_value_long(value), enterprise_char_set_);
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    const int result = psw_get_text(target(false), oid, false, text);
    if (result == PMC_OK) psw_copy_text(out, size, text);
    return result;
}

namespace {

struct OidRelease {
    void operator()(IPmsOid* oid) const { oid->release(); }
};
struct ValueRelease {
    void operator()(IPmsValue* value) const { value->release(); }
};

}  // namespace

int CPSWDevice::decode_index_text(const std::string& instance, char* out, std::size_t size)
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

int CPSWDevice::build_cancel_suffix(const char* job_id, std::string* suffix)
{
    if (!job_id || !suffix) return PMC_E_INVALID_ARG;
    long error = 0;
    std::unique_ptr<IPmsValue, ValueRelease> text(pms_create_value(PMS_TYPE_OCTET_STRING, &error));
    if (!text) return static_cast<int>(error);
    long result = text->set_text(job_id);
    if (result != PMC_OK) return static_cast<int>(result);
    std::unique_ptr<IPmsOid, OidRelease> index(pms_create_oid(&error));
    if (!index) return static_cast<int>(error);
    result = text->write_index(index.get(), false);
    if (result != PMC_OK) return static_cast<int>(result);
    std::unique_ptr<IPmsOid, OidRelease> full(pms_create_oid_from_string("101", &error));
    if (!full) return static_cast<int>(error);
    result = full->append_oid(index.get());
    if (result != PMC_OK) return static_cast<int>(result);
    *suffix = full->text();
    return PMC_OK;
}

int CPSWDevice::read_jobs(unsigned kind)
{
    if (enterprise_char_set_ == 0) {
        int ignored = 0;
        const int result = read_char_set(1, &ignored);
        if (result != PMC_OK) return result;
    }
    jobs_.clear();
    int result = PMC_OK;
    PSWWalkRows walk;
    {
        PSWClientHolder client(psw_prepare_client(target(false), &result));
        if (!client.get()) return result;
        result = psw_walk(client.get(), JOB_COLUMNS, count_of(JOB_COLUMNS), &walk);
        if (result != PMC_OK) return result;
    }
    for (std::size_t r = 0; r < walk.count(); ++r) {
        PSWJobInfo job;
        std::memset(&job, 0, sizeof job);
        job.kind = code_of(PSWJobKindTable, 12, walk.value(r, 0));
        job.state = psw_value_long(walk.value(r, 1));
        job.value_10 = psw_value_long(walk.value(r, 2));
        job.counter_5 = psw_value_unsigned(walk.value(r, 3));
        job.counter_6 = psw_value_unsigned(walk.value(r, 4));
        const std::string& instance = walk.instance(r);
        char* texts[] = {job.text_5, job.text_6, job.text_7};
        for (std::size_t k = 0; k < 3; ++k) {
            result = get_localized_text(walk.value(r, 5 + k), instance, texts[k], 256);
            if (result != PMC_OK) return result;
        }
        if (walk.value(r, 7)) {
            result = decode_index_text(instance, job.index_text, sizeof job.index_text);
            if (result != PMC_OK) return result;
        }
        psw_value_text(walk.value(r, 8), job.text_3);
        fill_date(walk.value(r, 9), job.date_10);
        fill_date(walk.value(r, 10), job.date_4);
        fill_date(walk.value(r, 11), job.date_7);
        const bool selected = job.state == JOB_STATE_SELECTED;
        if (kind == 0 || (kind == 1 && !selected) || (kind == 2 && selected)) jobs_.push_back(job);
    }
    return PMC_OK;
}

int CPSWDevice::cancel_job(const char* job_id)
{
    std::string suffix;
    int result = build_cancel_suffix(job_id, &suffix);
    if (result != PMC_OK) return result;
    PSWClientHolder client(psw_prepare_client(target(true), &result));
    if (!client.get()) return result;
    result = client.get()->add_oid_string(CANCEL_COLUMN, suffix.c_str(), CANCEL_VALUE);
    if (result != PMC_OK) {
        psw_log_failure("pGetData->add_oid_string()");
        return result;
    }
    result = client.get()->set_data();
    if (result != PMC_OK) psw_log_failure("pGetData->set_data()");
    return result;
}
