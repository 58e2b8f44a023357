// The answers file and the records it describes, each field written where the installer reads it.
#include "outside/setup_program/setup_answers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/win32/profile.h"

namespace {

// Turns an ini file of answers into settings and two byte arrays of fixed-size records. Two tables
// map ini keys to byte offsets, and one routine walks either table to fill a record, so the layout
// lives in the tables alone. The reader takes the [Setup] section first, then one further section
// per name in its Devices and Printers lists. The two lookups at the end read values back out of
// the finished printer records through the same printer table.
constexpr const char* kSetupSection = "Setup";

enum class FieldKind { text, number };

// Where one ini value lands in a record. For number fields the width is not consulted: fill_record
// writes four bytes whatever it says.
struct RecordField {
    const char* key;     // the key of the record's section in the answers file
    std::size_t offset;
    FieldKind kind;
    std::size_t width;   // text fields: their bytes, terminator included
};

// Bytes outside these ranges, such as 520 to 523 and 1072 to 1083, belong to no entry and stay
// zero. An entry's offset plus width must stay within kDeviceRecordSize, since fill_record does no
// bounds check.
static const RecordField kDeviceFields[] = {
    // key             offset  kind               width
    {"ExistingQueue",  0,      FieldKind::text,   260},
    {"Model",          260,    FieldKind::text,   260},
    {"PortName",       524,    FieldKind::text,   260},
    {"PortKind",       784,    FieldKind::number, 4},
    {"IPAddress",      788,    FieldKind::text,   129},
    {"HostName",       917,    FieldKind::text,   151},
    {"PortPresent",    1068,   FieldKind::number, 4},
};

// The last entry ends at 1328 + 4 = 1332, exactly kPrinterRecordSize, so a field added after it
// needs a larger record. Bytes 796 to 1055 are covered by no entry and stay zero.
static const RecordField kPrinterFields[] = {
    // key             offset  kind               width
    {"Driver",         0,      FieldKind::text,   260},
    {"PdlType",        260,    FieldKind::number, 4},
    {"Name",           264,    FieldKind::text,   260},
    {"Shared",         524,    FieldKind::number, 4},
    {"ShareName",      528,    FieldKind::text,   260},
    {"MakeDefault",    788,    FieldKind::number, 4},
    {"Option",         792,    FieldKind::number, 4},
    {"Text",           1056,   FieldKind::text,   260},
    {"Device",         1316,   FieldKind::number, 4},
    {"Selected",       1320,   FieldKind::number, 4},
    {"Reuse",          1324,   FieldKind::number, 4},
    {"Created",        1328,   FieldKind::number, 4},
};

std::string read_value(const std::string& file, const std::string& section, const char* key, const char* fallback = "")
{
    // Longer values are cut to 1023 characters plus the terminator, which also limits the Calls,
    // Devices and Printers lists.
    char value[1024];
    GetPrivateProfileStringA(section.c_str(), key, fallback, value, sizeof value, file.c_str());
    return value;
}

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> items;
    std::size_t at = 0;
    // The bound is inclusive so that an empty list still gets one harmless pass. Without a further
    // comma the item ends at the list's size and the next start lies past it, which ends the loop.
    // "a, b,," gives "a" and "b".
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string item = list.substr(at, comma - at);
        while (!item.empty() && item.front() == ' ')
            item.erase(0, 1);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        if (!item.empty())
            items.push_back(item);
        at = comma + 1;
    }
    return items;
}

bool is_full_path(const std::string& path)
{
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
}

