// The language monitor's printer-data values: the call always fails, so an answer is judged by
// the size the monitor says it wrote, into buffers filled beforehand (the monitor writes
// nothing before it first heard from the device).
#include <cstring>
#include <string>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/device_sources.h"
#include "platform/spooler/printer_data.h"
#include "platform/win32/code_page.h"

namespace {

constexpr DWORD kTextAnswerBytes = 512;
constexpr DWORD kNumberAnswerBytes = 4;
constexpr DWORD kBooleanAnswerBytes = 2;
constexpr LONG kNotAvailable = -1;

struct MediaName {
    DWORD code;
    const char* name;
};

// Searched from the front by code, so the order is free except for the first entry, which
// MonitorMediaTypeName also returns for an unknown code.
static const MediaName kMediaNames[] = {
    {0, "Anything"},
    {1, "stationery"},
    {17, "stationery(reverse)"},
    {8, "fineQuality"},
    {24, "fineQuality(reverse)"},
    {6, "recycled"},
    {22, "recycled(reverse)"},
    {4, "heavyWeight"},
    {20, "heavyWeight(reverse)"},
    {3, "labels"},
    {14, "postcard"},
    {10, "heavyWeight2"},
    {26, "heavyWeight2(reverse)"},
    {7, "coated"},
    {23, "coated(reverse)"},
    {11, "coated2"},
    {27, "coated2(reverse)"},
    {12, "coated3"},
    {28, "coated3(reverse)"},
    {2, "transparency"},
    {15, "envelope"},
    {30, "postcard(reverse)"},
    {5, "stationery(letterhead)"},
    {25, "stationery(color)"},
    {29, "special"},
    {9, "pre-punched"},
    {13, "customPaper1"},
    {18, "customPaper2"},
    {19, "customPaper3"},
    {16, "customPaper4"},
    {21, "customPaper5"},
};

// The tray attributes and the entry word each reads; the count has none.
struct TrayAttribute {
    const char16_t* name;
    WORD kind;
    DWORD offset;
};

// Marks the count, which stands before the entries; the value lies far outside a 32-byte entry and
// so cannot be mistaken for an offset.
constexpr DWORD kCountWord = 0xFFFFFFFF;

static const TrayAttribute kTrayAttributes[] = {
    {u"NumberOfInputTray", DEVICE_KIND_INTEGER, kCountWord},
    {u"InputTrayIndex", DEVICE_KIND_INTEGER, kMonitorTrayNumber},
    {u"InputTrayMediaDirection", DEVICE_KIND_INTEGER, kMonitorTrayDirection},
    {u"InputTrayMediaDimFeedDirChosen", DEVICE_KIND_INTEGER, kMonitorTrayFeed},
    {u"InputTrayMediaDimXFeedDirChosen", DEVICE_KIND_INTEGER, kMonitorTrayCross},
    {u"InputTrayMediaType", DEVICE_KIND_TEXT, kMonitorTrayMediaCode},
};

const TrayAttribute* tray_attribute(const WCHAR* attribute)
{
    if (attribute == nullptr)
        return nullptr;
    for (const TrayAttribute& a : kTrayAttributes)
        if (std::u16string_view(attribute) == a.name)
            return &a;
    return nullptr;
}

// Uses memcpy because a byte buffer promises no alignment for a 32-bit read. The caller has to
// make sure that four bytes are there.
DWORD word_at(const BYTE* bytes, DWORD offset)
{
    DWORD value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// One GetPrinterDataW of "LM_<attribute>" into `buffer`: the size the monitor answered, 0 when
// it answered none.
DWORD ask(HANDLE printer, const WCHAR* attribute, BYTE* buffer, DWORD size)
{
    std::u16string name = u"LM_";
    name += attribute;
    DWORD type = 0;
    // Starts at 0 so that a call that reports no size reads as no answer.
    DWORD returned = 0;
    // The call never succeeds; only the size tells what the monitor wrote.
    GetPrinterDataW(printer, name.data(), &type, buffer, size, &returned);
    return returned;
}

bool ansi_to_text(const BYTE* ansi, WCHAR* out)
{
    const int length = static_cast<int>(strnlen(reinterpret_cast<const char*>(ansi), kTextAnswerBytes));
    if (length == 0) {
        out[0] = 0;
        return true;
    }
    const int chars = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(ansi), length, nullptr, 0);
    // Room must remain for the terminator, which the conversion does not write when given an
    // explicit length. A longer text is refused, not cut.
    if (chars <= 0 || chars >= kDeviceTextChars)
        return false;
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(ansi), length, out, chars);
    out[chars] = 0;
    return true;
}

}  // namespace

