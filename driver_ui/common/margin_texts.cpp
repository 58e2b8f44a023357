// DefaultMarginText, PaperSizeText and MarginNoteText.
#include "driver_ui/common/margin_texts.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/model/ddd_context.h"
#include "driver_core/rules/rule_texts.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/value_formats.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wsprintf.h"

namespace {

constexpr UINT kMillimetres = 460;
constexpr UINT kMarginNoteLine = 706;  // the paper's text and the default margin's
constexpr UINT kUserPaperSuffix = 729;
constexpr UINT kSizeSeparator = 736;
constexpr int kUnitChars = 32;
// wsprintfW writes at most 1024 characters, so a buffer of this size cannot overflow.
constexpr int kLineChars = 1025;  // what one formatted line can hold

std::u16string resource_text(HINSTANCE resources, UINT id)
{
    // Zeroed so that a string that is not found gives an empty text; one longer than 32 characters
    // is cut.
    WCHAR text[kUnitChars + 1] = {};
    LoadStringW(resources, id, text, kUnitChars + 1);
    return text;
}

// The copy comes from GlobalAlloc, so whoever receives it frees it with GlobalFree. On failure the
// output is null.
int hand_out(const std::u16string& text, WCHAR** out)
{
    *out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
    if (*out == nullptr)
        return 0;
    std::memcpy(*out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return 1;
}

// A user-defined paper's name and size before the suffix; false for another paper.
bool paper_name_and_size(HINSTANCE resources, const RuleContext* context, WORD paper, std::u16string& text)
{
    // The free size is described by its name in the model's record alone, without dimensions.
    if (paper == DMPAPER_USER) {
        DddRecord* record = nullptr;
        if (context->ddd == nullptr ||
            ddd_GetRecordById(DDD_SHORT, &context->ddd->primary, &context->ddd->base, 10, paper, 0, &record) != DDD_OK)
            return false;
        const WCHAR* name = reinterpret_cast<const DddPaperRecord*>(record)->name.text;
        // Copied into the string before the record that holds the name is released.
        text = name != nullptr ? name : u"";
        ddd_FreeRecordByKind(&record, 10);
        return true;
    }
    // A negative slot means the paper is not a custom one; otherwise the slot picks the setting
    // that holds its name.
    const int slot = dm_CustomPaperSlot(paper);
    if (slot < 0)
        return false;
    LONG width = 0, length = 0;
    WORD type = 0;
    LONG size = 0;
    const WCHAR* name = nullptr;
    if (!GetCustomPaperSize(context->devmode, context->settings, paper, &width, &length, 2) ||
        dm_GetValue(static_cast<WORD>(FUNC_SLOT_NAME_FIRST + slot), context->devmode, context->settings, &type, &size,
                    &name) != 0 ||
        name == nullptr)
        return false;
    const std::u16string separator = resource_text(resources, kSizeSeparator);
    const std::u16string unit = resource_text(resources, kMillimetres);
    WCHAR line[kLineChars];
    // Division by 10 drops the last digit without rounding: 2105 by 2979 prints 210 and 297.
    wsprintfW(line, u"%s (%u%s%u%s)", name, static_cast<unsigned>(width / 10), separator.c_str(),
              static_cast<unsigned>(length / 10), unit.c_str());
    text = line;
    return true;
}

}  // namespace

int DefaultMarginText(HINSTANCE resources, WCHAR** out)
{
    // Cleared before anything can fail, so a caller may free the output whatever the result.
    if (out == nullptr)
        return 0;
    *out = nullptr;
    WCHAR* number = nullptr;
    if (!FormatFixedPoint(&number, 1, TRUE, FIXED_POINT, kDefaultMargin))
        return 0;
    const std::u16string text = std::u16string(number) + u" " + resource_text(resources, kMillimetres);
    GlobalFree(number);
    return hand_out(text, out);
}

int PaperSizeText(HINSTANCE resources, const RuleContext* context, WORD paper, WCHAR** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    std::u16string text;
    if (context == nullptr || !paper_name_and_size(resources, context, paper, text))
        return 0;
    return hand_out(text + u" " + resource_text(resources, kUserPaperSuffix), out);
}

int MarginNoteText(HINSTANCE resources, const RuleContext* context, int message_id,
                   const WORD papers[kMisfitListSize], WCHAR** text, BOOL append)
{
    if (papers == nullptr || text == nullptr)
        return 0;
    WCHAR* margin = nullptr;
    WCHAR format[kLineChars] = {};
    std::u16string lines;
    bool any = false;
    for (int i = 0; i < kMisfitListSize; ++i) {
        if (papers[i] == 0)
            continue;
        // The margin text and the line format are loaded once, at the first paper entered. A list
        // of zeros needs neither and cannot fail here.
        if (!any && (!DefaultMarginText(resources, &margin) || LoadStringW(resources, kMarginNoteLine, format,
                                                                           kLineChars) <= 0)) {
            GlobalFree(margin);
            return 0;
        }
        any = true;
        WCHAR* paper = nullptr;
        // One paper that cannot be described fails the whole note, and the caller's text stays as
        // it was.
        if (!PaperSizeText(resources, context, papers[i], &paper)) {
            GlobalFree(margin);
            return 0;
        }
        WCHAR line[kLineChars];
        // The format string must take two strings, the paper first and the margin second.
        wsprintfW(line, format, paper, margin);
        lines += line;
        GlobalFree(paper);
    }
    GlobalFree(margin);
    // Nothing to report counts as success and leaves the caller's text untouched, even without
    // append.
    if (!any)
        return 1;
    std::u16string note = lines;
    if (message_id != TEXT_GIVEN) {
        WCHAR* formatted = nullptr;
        // The lines have no limit of their own: the message holds them with room to spare.
        const int capacity = static_cast<int>(lines.size()) + kLineChars;
        if (!rule_FormatString(resources, &formatted, capacity, static_cast<UINT>(message_id), lines.c_str()))
            return 0;
        note = formatted;
        // This buffer goes back through free, unlike the texts made by hand_out, which need
        // GlobalFree.
        std::free(formatted);
    }
    // The old text comes first with nothing put between. It must be read here, before it is freed
    // below.
    if (append && *text != nullptr)
        note = std::u16string(*text) + note;
    WCHAR* made = nullptr;
    if (!hand_out(note, &made))
        return 0;
    // The old text is freed only once the new one exists, so a failure leaves it valid. The caller
    // must pass null or a GlobalAlloc block, because it is freed even when append is off.
    GlobalFree(*text);
    *text = made;
    return 1;
}
