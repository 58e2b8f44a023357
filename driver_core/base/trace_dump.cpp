// Dumps of the public DEVMODE, its dmFields bits and setting items into the trace.
#include <cstring>
#include <string>

#include "driver_core/base/setting_access.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/base/trace.h"
#include "settings_items/item_types.h"

namespace {

struct FieldName {
    const char16_t* name;
    DWORD bit;
};

// The names stand as the trace has always written them.
const FieldName kDmFieldNames[] = {
    {u"dmOrientation", 0x1},         {u"dmPaperSize", 0x2},          {u"dmPaperLength", 0x4},
    {u"dmPaperWidth", 0x8},          {u"dmScale", 0x10},             {u"dmPosition", 0x20},
    {u"dmNup", 0x40},                {u"dmCopies", 0x100},           {u"dmDefaultSource", 0x200},
    {u"dmPrintQuality", 0x400},      {u"dmColor", 0x800},            {u"dmDuplex", 0x1000},
    {u"dmYResolution", 0x2000},      {u"dmTTOption", 0x4000},        {u"dmCollate", 0x8000},
    {u"dmFormName", 0x10000},        {u"dmLogPixels", 0x20000},      {u"dmBitsPerPel", 0x40000},
    {u"dmPelsWidth", 0x80000},       {u"dmPelsheight", 0x100000},    {u"dmDisplayFlags", 0x200000},
    {u"dmDisplayFrequen", 0x400000}, {u"dmICMMetHod", 0x800000},     {u"dmICMintent", 0x1000000},
    {u"dmMediaType", 0x2000000},     {u"dmDitherType", 0x4000000},   {u"dmPanningWidth", 0x8000000},
    {u"dmPanningHeight", 0x10000000},
};

constexpr char16_t kHyphens[] = u"---------------------------------------------------------------------";
static_assert(sizeof(kHyphens) / sizeof(kHyphens[0]) - 1 == 69);

// A name field of 32 characters need not be terminated.
std::u16string bounded(const WCHAR* field, std::size_t chars)
{
    std::size_t n = 0;
    while (n < chars && field[n] != 0)
        ++n;
    return std::u16string(field, n);
}

// Holds the trace file open across the lines of one dump.
struct HeldTraceFile {
    HeldTraceFile() { log_AcquireTraceFile(); }
    ~HeldTraceFile() { log_ReleaseTraceFile(); }
};

// One item read from the buffers: its type, its number and, for texts, its characters.
struct ItemValue {
    WORD type = 0;
    LONG number = 0;
    std::u16string text;
};

bool read_item(WORD func_id, const void* devmode_buffer, const void* settings_block, ItemValue& out)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    if (dm_GetValue(func_id, devmode_buffer, settings_block, &type, &length, &value) != ITEM_DONE)
        return false;
    out.type = type;
    if (type == VALUE_WTEXT) {
        // Text fields need not be aligned inside the buffers: read them a character at a time.
        const BYTE* text = reinterpret_cast<const BYTE*>(value);
        if (text == nullptr)
            return false;
        const std::size_t chars = static_cast<std::size_t>(length > 0 ? length / 2 : 0);
        for (std::size_t i = 0; i < chars; ++i) {
            WCHAR c;
            std::memcpy(&c, text + 2 * i, sizeof c);
            if (c == 0)
                break;
            out.text.push_back(c);
        }
        return true;
    }
    switch (type) {
    case VALUE_INT16: out.number = static_cast<SHORT>(value); break;
    case VALUE_UINT16: out.number = static_cast<WORD>(value); break;
    case VALUE_BYTE: out.number = static_cast<BYTE>(value); break;
    default: out.number = static_cast<LONG>(value); break;
    }
    return true;
}

}  // namespace