// One record from its section; false when a number does not read as one.
bool fill_record(const std::string& file, const std::string& section, const RecordField* fields, std::size_t count,
                 unsigned char* record, std::string& reason)
{
    for (std::size_t i = 0; i < count; ++i) {
        const RecordField& f = fields[i];
        const std::string value = read_value(file, section, f.key);
        if (f.kind == FieldKind::text) {
            // Copying at most width - 1 bytes leaves the field's last byte untouched. It is the
            // terminator only because the caller passes a freshly zeroed record.
            std::strncpy(reinterpret_cast<char*>(record + f.offset), value.c_str(), f.width - 1);
            continue;
        }
        char* end = nullptr;
        // Base 0 accepts hexadecimal and octal too: "0x10" is 16 and "010" is 8. An empty or
        // absent value means 0 and leaves end null, so the check below must test for emptiness
        // before it reads *end.
        const long number = value.empty() ? 0 : std::strtol(value.c_str(), &end, 0);
        if (!value.empty() && *end != 0) {
            reason = "[" + section + "] " + f.key + " is not a number: " + value;
            return false;
        }
        const std::int32_t word = static_cast<std::int32_t>(number);
        std::memcpy(record + f.offset, &word, sizeof word);
    }
    return true;
}

const RecordField* find_field(const char* key)
{
    for (const RecordField& f : kPrinterFields)
        if (std::strcmp(f.key, key) == 0)
            return &f;
    return nullptr;
}

}  // namespace

bool setup_read_answers(const std::string& answers, const std::string& program_folder, SetupAnswers& out,
                        std::string& reason)
{
    // SetupIni is the one required key; the others fall back to defaults or empty lists.
    if (read_value(answers, kSetupSection, "SetupIni").empty()) {
        reason = "no [Setup] SetupIni in " + answers;
        return false;
    }
    out.setup_ini = read_value(answers, kSetupSection, "SetupIni");
    if (!is_full_path(out.setup_ini))
        out.setup_ini = program_folder + "\\" + out.setup_ini;
    out.setup_folder = out.setup_ini.substr(0, out.setup_ini.find_last_of('\\'));
    out.postscript = std::atoi(read_value(answers, kSetupSection, "PostScript", "0").c_str());
    out.setup_mode = std::atoi(read_value(answers, kSetupSection, "SetupMode", "0").c_str());
    out.calls = split(read_value(answers, kSetupSection, "Calls"));
    out.printer_number_pdl = read_value(answers, kSetupSection, "PrinterNumberPdl", "HB");
    for (const std::string& section : split(read_value(answers, kSetupSection, "Devices"))) {
        // Growing the array appends a zeroed record, which fill_record relies on. The record's
        // address is taken after the resize because growing may move the storage.
        out.devices.resize(out.devices.size() + kDeviceRecordSize);
        if (!fill_record(answers, section, kDeviceFields, std::size(kDeviceFields),
                         out.devices.data() + out.devices.size() - kDeviceRecordSize, reason))
            return false;
        // One model is pushed per device record, so a printer's Device number indexes both
        // sequences alike.
        out.device_models.push_back(read_value(answers, section, "Model"));
    }
    for (const std::string& section : split(read_value(answers, kSetupSection, "Printers"))) {
        out.printers.resize(out.printers.size() + kPrinterRecordSize);
        if (!fill_record(answers, section, kPrinterFields, std::size(kPrinterFields),
                         out.printers.data() + out.printers.size() - kPrinterRecordSize, reason))
            return false;
    }
    return true;
}

std::string setup_printer_name(const SetupAnswers& answers, std::size_t index)
{
    const RecordField* f = find_field("Name");
    // The caller must pass an index below the number of printer records; nothing here checks it.
    const char* name = reinterpret_cast<const char*>(answers.printers.data() + index * kPrinterRecordSize + f->offset);
    return std::string(name, strnlen(name, f->width - 1));
}

int setup_printer_long(const SetupAnswers& answers, std::size_t index, const char* key)
{
    const RecordField* f = find_field(key);
    std::int32_t word = 0;
    // An unknown key or a text field yields 0, the same as a stored zero. The copy avoids reading
    // an int through a byte pointer.
    if (f != nullptr && f->kind == FieldKind::number)
        std::memcpy(&word, answers.printers.data() + index * kPrinterRecordSize + f->offset, sizeof word);
    return word;
}