int ReadMonitorValue(HANDLE printer, const WCHAR* attribute, WORD kind, void* out)
{
    if (printer == nullptr || attribute == nullptr || out == nullptr)
        return 0;
    // Zeroed so that the bytes are defined even where the monitor writes nothing.
    BYTE buffer[kTextAnswerBytes + 1] = {};
    switch (kind) {
    case DEVICE_KIND_BOOLEAN: {
        // Four bytes are offered but two are expected: the 32-bit -1 for "not available" comes
        // back with size 4 and is refused by its size.
        if (ask(printer, attribute, buffer, kNumberAnswerBytes) != kBooleanAnswerBytes)
            return 0;
        WORD value = 0;
        std::memcpy(&value, buffer, sizeof value);
        *static_cast<DWORD*>(out) = value != 0 ? 1 : 0;
        return 1;
    }
    case DEVICE_KIND_INTEGER:
    case DEVICE_KIND_UNSIGNED: {
        if (ask(printer, attribute, buffer, kNumberAnswerBytes) != kNumberAnswerBytes)
            return 0;
        const DWORD value = word_at(buffer, 0);
        if (static_cast<LONG>(value) == kNotAvailable)
            return 0;
        *static_cast<DWORD*>(out) = value;
        return 1;
    }
    case DEVICE_KIND_TEXT: {
        const DWORD size = ask(printer, attribute, buffer, kTextAnswerBytes);
        // The size is checked against the buffer before memchr runs, which would otherwise search
        // past its end. The terminator must lie within the bytes the monitor reported.
        if (size == 0 || size > kTextAnswerBytes || std::memchr(buffer, 0, size) == nullptr)
            return 0;
        // A -1 can stand in place of a text too, seen as four leading FF bytes.
        if (size >= 4 && static_cast<LONG>(word_at(buffer, 0)) == kNotAvailable)
            return 0;
        return ansi_to_text(buffer, static_cast<WCHAR*>(out)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

LONG MonitorTrayCount(const BYTE* record, DWORD size)
{
    if (record == nullptr || size < 4)
        return -1;
    const LONG count = static_cast<LONG>(word_at(record, 0));
    // Three trays need 3 * 32 + 4 = 100 bytes, and extra bytes are accepted. The 64-bit product
    // matters: in 32 bits a count of 134217728 would wrap to 0 and pass.
    if (count < 0 || static_cast<unsigned long long>(count) * kMonitorTrayEntryBytes + 4 > size)
        return -1;
    return count;
}

int ReadMonitorTrayRecord(HANDLE printer, std::vector<BYTE>* record)
{
    record->clear();
    // This first call has no buffer and is made for the size alone. 4 bytes is a record with no
    // trays; the upper limit keeps a wild size from causing a huge allocation.
    const DWORD needed = ask(printer, u"InputTray", nullptr, 0);
    if (needed < 4 || needed > kMostMonitorTrayBytes)
        return 0;
    std::vector<BYTE> bytes(needed, 0);
    // A size that differs from the first answer is a failure, with no second try. The caller's
    // vector was cleared at the start and is filled on success alone.
    if (ask(printer, u"InputTray", bytes.data(), needed) != needed || MonitorTrayCount(bytes.data(), needed) < 0)
        return 0;
    *record = std::move(bytes);
    return 1;
}

int IsMonitorTrayAttribute(const WCHAR* attribute) { return tray_attribute(attribute) != nullptr ? 1 : 0; }

int MonitorTrayValue(const BYTE* record, DWORD size, const WCHAR* attribute, WORD index, WORD kind, void* out)
{
    const TrayAttribute* a = tray_attribute(attribute);
    const LONG count = MonitorTrayCount(record, size);
    // The kind must equal the one in the table, so InputTrayMediaType is given as text and the
    // other tray attributes as DEVICE_KIND_INTEGER; a different kind gives 0.
    if (a == nullptr || a->kind != kind || count < 0 || out == nullptr)
        return 0;
    if (a->offset == kCountWord) {
        *static_cast<LONG*>(out) = count;
        return 1;
    }
    if (index >= count)
        return 0;
    // The entries start after the 4-byte count: the media code at index 1 is read at 4 + 32 + 12 =
    // 48. The index test above and the size check in MonitorTrayCount keep this inside the record.
    const DWORD value = word_at(record, 4 + index * kMonitorTrayEntryBytes + a->offset);
    // The code is turned into its name first, which then takes the same conversion as a text from
    // the monitor.
    if (kind == DEVICE_KIND_TEXT)
        return ansi_to_text(reinterpret_cast<const BYTE*>(MonitorMediaTypeName(value)), static_cast<WCHAR*>(out));
    *static_cast<DWORD*>(out) = value;
    return 1;
}

// Looks an entry up by the number it carries; the first match wins. A record that fails the check
// has a count of -1, so the loop does not run and `out` stays untouched. `offset` is not checked
// and must be one of the entry's word offsets.
int MonitorTrayWordByNumber(const BYTE* record, DWORD size, DWORD number, DWORD offset, DWORD* out)
{
    const LONG count = MonitorTrayCount(record, size);
    for (LONG i = 0; i < count; ++i) {
        const BYTE* entry = record + 4 + i * kMonitorTrayEntryBytes;
        if (word_at(entry, kMonitorTrayNumber) == number) {
            *out = word_at(entry, offset);
            return 1;
        }
    }
    return 0;
}

const char* MonitorMediaTypeName(DWORD code)
{
    for (const MediaName& m : kMediaNames)
        if (m.code == code)
            return m.name;
    return kMediaNames[0].name;
}