int log_DumpPublicDevmode(LPCWSTR title, const DEVMODEW* dm)
{
    if (!log_IsEnabled() || (log_GetFlags() & LOG_DEVMODE) == 0)
        return 1;
    HeldTraceFile held;
    if (dm == nullptr) {
        log_Print(u"lpdevmode = NULL");
        return 0;
    }
    log_Print(u"%s", title != nullptr ? title : u"\r\n<PublicDevmode>");
    const std::u16string device = bounded(dm->dmDeviceName, CCHDEVICENAME);
    const std::u16string form = bounded(dm->dmFormName, CCHFORMNAME);
    log_Print(u"dmDeviceName       =%s", device.c_str());
    log_Print(u"dmSpecVersion      =%d", dm->dmSpecVersion);
    log_Print(u"dmDriverVersion    =%d", dm->dmDriverVersion);
    log_Print(u"dmSize             =%d", dm->dmSize);
    log_Print(u"dmDriverExtra      =%d", dm->dmDriverExtra);
    log_Print(u"dmFields           =%X", dm->dmFields);
    // The 16-bit fields from dmOrientation to dmCollate show as unsigned values.
    log_Print(u"dmOrientation      =%d", static_cast<WORD>(dm->dmOrientation));
    log_Print(u"dmPaperSize        =%d", static_cast<WORD>(dm->dmPaperSize));
    log_Print(u"dmPaperLength      =%d", static_cast<WORD>(dm->dmPaperLength));
    log_Print(u"dmPaperWidth       =%d", static_cast<WORD>(dm->dmPaperWidth));
    log_Print(u"dmScale            =%d", static_cast<WORD>(dm->dmScale));
    log_Print(u"dmCopies           =%d", static_cast<WORD>(dm->dmCopies));
    log_Print(u"dmDefaultSource    =%d", static_cast<WORD>(dm->dmDefaultSource));
    log_Print(u"dmPrintQuality     =%d", static_cast<WORD>(dm->dmPrintQuality));
    log_Print(u"dmColor            =%d", static_cast<WORD>(dm->dmColor));
    log_Print(u"dmDuplex           =%d", static_cast<WORD>(dm->dmDuplex));
    log_Print(u"dmYResolution      =%d", static_cast<WORD>(dm->dmYResolution));
    log_Print(u"dmTTOption         =%d", static_cast<WORD>(dm->dmTTOption));
    log_Print(u"dmCollate          =%d", static_cast<WORD>(dm->dmCollate));
    log_Print(u"dmFormName         =%s", form.c_str());
    log_Print(u"dmLogPixels        =%d", dm->dmLogPixels);
    log_Print(u"dmBitsPerPel       =%d", dm->dmBitsPerPel);
    log_Print(u"dmPelsWidth        =%d", dm->dmPelsWidth);
    log_Print(u"dmPelsHeight       =%d", dm->dmPelsHeight);
    log_Print(u"dmDisplayFlags     =%d", dm->dmNup);
    log_Print(u"dmDisplayFrequency =%d", dm->dmDisplayFrequency);
    log_Print(u"dmICMMethod        =%d", dm->dmICMMethod);
    log_Print(u"dmICMIntent        =%d", dm->dmICMIntent);
    log_Print(u"dmMediaType        =%d", dm->dmMediaType);
    log_Print(u"dmDitherType       =%d", dm->dmDitherType);
    log_Print(u"dmReserved1        =%d", dm->dmReserved1);
    log_Print(u"dmReserved2        =%d", dm->dmReserved2);
    log_Print(u"dmPanningWidth     =%d", dm->dmPanningWidth);
    log_Print(u"dmPanningHeight    =%d", dm->dmPanningHeight);
    return 1;
}

int log_DumpPrivateItem(LPCWSTR title, const void* devmode_buffer, WORD func_id)
{
    if (!log_IsEnabled() || (log_GetFlags() & LOG_DEVMODE) == 0)
        return 1;
    HeldTraceFile held;
    if (devmode_buffer == nullptr) {
        log_Print(u"lpdevmode = NULL");
        return 0;
    }
    log_Print(u"%s", title != nullptr ? title : u"\r\n<PrivateDevmode>");
    ItemValue v;
    if (!read_item(func_id, devmode_buffer, nullptr, v))
        return 0;
    if (v.type == VALUE_WTEXT)
        log_Print(u"FunctionID:%d(0x%X)       = %s", func_id, func_id, v.text.c_str());
    else
        log_Print(u"FunctionID:%d(0x%X)       = %d", func_id, func_id, v.number);
    return 1;
}

