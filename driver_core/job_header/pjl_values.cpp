// Writing one model-data PJL record: its command and the value its source item gives.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "driver_core/base/runtime_base64.h"
#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_utils.h"
#include "driver_core/job_header/pjl_header.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"
#include "settings_items/item_types.h"

namespace {


// A value to write: an ANSI or a wide text; `present` false writes nothing.
struct ValueText {
    bool present = false;
    // Selects the member that holds the value: text when true, ansi when false.
    bool wide = false;
    std::string ansi;
    std::u16string text;
};

ValueText ansi_value(std::string text)
{
    ValueText v;
    // An empty text counts as no value, so put_value then leaves out the prefix too.
    v.present = !text.empty();
    v.ansi = std::move(text);
    return v;
}

ValueText wide_value(std::u16string text)
{
    ValueText v;
    v.present = !text.empty();
    v.wide = true;
    v.text = std::move(text);
    return v;
}

struct PaperName {
    WORD code;
    const char* name;
};

// Codes below 256 are the DMPAPER numbers of Windows; those from 256 up lie in the range Windows
// leaves to drivers. The names are what goes into the record.
static const PaperName kPaperNames[] = {
    {8, "A3"},         {9, "A4"},          {11, "A5"},        {70, "A6"},         {12, "B4"},
    {13, "B5"},        {1, "INCH85_11"},   {14, "INCH85_13"}, {5, "INCH85_14"},   {3, "INCH11_17"},
    {6, "INCH55_85"},  {259, "INCH8_10"},  {260, "INCH12_18"}, {261, "SRA3"},      {257, "8KAI"},
    {258, "16KAI"},    {43, "HAGAKI"},
};

bool is_dbcs_lead(BYTE b)
{
    return IsDBCSLeadByteEx(CP_ACP, b) != 0;
}

// Single-byte characters of the printable ranges, double-byte ones when allowed.
bool passes_name_check(const std::string& name, bool double_byte, bool strict_trail)
{
    if (name.empty())
        return false;
    bool all_blank = true;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<BYTE>(name[i]);
        // A lead byte at the very end has no partner and falls through to the single-byte test.
        if (is_dbcs_lead(b) && i + 1 < name.size()) {
            if (!double_byte)
                return false;
            const auto t = static_cast<BYTE>(name[i + 1]);
            // Lead and trail byte as one number, so 0x83 0x41 becomes 0x8341.
            const unsigned both = (b << 8) | t;
            // The strict form tests each byte by itself, the other only the combined number. 0x82
            // 0x20 passes the loose test as 0x8220 but fails the strict one, because its trail
            // byte is below 0x40.
            if (strict_trail ? (b < 0x81 || b > 0xFC || t < 0x40 || t > 0xFC) : (both < 0x8140 || both > 0xFCFC))
                return false;
            // 0x8140 is the full-width space of code page 932, so a name made only of such spaces
            // counts as blank.
            if (both != 0x8140)
                all_blank = false;
            ++i;
            continue;
        }
        // Beside printable ASCII this admits 0xA1 to 0xDF, the half-width katakana of code page
        // 932. A single byte such as 0xE9 makes the whole name fail.
        if (!((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)))
            return false;
        if (b != ' ')
            all_blank = false;
    }
    return !all_blank;
}

// Cut to at most `limit` bytes without splitting a double-byte character.
std::string cut_ansi(const std::string& text, size_t limit)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t step = is_dbcs_lead(static_cast<BYTE>(text[end])) && end + 1 < text.size() ? 2 : 1;
        // With a limit of 24 and 23 bytes taken, a double-byte character would reach 25, so the
        // cut stays at 23.
        if (end + step > limit)
            break;
        end += step;
    }
    return text.substr(0, end);
}

bool model_class_fax(PjlHeaderContext* header)
{
    return ddd_IsModelClass2(&header->model->primary, header->request->devmode) != 0;
}

