// CPSWDevice: table readings, printer status, character sets, job texts and job cancel.
#include "status_query/psw_device.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pms_oid.h"
#include "status_query/psw_rows.h"
#include "status_query/psw_settings.h"
#include "status_query/psw_tables.h"
#include "status_query/psw_usm.h"

namespace {

// get_localized_text() completes this column with three numbers: the first sub-identifier of the
// row, the text number and the enterprise character set.
constexpr const char* LOCALIZED_TEXT_COLUMN = "1.3.6.1.4.1.64781.8.51.5.1.1.4";
constexpr const char* CANCEL_COLUMN = "1.3.6.1.4.1.64781.8.76.3.2.1.1";
constexpr long CANCEL_VALUE = 1414;

// The two columns are read in turn: localization gives a number for each row, and that number is
// part of the index under which char_set is asked.
struct CharSetColumns {
    const char* localization;
    const char* char_set;
};
// Indexed by the kind argument of read_char_set(): 0 is the standard Printer MIB under
// 1.3.6.1.2.1.43, 1 the enterprise subtree. A new entry also needs a wider range check and its own
// stored value there.
constexpr CharSetColumns CHAR_SET_COLUMNS[] = {
    {"1.3.6.1.2.1.43.5.1.1.2", "1.3.6.1.2.1.43.7.1.1.4"},
    {"1.3.6.1.4.1.64781.8.51.3.1.1.1", "1.3.6.1.4.1.64781.8.51.4.1.1.7"},
};

// Copies by memcpy, so Record must stay a plain structure without owning members. An empty list
// refuses every index, which is also what a caller gets before the first count or after a failed
// one.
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
    // The write community starts from the library setting, and set_write_community() replaces it.
    // The read community has no such start value; read_community_set_ records whether one was
    // given.
    psw_setting_write_community(write_community_, sizeof write_community_);
}

// The socket is shared by the clients of this device, so it is given up only when the device
// itself goes.
CPSWDevice::~CPSWDevice() { pmc_release_shared_socket(socket_); }

// protocol is a framework code here, so IPv6 is 4 and not 5. Nothing is sent to the printer; the
// values are kept for target(), which hands them to each later client.
int CPSWDevice::init(int protocol, const char* address, IPSWPluginUSM* usm, unsigned long timeout_ms,
                     unsigned long retries, unsigned long max_size)
{
    if (protocol != 1 && protocol != 2 && protocol != 4) return PMC_E_INVALID_ARG;
    if (!address || !usm) return PMC_E_INVALID_ARG;
    protocol_ = protocol;
    psw_copy_text(address_, address);
    // 161 is the standard SNMP port for UDP; 36879 is the one SNMP uses over IPX.
    port_ = protocol == 2 ? 36879 : 161;
    timeout_ms_ = timeout_ms;
    retries_ = retries;
    max_size_ = max_size;
    version_ = usm->get_version();
    // The context treats the device as pointing into the user object, so usm must outlive this
    // device.
    usm_ = psw_usm_param(usm);
    // A repeated init() keeps the socket it already has instead of creating a second one.
    if (!socket_) {
        long error = 0;
        socket_ = pmc_create_shared_socket(&error);
        if (!socket_) return static_cast<int>(error);
    }
    return PMC_OK;
}

void CPSWDevice::set_read_community(const char* text)
{
    psw_copy_text(read_community_, text);
    read_community_set_ = true;
}

void CPSWDevice::set_write_community(const char* text) { psw_copy_text(write_community_, text); }

// The result points into this object (address, user data and community), so use it at once and do
// not keep it beyond the device. The initializer follows the field order of PSWRequestTarget, so a
// change there must be repeated here.
PSWRequestTarget CPSWDevice::target(bool write) const
{
    // A null read community, meaning none was set, leaves the client's default in force; a write
    // passes the stored one.
    const char* community = write ? write_community_ : (read_community_set_ ? read_community_ : nullptr);
    return {address_, protocol_, port_, version_, &usm_, timeout_ms_, retries_, max_size_, community, socket_};
}

