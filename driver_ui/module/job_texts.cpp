// The job texts: user names and host, document name, the local date in the user's order and
// the time.
#include "driver_ui/module/job_texts.h"

#include <cstring>

#include "driver_core/base/runtime_codepage.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/event_setting_ids.h"
#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"
#include "platform/win32/computer_name.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"
#include "platform/win32/wsprintf.h"

namespace {

// Fills the record of header and footer texts from the names passed in, the computer name and the
// clock, for the items the DEVMODE turns on. User names pass through CutAnsiText, which limits
// them by ANSI bytes; the other texts pass through copy_text, which limits them by characters.
// Date and time are laid out by format strings of the resource module, so that module must be
// loaded before the call.
constexpr DWORD kMaskOwnerFromSettings = 0x2000000;
// These two limits are one below the 64 and 32 characters of their fields: a character takes at
// least one byte, and the terminator needs a place.
constexpr int kUserBytes = 63;
constexpr int kUserHostBytes = 31;
constexpr UINT kStrTime = 5178;
constexpr UINT kStrDate[3] = {5179, 5180, 5181};  // month-day-year, day-month-year, year-month-day
constexpr const char16_t* kUnknownHost = u"UnkownHost";  // as the printer has always been sent it

bool on(WORD func_id, const BYTE* devmode) { return dm_NumberOf(func_id, devmode, nullptr) != 0; }

std::u16string resource_text(UINT id)
{
    WCHAR text[257] = {};
    HINSTANCE resources = GetResourceInstance();
    if (!resources || LoadStringW(resources, id, text, 257) <= 0)
        return {};
    return text;
}

// The user's date order: 0, 1 or 2; 2 when it cannot be read or is another value.
int date_order()
{
    WCHAR text[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, 8) <= 0)
        return 2;
    // Only a single digit counts: "1" gives 1, while "12" or "3" gives 2. The result indexes
    // kStrDate, so it must stay within 0 to 2.
    return text[0] >= u'0' && text[0] <= u'2' && text[1] == 0 ? text[0] - u'0' : 2;
}

void copy_text(const std::u16string& text, WCHAR* out, std::size_t capacity)
{
    // The capacity includes the terminator and must be at least 1, since 0 - 1 would wrap to a
    // huge size. The date's 11 leave room for 10 characters.
    const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

}  // namespace

void CutAnsiText(const WCHAR* text, int bytes, WCHAR* out, int capacity)
{
    out[0] = 0;
    char* ansi = nullptr;
    int length = 0;
    if (!text || !AnsiToCodePage(text, &ansi, &length, CP_ACP))
        return;
    const UINT code_page = ValidCodePage(CP_ACP);
    int cut = 0;
    // Walks from the start because a trail byte cannot be told from a lead byte by its value
    // alone. With a limit of 31 and a double-byte character at 30, 30 + 2 exceeds 31 and the cut
    // falls at 30.
    while (cut < length) {
        const int width = IsDBCSLeadByteEx(code_page, static_cast<BYTE>(ansi[cut])) && cut + 1 < length ? 2 : 1;
        if (cut + width > bytes)
            break;
        cut += width;
    }
    ansi[cut] = 0;
    WCHAR* wide = nullptr;
    int chars = 0;
    if (CodePageToWide(ansi, &wide, &chars, CP_ACP)) {
        lstrcpynW(out, wide, capacity);
        GlobalFree(wide);
    }
    GlobalFree(ansi);
}

int BuildJobTexts(JobTexts* texts, const BYTE* devmode, const BYTE* settings, const WCHAR* user_name,
                  const WCHAR* document_name, DddContext* model)
{
    // Items that are off keep the empty text and zero flag set here.
    std::memset(texts, 0, sizeof *texts);
    const WCHAR* user = user_name ? user_name : u"";
    if (on(FUNC_PRINT_USER, devmode))
        CutAnsiText(user, kUserBytes, texts->user, 64);
    if (on(FUNC_PRINT_USER_HOST, devmode)) {
        std::u16string host = user;
        // With the flag the name stands alone; otherwise it becomes "user\PC7". The cut comes
        // after the joining, so a long user name pushes out the host.
        if (!ddd_HasModelFlag(model, kMaskOwnerFromSettings)) {
            WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
            DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
            host += u"\\";
            host += GetComputerNameW(computer, &size) ? std::u16string(computer) : std::u16string(kUnknownHost);
        }
        CutAnsiText(host.c_str(), kUserHostBytes, texts->userHost, 32);
    }
    if (on(FUNC_PRINT_DOCUMENT, devmode) && document_name)
        copy_text(document_name, texts->document, kPrvDocNameChars);
    // Read once, so that date and time belong to the same moment even around midnight.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (on(FUNC_PRINT_DATE, devmode)) {
        WCHAR year[8], month[4], day[4];
        wsprintfW(year, u"%d", now.wYear);
        wsprintfW(month, u"%02d", now.wMonth);
        wsprintfW(day, u"%02d", now.wDay);
        const std::u16string format = resource_text(kStrDate[date_order()]);
        WCHAR date[64] = {};
        // The arguments keep the order year, month, day; the chosen format string arranges them.
        FormatMessageArgsV(date, 64, format.c_str(), year, month, day);
        copy_text(date, texts->date, 11);
    }
    if (on(FUNC_PRINT_TIME, devmode)) {
        const std::u16string format = resource_text(kStrTime);
        // wsprintfW writes at most 1024 characters, so this holds whatever the format string
        // makes; the copy then keeps 6.
        WCHAR time[1025] = {};
        wsprintfW(time, format.c_str(), now.wHour, now.wMinute);
        copy_text(time, texts->time, 7);
    }
    // Relies on the ids of the print items being consecutive. The switches decide, not the texts:
    // an item that is on but empty still sets the flag.
    for (WORD id = FUNC_PRINT_USER; id <= FUNC_PRINT_TIME; ++id)
        if (on(id, devmode))
            texts->present = 1;
    (void)settings;
    return 1;
}