// A rejected name is no error: the result is 0 with the value left unset, and the record is then
// not written.
int document_name(PjlHeaderContext* header, ValueText* v)
{
    const std::string name = pjl_ToAnsi(header->request->document_name);
    const bool dbcs = (header->job_flags & PJL_JOB_DBCS_NAME) != 0;
    if (!passes_name_check(name, dbcs, false))
        return 0;
    if (!dbcs) {
        // Without the double-byte flag a name is written whole or not at all: 12 bytes pass, 13
        // give no value. With the flag, a long name is cut to 24 bytes instead.
        if (name.size() <= 12)
            *v = ansi_value(name);
        return 0;
    }
    *v = ansi_value(cut_ansi(name, 24));
    return 0;
}

int job_user_name(PjlHeaderContext* header, ValueText* v)
{
    // The name is left out in just one case: job storage is 1 and the owner prompt is not 1.
    if (!(pjl_Item(header->request, FUNC_OWNER_PROMPT) == 1 || pjl_Item(header->request, FUNC_JOB_STORAGE) != 1))
        return 0;
    WCHAR name[260] = {};
    std::string ansi;
    if (GetJobUserName(name, 260) == 1)
        ansi = pjl_ToAnsi(name);
    // A failed lookup leaves the text empty, and an empty text fails this check, so both cases end
    // in the same fallback name.
    if (!passes_name_check(ansi, true, true))
        ansi = "UnknownUser";
    *v = ansi_value(cut_ansi(ansi, 255));
    return 0;
}

int delayed_print_time(PjlHeaderContext* header, ValueText* v)
{
    const LONG hour = pjl_Item(header->request, FUNC_DELAY_HOUR);
    const LONG minute = pjl_Item(header->request, FUNC_DELAY_MINUTE);
    const int lock = rt_LockFor(RT_LOCK_TIME_STAMPS);
    EnterLock(lock);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LeaveLock(lock);
    std::tm day{};
    // std::tm counts years from 1900 and months from zero; both offsets are taken back when the
    // text is formatted.
    day.tm_year = now.wYear - 1900;
    day.tm_mon = now.wMonth - 1;
    day.tm_mday = now.wDay;
    // Only the date matters here. Noon, with UTC used in both directions, keeps daylight saving
    // from moving it to another day.
    day.tm_hour = 12;
    // Times are compared as hour-minute numbers: at 17:45 a target of 08:30 gives 1745 > 830, so
    // it means tomorrow. An equal time stays today.
    if (now.wHour * 100 + now.wMinute > hour * 100 + minute) {
        // The day may now lie past the end of the month; timegm normalizes it, so January 32 comes
        // back as February 1.
        day.tm_mday += 1;
        const time_t t = timegm(&day);
        if (t == static_cast<time_t>(-1) || !gmtime_r(&t, &day))
            return 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d:%02d:%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday,
                  static_cast<int>(hour), static_cast<int>(minute));
    *v = ansi_value(text);
    return 0;
}

int custom_paper_name(PjlHeaderContext* header, int code, ValueText* v)
{
    const LONG source = pjl_Item(header->request, FUNC_INSERT_TRAY);
    // The tray decides which feed direction item applies: 4 takes the bypass one, 264 the
    // interposer one. Any other tray ends in PJL_E_INCONSISTENT.
    const WORD feed_item = source == 4     ? FUNC_BYPASS_FEED_DIRECTION
                           : source == 264 ? FUNC_INTERPOSER_FEED_DIRECTION
                                           : 0;
    if (!feed_item)
        return PJL_E_INCONSISTENT;
    WCHAR form_name[64] = {};
    if (MakeCustomPaperName(dm_CustomPaperSlot(code), form_name) != 1)
        return PJL_E_INCONSISTENT;
    BYTE form[512];
    DWORD needed = 0;
    // The form must fit the fixed buffer along with its name text; a larger one makes the call
    // fail and is treated like an unknown form.
    if (!GetFormW(header->request->printer, form_name, 1, form, sizeof form, &needed))
        return PJL_E_INCONSISTENT;
    FORM_INFO_1W info;
    // The byte buffer has no alignment guarantee for the structure, so the structure is copied out
    // rather than read in place.
    std::memcpy(&info, form, sizeof info);
    // Form sizes are in thousandths of a millimetre and are rounded to whole millimetres: 215900
    // gives 2159, then 2164, then 216.
    const unsigned width = static_cast<unsigned>((info.Size.cx / 100 + 5) / 10);
    const unsigned length = static_cast<unsigned>((info.Size.cy / 100 + 5) / 10);
    // Feed direction 2 puts the width first: a form of 210 by 297 gives UNFIXED:210:297, and
    // UNFIXED:297:210 for any other direction.
    const bool width_first = pjl_Item(header->request, feed_item) == 2;
    char text[48];
    std::snprintf(text, sizeof text, "UNFIXED:%hu:%hu", static_cast<unsigned short>(width_first ? width : length),
                  static_cast<unsigned short>(width_first ? length : width));
    *v = ansi_value(text);
    return 0;
}

