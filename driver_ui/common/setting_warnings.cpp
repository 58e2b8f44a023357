// BuildSettingWarnings and the TextPair it hands out.
#include "driver_ui/common/setting_warnings.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/rules/rule_reactions.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/common/margin_texts.h"
#include "platform/win32/global_memory.h"

namespace {

// Gathers up to two warning texts for a sheet in one allocated pair. The steps run in a fixed
// order: the consistency pass, then the margin check, which may reset papers and write its note
// into the first text, then the conflict message, which takes whichever slot is still empty. A
// failure in the margin steps discards the whole pair, texts included. On success the caller owns
// the pair and reads it through TextPairGet until FreeTextPair releases it.
constexpr WORD kValidationAdjusted = 4;
constexpr WORD kConflictFound = 11;

// A text of the settings core (malloc) as one of the pair's own.
WCHAR* adopt(WCHAR* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
    if (copy != nullptr)
        std::memcpy(copy, text, bytes);
    // The source is freed even when the copy could not be allocated, so the caller must not touch
    // it again; the warning is then simply missing.
    std::free(text);
    return copy;
}

int fail(TextPair* pair, TextPair** out)
{
    // Also frees a text that an earlier step had already stored, so a failed build hands out
    // nothing.
    FreeTextPair(&pair);
    *out = nullptr;
    return 0;
}

}  // namespace

int BuildSettingWarnings(const SettingWarningRequest& request, TextPair** out)
{
    if (out == nullptr)
        return 0;
    // GPTR zeroes the block. Both texts therefore start as null, which the slot tests below and an
    // early FreeTextPair depend on.
    auto* pair = static_cast<TextPair*>(GlobalAlloc(GPTR, sizeof(TextPair)));
    if (pair == nullptr)
        return 0;
    if (request.flags & WARN_VALIDATE) {
        WCHAR* text = nullptr;
        // Only the adjusted result has its text shown; after any other result the text is released
        // here.
        if (rule_ValidateAll(request.validation_mode, request.resources, request.printer, request.model,
                             request.devmode, request.settings, request.message_id, request.unit_flags,
                             &text) == kValidationAdjusted)
            pair->first = adopt(text);
        else
            std::free(text);
    }
    LONG margins_per_user = 0;
    if (!dm_ReadNumber(kMarginsPerUser, request.devmode, request.settings, &margins_per_user))
        return fail(pair, out);
    // Who opened the sheet decides where a reset goes; without a sheet the setting does.
    int reset_per_user = margins_per_user != 0 ? 1 : 0;
    bool check = request.check_margins != FALSE;
    // With a page, the request's own check flag stands and the host window picks the reset target.
    // Without one, that flag is ignored and the setting decides both.
    if (request.page != nullptr)
        reset_per_user = ClassifyHostWindow(request.page, request.printer_name, request.kind_flags) != 0 ? 1 : 0;
    else
        check = margins_per_user == 1;
    if (check) {
        WORD papers[kMisfitListSize] = {};
        const int fit = FindMisfitPapers(request.printer, request.devmode, request.settings, request.model,
                                         margins_per_user != 0, papers);
        // 0 ends the build as a failure, -1 goes on to reset the listed papers, and any other
        // result leaves the margins alone.
        if (fit == 0)
            return fail(pair, out);
        const RuleContext context{request.model, request.devmode, request.settings};
        // The reset runs before the note, and the note is skipped when the reset fails. The last
        // argument tells the note whether the first slot already holds the pass's text.
        if (fit == -1 &&
            (!ResetPaperMargins(request.printer, &context, reset_per_user, papers) ||
             !MarginNoteText(request.resources, &context, request.message_id, papers, &pair->first,
                             pair->first != nullptr)))
            return fail(pair, out);
    }
    if (request.flags & WARN_CONFLICT) {
        WCHAR* text = nullptr;
        // The second slot is used only when the first is taken, so a lone warning is found at
        // index 0.
        if (rule_GetConflictMessage(request.resources, request.printer, request.model, request.devmode,
                                    request.settings, request.unit_flags, &text) == kConflictFound)
            (pair->first == nullptr ? pair->first : pair->second) = adopt(text);
        else
            std::free(text);
    }
    // Having nothing to say is a success with a null pair, so callers must test the pointer as
    // well as the result.
    if (pair->first == nullptr && pair->second == nullptr) {
        FreeTextPair(&pair);
        *out = nullptr;
        return 1;
    }
    *out = pair;
    return 1;
}

const WCHAR* TextPairGet(const TextPair* pair, int index, int* status)
{
    if (status != nullptr)
        *status = index >= 2 ? 1 : 0;
    if (pair == nullptr || index < 0 || index >= 2)
        return nullptr;
    return index == 0 ? pair->first : pair->second;
}

int FreeTextPair(TextPair** pair)
{
    if (pair == nullptr)
        return 0;
    if (*pair != nullptr) {
        // The texts go before the pair, because their pointers are stored in it.
        GlobalFree((*pair)->first);
        GlobalFree((*pair)->second);
        GlobalFree(*pair);
        *pair = nullptr;
    }
    return 1;
}