// Shared by the table counts: it empties the list, walks the columns and lets the given function
// turn the walk into records. The records must hold copies, because the walk and its values end
// with this call.
template <class Record>
int CPSWDevice::read_table(std::vector<Record>* rows, const PSWTableColumns& table,
                           void (*records)(const PSWWalkRows&, std::vector<Record>*))
{
    rows->clear();
    int result = PMC_OK;
    PSWClientHolder client(psw_prepare_client(target(false), &result));
    if (!client.get()) return result;
    PSWWalkRows walk;
    result = psw_walk(client.get(), table.columns, table.count, &walk);
    if (result != PMC_OK) return result;
    records(walk, rows);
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

// Refreshes the list that get_storage() indexes, and the other count methods do the same for
// theirs. read_table() runs while the arguments of finish_count() are evaluated, so the size is
// taken after the rows are filled. On failure *count is left unwritten.
int CPSWDevice::count_storage(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    return finish_count(read_table(&storage_, PSW_STORAGE_TABLE, psw_storage_rows), &storage_, count);
}

int CPSWDevice::count_devices(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    return finish_count(read_table(&devices_, PSW_DEVICE_TABLE, psw_device_rows), &devices_, count);
}

int CPSWDevice::count_input_trays(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    return finish_count(read_table(&input_trays_, PSW_INPUT_TRAY_TABLE, psw_input_tray_rows), &input_trays_, count);
}

int CPSWDevice::count_output_trays(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    return finish_count(read_table(&output_trays_, PSW_OUTPUT_TRAY_TABLE, psw_output_tray_rows), &output_trays_,
                        count);
}

int CPSWDevice::count_toners(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    return finish_count(read_table(&toners_, PSW_TONER_TABLE, psw_toner_rows), &toners_, count);
}

int CPSWDevice::count_alerts(int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    return finish_count(read_table(&alerts_, PSW_ALERT_TABLE, psw_alert_rows), &alerts_, count);
}

int CPSWDevice::count_jobs(unsigned kind, int* count)
{
    // The kind is checked before any request, so a wrong one keeps the jobs of the last count.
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
    // The remembered status is cleared first, so a failed reading leaves zeros and not the state
    // of an earlier one. The caller's record is filled only after the walk has succeeded.
    printer_status_ = 0;
    std::memset(error_state_, 0, sizeof error_state_);
    int result = PMC_OK;
    PSWClientHolder client(psw_prepare_client(target(false), &result));
    if (!client.get()) return result;
    PSWWalkRows walk;
    result = psw_walk(client.get(), PSW_PRINTER_STATUS_TABLE.columns, PSW_PRINTER_STATUS_TABLE.count, &walk);
    if (result != PMC_OK) return result;
    psw_printer_status(walk, out);
    printer_status_ = out->status;
    std::memcpy(error_state_, out->error_state, sizeof error_state_);
    return PMC_OK;
}

// Asks for one cell with a two-part index: column "1.3.6.1.2.1.43.7.1.1.4", row 1 and value 3 give
// "1.3.6.1.2.1.43.7.1.1.4.1.3". *out is written only on success.
int CPSWDevice::get_indexed_long(const char* column, unsigned long row, long value, long* out)
{
    char oid[PMC_TEXT_BUFFER_SIZE];
    std::snprintf(oid, sizeof oid, "%s.%lu.%ld", column, row, value);
    long answer = 0;
    const int result = psw_get_long(target(false), oid, false, &answer);
    if (result == PMC_OK) *out = answer;
    return result;
}

// Walks the localization column, then asks the character set of each row. With several rows the
// last answer wins; with none the value stored earlier is returned, which is 0 if nothing was read
// yet.
int CPSWDevice::read_char_set(unsigned kind, int* value)
{
    if (!value || kind > 1) return PMC_E_INVALID_ARG;
    int* stored = kind == 0 ? &printer_char_set_ : &enterprise_char_set_;
    const CharSetColumns& columns = CHAR_SET_COLUMNS[kind];
    int result = PMC_OK;
    PSWWalkRows walk;
    {
        // The inner block releases the walking client before the single requests begin, as each of
        // those prepares a client of its own. The rows are declared outside because they are still
        // needed.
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

// Turns a text number into its text with one GET. For instance "1.5.74", value 12 and character
// set 4, the name is the text column followed by ".1.12.4". The character set must have been read
// before, which read_jobs() sees to.
int CPSWDevice::get_localized_text(const IPmsValue* value, const std::string& instance, char* out, std::size_t size)
{
    if (!value) return PMC_OK;  // no value, no text: the field stays empty
    char oid[PMC_TEXT_BUFFER_SIZE];
    std::snprintf(oid, sizeof oid, "%s.%lu.%d.%d", LOCALIZED_TEXT_COLUMN, psw_first_sub_id(instance),
                  psw_value_long(value), enterprise_char_set_);
    // The cache exists only while read_jobs() runs and is keyed by the full name, so equal text
    // numbers of different rows or character sets do not mix.
    if (texts_) {
        const auto known = texts_->find(oid);
        if (known != texts_->end()) {
            psw_copy_text(out, size, known->second.c_str());
            return PMC_OK;
        }
    }
    char text[PMC_TEXT_BUFFER_SIZE] = {};
    const int result = psw_get_text(target(false), oid, false, text);
    if (result != PMC_OK) return result;
    psw_copy_text(out, size, text);
    // Reached only after a successful GET, so a failure is never remembered as a text.
    if (texts_) texts_->emplace(oid, text);
    return PMC_OK;
}

namespace {

// Lets unique_ptr call release(), so the early returns below need no clean-up of their own.
struct OidRelease {
    void operator()(IPmsOid* oid) const { oid->release(); }
};
struct ValueRelease {
    void operator()(IPmsValue* value) const { value->release(); }
};

}  // namespace

// Builds the index part of the cancel request: 101, then the sub-identifiers that write_index()
// makes from the job id. *suffix is assigned only when every step has worked.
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
    // The name of each job text ends in the enterprise character set, so it has to be known before
    // the first text is asked. 0 counts as not read yet; a nonzero value is kept and not asked
    // again.
    if (enterprise_char_set_ == 0) {
        int ignored = 0;
        const int result = read_char_set(1, &ignored);
        if (result != PMC_OK) return result;
    }
    jobs_.clear();
    int result = PMC_OK;
    PSWWalkRows walk;
    {
        // As in read_char_set(), the walking client is gone before the text requests start.
        PSWClientHolder client(psw_prepare_client(target(false), &result));
        if (!client.get()) return result;
        result = psw_walk(client.get(), PSW_JOB_TABLE.columns, PSW_JOB_TABLE.count, &walk);
        if (result != PMC_OK) return result;
    }
    // Jobs often share their texts (the same state, the same kind): each is asked once.
    std::map<std::string, std::string> texts;
    // The member points at a local map, so it has to be reset before this function ends. Forget
    // does that on every return, including the failures inside the loop.
    texts_ = &texts;
    struct Forget {
        std::map<std::string, std::string>*& texts;
        ~Forget() { texts = nullptr; }
    } forget{texts_};
    for (std::size_t r = 0; r < walk.count(); ++r) {
        PSWJobInfo job;
        // Texts without a value are left unwritten, so the record must start zeroed for them to
        // read as empty.
        std::memset(&job, 0, sizeof job);
        const std::string& instance = walk.instance(r);
        // This array hides the map of the same name inside the loop; the lookups still reach the
        // map through texts_.
        char* texts[] = {job.text_5, job.text_6, job.text_7};
        for (std::size_t k = 0; k < 3; ++k) {
            // Columns 5 to 7 of the job table feed text_5 to text_7, so k = 2 reads column 7. The
            // 256 is the size given for each field and must not exceed the real one. Reordering
            // PSW_JOB_TABLE breaks this pairing.
            result = get_localized_text(walk.value(r, 5 + k), instance, texts[k], 256);
            // One failed text ends the whole reading, and finish_count() then drops the jobs
            // collected so far.
            if (result != PMC_OK) return result;
        }
        result = psw_job_row(walk, r, &job);
        if (result != PMC_OK) return result;
        // The kind is judged on the filled record, so this test has to follow psw_job_row(). Jobs
        // of other kinds are left out, and indexes therefore count only the kept ones.
        if (psw_job_of_kind(job, kind)) jobs_.push_back(job);
    }
    return PMC_OK;
}

// Works from the job id alone and neither needs nor changes the jobs_ list, so a count is required
// to see the effect.
int CPSWDevice::cancel_job(const char* job_id)
{
    std::string suffix;
    int result = build_cancel_suffix(job_id, &suffix);
    if (result != PMC_OK) return result;
    // A set request goes out with the write community, hence target(true). The suffix is built
    // first, so an unusable id fails before a client is made.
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