int paper_name(PjlHeaderContext* header, WORD func_id, ValueText* v)
{
    const LONG code = pjl_Item(header->request, func_id);
    // Custom sizes have no table entry and must branch off before the search, which would reject
    // them.
    if (dm_IsCustomPaper(code))
        return custom_paper_name(header, code, v);
    for (const PaperName& p : kPaperNames) {
        if (p.code == code) {
            *v = ansi_value(p.name);
            return 0;
        }
    }
    return PJL_E_INCONSISTENT;
}

void feed_direction(PjlHeaderContext* header, ValueText* v)
{
    const JobHeaderRequest* r = header->request;
    // One enabled cover or insert that draws from tray 4 is enough to switch to the bypass item.
    // Both feed direction ids come here, so the id of the record does not influence the choice.
    const bool by_bypass = (pjl_Item(r, FUNC_FRONT_COVER) == 1 && pjl_Item(r, FUNC_FRONT_COVER_TRAY) == 4) ||
                           (pjl_Item(r, FUNC_BACK_COVER) == 1 && pjl_Item(r, FUNC_BACK_COVER_TRAY) == 4) ||
                           (pjl_Item(r, FUNC_INSERT_SHEETS) == 1 && pjl_Item(r, FUNC_INSERT_TRAY) == 4);
    *v = ansi_value(pjl_Item(r, by_bypass ? FUNC_BYPASS_FEED_DIRECTION : FUNC_FEED_DIRECTION) == 2 ? "SEF" : "LEF");
}

void page_list(PjlHeaderContext* header, ValueText* v)
{
    // The set sorts the pages and drops duplicates: items 7, 3, 7 and 0 give "3:7".
    std::set<unsigned> pages;
    for (WORD id = FUNC_PAGE_LIST_FIRST; id <= FUNC_PAGE_LIST_LAST; ++id) {
        const LONG n = pjl_Item(header->request, id);
        // Page 1, unused zeros and numbers above 9998 are skipped without an error.
        if (n >= 2 && n <= 9998)
            pages.insert(static_cast<unsigned>(n));
    }
    std::string text;
    for (unsigned n : pages)
        text += (text.empty() ? "" : ":") + std::to_string(n);
    *v = ansi_value(text);
}

void one_time_text(PjlHeaderContext* header, ValueText* v)
{
    JobHeaderRequest* r = header->request;
    if (pjl_Item(r, FUNC_DOCUMENT_MONITOR) != 0)
        return;
    // The limit counts ANSI bytes, so 48 bytes hold at most 24 double-byte characters.
    std::string text = cut_ansi(pjl_ToAnsi(pjl_ItemText(r, FUNC_ONE_TIME_TEXT).c_str()), 48);
    if (text.empty())
        return;
    *v = ansi_value(text);
    static const WCHAR kEmpty[] = u"";
    const WCHAR* empty = kEmpty;
    // The stored text is emptied as soon as it is taken, before put_value writes it, so a later
    // read of the item no longer finds it. The size covers just the terminating zero.
    dm_SetValue(FUNC_ONE_TIME_TEXT, r->devmode, r->settings_block, VALUE_WTEXT, sizeof(WCHAR), &empty);
}