int log_DumpDmFields(LPCWSTR title, const DEVMODEW* dm)
{
    if (!log_IsEnabled() || (log_GetFlags() & LOG_DMFIELDS) == 0)
        return 1;
    HeldTraceFile held;
    if (dm == nullptr) {
        log_Print(u"lpDevmode = NULL");
        return 0;
    }
    log_Print(u"%s", title != nullptr ? title : u"\r\n<dmFields>");
    for (const FieldName& f : kDmFieldNames)
        log_Print(u"%s = %s", f.name, (dm->dmFields & f.bit) != 0 ? u"ON" : u"OFF");
    return 1;
}

int log_DumpItem(WORD func_id, const void* devmode_buffer, const void* settings_block)
{
    // A secret never reaches a trace file, in whatever form it is stored.
    if (func_id == 0 || IsSecretSetting(func_id))
        return 1;
    ItemValue v;
    if (!read_item(func_id, devmode_buffer, settings_block, v))
        return 0;
    // The line follows the stored type, which may differ from the type values are exchanged in.
    const WORD stored = dm_GetStoredType(func_id, devmode_buffer, settings_block);
    switch (stored != 0 ? stored : v.type) {
    case VALUE_BOOL:
    case VALUE_FONT_FIELD:
    case VALUE_INT16: log_Print(u"[0x%04x] = [%d]", func_id, v.number); break;
    case VALUE_UINT16: log_Print(u"[0x%04x] = [0x%02x]", func_id, v.number); break;
    case VALUE_INT32: log_Print(u"[0x%04x] = [%ld]", func_id, v.number); break;
    case VALUE_UINT32: log_Print(u"[0x%04x] = [0x%04x]", func_id, v.number); break;
    // Obscured items hold their stored form here; the dump never turns it back into clear text.
    case VALUE_WTEXT: log_Print(u"[0x%04x] = [%s]", func_id, v.text.c_str()); break;
    case VALUE_BYTE: log_Print(u"[0x%04x] = [0x%x]", func_id, v.number); break;
    default: log_Print(u"???"); break;
    }
    return 1;
}

int log_DumpItems(DWORD category, LPCWSTR title, const void* devmode_buffer, const void* settings_block)
{
    if ((devmode_buffer == nullptr && settings_block == nullptr) || !log_IsEnabled())
        return 1;
    const DWORD flags = log_GetFlags();
    const LogItemList* list = log_GetItemList();
    if ((flags & (LOG_ITEMS_PUBLIC | LOG_ITEMS_PRIVATE)) == 0 && list->count == 0)
        return 1;
    if ((flags & LOG_CATEGORY_MASK) != 0 && (category & flags & LOG_CATEGORY_MASK) == 0)
        return 1;
    HeldTraceFile held;
    if (title != nullptr)
        log_Print(u"%s", title);
    log_Print(u"%s", kHyphens);
    if ((flags & LOG_ITEMS_PUBLIC) != 0)
        for (WORD id = FUNC_DM_DEVICE_NAME; id <= FUNC_DM_DITHER_TYPE; ++id)
            log_DumpItem(id, devmode_buffer, settings_block);
    if ((flags & LOG_ITEMS_PRIVATE) != 0)
        for (WORD id = FUNC_PRIVATE_FORMAT; id <= FUNC_PRIVATE_LAST; ++id)
            log_DumpItem(id, devmode_buffer, settings_block);
    for (WORD i = 0; i < list->count; ++i)
        log_DumpItem(list->items[i], devmode_buffer, settings_block);
    log_Print(u"%s", kHyphens);
    return 1;
}
