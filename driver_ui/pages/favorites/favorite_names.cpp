// The names and comments the user gives favourites: their characters and lengths, and the
// boxes of a text that is refused.
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "platform/win32/wide_string.h"

using namespace favorites_detail;

namespace {

// Single-byte characters of names: printable ASCII, half-width kana and digits; comments also
// take line breaks. Double-byte characters of both: the ranges of string 9222.
constexpr UINT kCommentSingleRanges[] = {9231, 9235, 9220, 9221, 0};

}  // namespace

bool FavoriteNameValid(const WCHAR* name, WORD flags)
{
    const int n = lstrlenW(name);
    const bool empty_allowed = (flags & TEXT_RULE_LENIENT) != 0;
    return (n >= 1 || empty_allowed) && n <= kFavoriteNameLimit &&
           ValidateTextChars(name, kNameSingleByteRanges, kNameDoubleByteRanges, nullptr, nullptr, flags, 0) != 0;
}

bool FavoriteCommentValid(const WCHAR* comment)
{
    const int n = lstrlenW(comment);
    return n <= kFavoriteCommentLimit &&
           ValidateTextChars(comment != nullptr ? comment : u"", kCommentSingleRanges, kNameDoubleByteRanges, nullptr,
                             nullptr, kFavoriteTypedRules, 0) != 0;
}

void ShowTextRulesMessage(HWND owner, bool comment)
{
    WCHAR term[kTermChars];
    load_term(comment ? kCommentTerm : kNameTerm, term, kTermChars);
    // An empty comment is allowed: its shortest length is 0, a name's 1.
    const int limit = comment ? kFavoriteCommentLimit : kFavoriteNameLimit;
    WCHAR* text = nullptr;
    LoadFormatString(nullptr, &text, 0, kTextRulesMessage, term, comment ? 0 : 1, limit, limit, limit / 2);
    show_text(owner, MB_OK | MB_ICONWARNING, text, kTextRulesMessage);
}

void ShowNameTakenMessage(HWND owner, UINT term_id, const WCHAR* name)
{
    WCHAR term[kTermChars];
    load_term(term_id, term, kTermChars);
    WCHAR* text = nullptr;
    LoadFormatString(nullptr, &text, 0, kNameTakenMessage, term, name != nullptr ? name : u"");
    show_text(owner, MB_OK | MB_ICONWARNING, text, kNameTakenMessage);
}

bool IsPresetName(const FavoriteState* favorites, const WCHAR* name)
{
    for (int i = 0; name != nullptr && i < FavoriteEntryCount(favorites); ++i) {
        const FavoriteEntry* entry = FavoriteEntryAt(favorites, i);
        if (entry->flag == 0 && std::u16string(entry->name) == name)
            return true;
    }
    return false;
}