// Writes prefix and value, or nothing when the value is empty.
int put_value(PjlHeaderContext* header, const std::u16string& prefix, ValueText v, bool quoted)
{
    if (!v.present)
        return 0;
    // Remembered so that a failing value can take its prefix back out of the buffer.
    const DWORD start = header->out->position;
    int a = pjl_PutWide(header->out, prefix.c_str());
    if (a < 0)
        return a;
    int b;
    // Only the value is cleaned; the prefix goes out as given, since it may itself hold the
    // opening quote.
    if (v.wide) {
        b = pjl_PutWide(header->out, pjl_CleanWide(v.text.c_str(), quoted).c_str());
    } else {
        b = pjl_PutAnsi(header->out, pjl_CleanAnsi(v.ansi, quoted).c_str());
    }
    if (b < 0) {
        header->out->position = start;
        header->out->base[start] = 0;
        return b;
    }
    return a + b;
}

bool copies_by_driver(PjlHeaderContext* header)
{
    const JobHeaderRequest* r = header->request;
    // The comparison with the whole mask requires all of its bits, not just one. The version is
    // compared unsigned, so a number with the top bit set counts as high, not negative.
    return (header->job_flags & PJL_JOB_DRIVER_COLLATE) == PJL_JOB_DRIVER_COLLATE &&
           pjl_Item(r, FUNC_OPTION_HARD_DISK) == 0 && pjl_Item(r, FUNC_DEVICE_COLLATE) == 0 &&
           static_cast<DWORD>(pjl_Item(r, FUNC_PROTOCOL_VERSION)) >= 0x01010903 && pjl_Item(r, FUNC_DM_COLLATE) == 1;
}

}  // namespace

bool pjl_ReadLong(const JobHeaderRequest* request, WORD func_id, LONG* out)
{
    return dm_ReadNumber(func_id, request->devmode, request->settings_block, out);
}

LONG pjl_Item(const JobHeaderRequest* request, WORD func_id)
{
    return dm_NumberOf(func_id, request->devmode, request->settings_block);
}

std::u16string pjl_ItemText(const JobHeaderRequest* request, WORD func_id)
{
    return dm_TextOf(func_id, request->devmode, request->settings_block);
}

int pjl_WriteItem(PjlHeaderContext* header, const std::u16string& prefix, WORD func_id, bool quoted)
{
    JobHeaderRequest* r = header->request;
    WORD type = 0;
    LONG length = 0;
    // Room and alignment for the numeric types; a wide text is fetched separately through
    // pjl_ItemText.
    alignas(8) BYTE cell[16] = {};
    const WORD code = dm_GetValue(func_id, r->devmode, r->settings_block, &type, &length, cell);
    if (code == ITEM_NOT_IN_RANGE)
        return PJL_E_ITEM_RANGE;
    if (code != ITEM_DONE)
        return PJL_E_ITEM;
    // The byte count that each numeric type must have; -1 marks a type with no written form.
    const LONG want = type == 1 || type == 4 || type == 5 || type == 10 ? 4 : type == 2 || type == 3 ? 2
                      : type == 8                                        ? 1
                                                                         : -1;
    if (type == 7 || type == 9)
        return PJL_E_TYPE;
    if (type == VALUE_WTEXT)
        return put_value(header, prefix, wide_value(pjl_ItemText(r, func_id)), quoted);
    if (want < 0)
        return PJL_E_ITEM_TYPE;
    // A size that differs from the type is refused, since the formatting below would otherwise use
    // bytes that do not belong to the value.
    if (length != want)
        return PJL_E_ITEM_SIZE;
    SHORT s16;
    WORD u16;
    LONG s32;
    DWORD u32;
    // The same bytes are read in each width and signedness; the switch then uses the one that fits
    // the type.
    std::memcpy(&s16, cell, 2);
    std::memcpy(&u16, cell, 2);
    std::memcpy(&s32, cell, 4);
    std::memcpy(&u32, cell, 4);
    char text[24];
    switch (type) {
    // Only exactly 1 is ON; any other number, such as 2, is written as OFF.
    case 1: std::snprintf(text, sizeof text, "%s", u32 == 1 ? "ON" : "OFF"); break;
    case 2: std::snprintf(text, sizeof text, "%hd", s16); break;
    case 3: std::snprintf(text, sizeof text, "%hu", u16); break;
    case 4: std::snprintf(text, sizeof text, "%ld", static_cast<long>(s32)); break;
    case 5: std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(u32)); break;
    // The step through signed char keeps the sign, so the byte 0xFF is written as -1.
    case 8: std::snprintf(text, sizeof text, "%hd", static_cast<short>(static_cast<signed char>(cell[0]))); break;
    // Only type 10 gets here, because the size table has already turned away the other types.
    default: std::snprintf(text, sizeof text, "%d", static_cast<int>(s32)); break;
    }
    return put_value(header, prefix, ansi_value(text), quoted);
}

