// Fuzzes the status records the device status reader makes from a walk's answers: rows matched
// by instance, numbers, texts, octets, code look-ups, dates and job index texts, from values of
// every type under names an agent chose.
//
// Input: one byte choosing the table, then answers. An answer is a count byte and that many
// varbinds; varbind k is named under the table's column k (or, with the top bit of its name
// byte, under the column the low bits choose), followed by an instance of up to seven
// sub-identifiers and a value: a type byte, a length byte and the content.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "snmp/client/pmc_get_data.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"
#include "status_query/psw_rows.h"

namespace {

const long value_types[] = {PMS_TYPE_INTEGER,    PMS_TYPE_OCTET_STRING, PMS_TYPE_NULL,      PMS_TYPE_OID,
                            PMS_TYPE_IP_ADDRESS, PMS_TYPE_COUNTER32,    PMS_TYPE_GAUGE32,   PMS_TYPE_TIME_TICKS,
                            PMS_TYPE_OPAQUE,     PMS_TYPE_COUNTER64,    PMS_TYPE_NO_SUCH_OBJECT,
                            PMS_TYPE_END_OF_MIB_VIEW};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
};

// A value of the chosen type, set from the content the way the codec would.
IPmsValue* make_value(Input& in)
{
    const long type = value_types[in.byte() % (sizeof value_types / sizeof value_types[0])];
    std::vector<uint8_t> content(in.byte() % 64);
    for (uint8_t& b : content) b = in.byte();
    IPmsValue* value = pms_create_value(type, nullptr);
    if (!value) return nullptr;
    uint64_t number = 0;
    for (uint8_t b : content) number = (number << 8) | b;
    switch (type) {
    case PMS_TYPE_INTEGER: value->set_long(static_cast<int32_t>(number)); break;
    case PMS_TYPE_COUNTER32:
    case PMS_TYPE_GAUGE32:
    case PMS_TYPE_TIME_TICKS: value->set_unsigned(static_cast<uint32_t>(number)); break;
    case PMS_TYPE_COUNTER64:
        value->set_high(static_cast<uint32_t>(number >> 32));
        value->set_low(static_cast<uint32_t>(number));
        break;
    case PMS_TYPE_OID: {
        std::string text = "1.3";
        for (uint8_t b : content) text += "." + std::to_string(b);
        value->set_text(text.c_str());
        break;
    }
    case PMS_TYPE_OCTET_STRING:
    case PMS_TYPE_OPAQUE:
    case PMS_TYPE_IP_ADDRESS: value->set_octets(content.data(), content.size()); break;
    default: break;
    }
    return value;
}

std::string make_name(Input& in, const PSWTableColumns& table, size_t position)
{
    const uint8_t choice = in.byte();
    const size_t column = choice & 0x80 ? (choice & 0x7F) % table.count : position % table.count;
    std::string name = table.columns[column];
    const size_t parts = in.byte() % 8;
    for (size_t k = 0; k < parts; ++k) {
        const uint8_t b = in.byte();
        name += "." + std::to_string(b >= 0xF0 ? 4294967295u - (0xFF - b) : b);
    }
    return name;
}

IPmcPtrList<IPmsPdu>* make_answers(Input& in, const PSWTableColumns& table)
{
    IPmcPtrList<IPmsPdu>* answers = pmc_client_create_pdu_list(nullptr);
    if (!answers) return nullptr;
    while (in.more() && answers->get_count() < 64) {
        IPmsPdu* pdu = pms_create_pdu(nullptr);
        if (!pdu) break;
        const size_t count = in.byte() % (table.count + 2);
        for (size_t k = 0; k < count; ++k) {
            const std::string name = make_name(in, table, k);
            IPmsOid* oid = pms_create_oid_from_string(name.c_str(), nullptr);
            IPmsValue* value = make_value(in);
            if (oid && value) {
                pdu->add_varbind(oid, value);
            } else {
                if (oid) oid->release();
                if (value) value->release();
            }
        }
        if (answers->add_tail(pdu) != 0) {
            pdu->release();
            break;
        }
    }
    return answers;
}

template <class Record, void (*Rows)(const PSWWalkRows&, std::vector<Record>*)>
void read_rows(const PSWWalkRows& walk)
{
    std::vector<Record> rows;
    Rows(walk, &rows);
}

void read_jobs(const PSWWalkRows& walk)
{
    for (size_t r = 0; r < walk.count(); ++r) {
        PSWJobInfo job;
        std::memset(&job, 0, sizeof job);
        if (psw_job_row(walk, r, &job) == 0) psw_job_of_kind(job, static_cast<unsigned>(job.state) & 3);
    }
}

void read_printer_status(const PSWWalkRows& walk)
{
    PSWPrinterInfo printer;
    psw_printer_status(walk, &printer);
}

struct Table {
    const PSWTableColumns* columns;
    void (*read)(const PSWWalkRows& walk);
};

const Table tables[] = {
    {&PSW_STORAGE_TABLE, read_rows<PSWStorageInfo, psw_storage_rows>},
    {&PSW_DEVICE_TABLE, read_rows<PSWDeviceInfo, psw_device_rows>},
    {&PSW_INPUT_TRAY_TABLE, read_rows<PSWInputTrayInfo, psw_input_tray_rows>},
    {&PSW_OUTPUT_TRAY_TABLE, read_rows<PSWOutputTrayInfo, psw_output_tray_rows>},
    {&PSW_TONER_TABLE, read_rows<PSWTonerInfo, psw_toner_rows>},
    {&PSW_ALERT_TABLE, read_rows<PSWAlertInfo, psw_alert_rows>},
    {&PSW_JOB_TABLE, read_jobs},
    {&PSW_PRINTER_STATUS_TABLE, read_printer_status},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    const Table& table = tables[in.byte() % (sizeof tables / sizeof tables[0])];
    IPmcPtrList<IPmsPdu>* answers = make_answers(in, *table.columns);
    if (!answers) return 0;
    PSWWalkRows walk;
    walk.build(answers, table.columns->columns, table.columns->count);
    for (size_t r = 0; r < walk.count(); ++r) psw_first_sub_id(walk.instance(r));
    table.read(walk);
    return 0;
}