// Ids with a rule of their own fill v and meet at put_value below; the others are written from
// their stored item by pjl_WriteItem. A rule that finds nothing leaves v unset and the result is
// 0.
int pjl_WriteValue(PjlHeaderContext* header, const std::u16string& prefix, WORD func_id, bool quoted)
{
    JobHeaderRequest* r = header->request;
    ValueText v;
    int code = 0;
    switch (func_id) {
    case FUNC_DM_COPIES:
        if (!copies_by_driver(header))
            return pjl_WriteItem(header, prefix, func_id, quoted);
        // When the driver makes the copies itself, the printer is told one, or the copies would be
        // multiplied.
        v = ansi_value("1");
        break;
    case FUNC_ONE_TIME_TEXT: one_time_text(header, &v); break;
    case FUNC_BYPASS_PAPER:
    case FUNC_INTERPOSER_PAPER: code = paper_name(header, func_id, &v); break;
    case FUNC_BYPASS_FEED_DIRECTION:
    case FUNC_FEED_DIRECTION: feed_direction(header, &v); break;
    case FUNC_BOX_NUMBER: {
        std::u16string text = pjl_ItemText(r, FUNC_BOX_NUMBER);
        // Leading zeros are dropped, so "0012" becomes "12".
        const size_t first = text.find_first_not_of(u'0');
        // All zeros stay one zero; an empty item writes nothing.
        v = wide_value(first == std::u16string::npos ? (text.empty() ? u"" : u"0") : text.substr(first));
        break;
    }
    case FUNC_DOCUMENT_NAME_TEXT: {
        // Mode 0 writes the stored text and mode 1 the checked name of the document; any other
        // mode is an error.
        const LONG mode = pjl_Item(r, FUNC_DOCUMENT_NAME_MODE);
        if (mode == 0)
            return pjl_WriteItem(header, prefix, func_id, quoted);
        if (mode != 1)
            return PJL_E_DOCUMENT_NAME_MODE;
        code = document_name(header, &v);
        break;
    }
    case FUNC_PAGE_LIST_FIRST: page_list(header, &v); break;
    case FUNC_JOB_USER_NAME: code = job_user_name(header, &v); break;
    case FUNC_DOCMON_SUPPORT:
        // The id sits in a fixed array that may be filled to its last byte, so the length search
        // stops at the array size.
        if (r->monitor_flag == 1)
            v = ansi_value(std::string(r->monitor_job_id, strnlen(r->monitor_job_id, sizeof r->monitor_job_id)));
        break;
    case FUNC_DELAYED_PRINT_TIME: code = delayed_print_time(header, &v); break;
    case FUNC_DOCUMENT_NAME: code = document_name(header, &v); break;
    case FUNC_FAX_SEND_AT:
        if (!model_class_fax(header))
            return pjl_WriteItem(header, prefix, func_id, quoted);
        // Only the value 1 is replaced by a clock time, for example 08:05; other values are
        // written as the plain item.
        if (pjl_Item(r, FUNC_FAX_SEND_AT) != 1)
            return pjl_WriteItem(header, prefix, func_id, quoted);
        {
            char text[24];
            std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(pjl_Item(r, FUNC_FAX_SEND_HOUR)),
                          static_cast<int>(pjl_Item(r, FUNC_FAX_SEND_MINUTE)));
            v = ansi_value(text);
        }
        break;
    case FUNC_FAX_ACCESS_CODE:
        if (!model_class_fax(header))
            return pjl_WriteItem(header, prefix, func_id, quoted);
        {
            // The printer's own scrambled form; it is no protection of the text.
            std::u16string plain = pjl_ItemText(r, FUNC_FAX_ACCESS_CODE);
            WCHAR* obscured = nullptr;
            // wide_value takes its own copy of the text, so the buffer can be freed right after.
            // If the conversion fails, v stays unset and nothing is written.
            if (TranscodeObscuredString(1, plain.c_str(), &obscured) == 1 && obscured)
                v = wide_value(obscured);
            FreeIfSet(obscured);
        }
        break;
    default:
        return pjl_WriteItem(header, prefix, func_id, quoted);
    }
    if (code < 0)
        return code;
    return put_value(header, prefix, v, quoted);
}

int pjl_WriteRecord(PjlHeaderContext* header, const DddPjlRecord* record)
{
    const std::u16string command = record->command.text ? record->command.text : u"";
    const std::u16string value = record->value.text ? record->value.text : u"";
    if (command.empty())
        return PJL_E_NO_COMMAND;
    // Id 0 means a fixed record: command and value come straight from the model data and no
    // setting is read.
    if (record->func_id == 0) {
        if (value.empty())
            return PJL_E_NO_VALUE;
        return pjl_PutPair(header->out, command.c_str(), value.c_str());
    }
    // Outside attribute mode the record's own value text is ignored, and errors go back to the
    // caller unchanged.
    if (!(header->job_flags & PJL_JOB_ATTRIBUTE_MODE))
        return pjl_WriteValue(header, command, record->func_id, false);
    // Attribute mode: a failing or empty value leaves the record out, and the header goes on.
    std::u16string prefix;
    bool close = false;
    if (!value.empty()) {
        // The value text opens the quoted part and the setting follows it. Command ABC= and value
        // @X= give ABC="@X= here, and the closing quote is added after the setting. The prefix is
        // held to 127 characters.
        prefix = (command + u"\"" + value).substr(0, 127);
        close = true;
    } else {
        WORD type = 0;
        LONG length = 0;
        alignas(8) BYTE cell[16] = {};
        // The first three ids are computed as text by pjl_WriteValue, so their stored type is not
        // consulted. This test must come before that call, which can empty the one-time text.
        const bool is_text = record->func_id == FUNC_DOCUMENT_NAME || record->func_id == FUNC_JOB_USER_NAME ||
                             record->func_id == FUNC_DOCMON_SUPPORT ||
                             (dm_GetValue(record->func_id, header->request->devmode, header->request->settings_block,
                                          &type, &length, cell) == ITEM_DONE &&
                              type == VALUE_WTEXT);
        // The box number is written without quotes although its value is a text.
        close = is_text && record->func_id != FUNC_BOX_NUMBER;
        prefix = close ? command + u"\"" : command;
    }
    const DWORD start = header->out->position;
    // Passing close as the quoted flag strips quotes inside the value, which would otherwise end
    // the attribute early.
    int n = pjl_WriteValue(header, prefix, record->func_id, close);
    if (n == PJL_E_NO_BUFFER)
        return n;  // a full buffer is no value failure: the header cannot go on
    if (n <= 0) {
        header->out->position = start;
        header->out->base[start] = 0;
        return 0;
    }
    if (close) {
        // The quote is the same single byte in both output encodings, so it needs no conversion.
        // If it does not fit, the whole record is taken back.
        int q = pjl_PutBytes(header->out, "\"", 1);
        if (q < 0) {
            header->out->position = start;
            header->out->base[start] = 0;
            return q;
        }
        n += q;
    }
    return n;
}
