// Fixture of the favourites' tests: the layout tab of our printer's sheet with the sheet's
// favourites state, the favourites store read and written as the tests arrange it, and the
// combo driven with the mouse as a person drives it.
#pragma once

#include <string>
#include <vector>

#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_locale.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/favorite_state.h"
#include "driver_ui/pages/favorites/favorites.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/list_state.h"

namespace favorites_test {

// Our printer's list: four presets (the defaults, the last used settings, eco and presentation)
// and the user's icon, and 23 more.
constexpr int kOurCapacity = 28;
constexpr WORD kDocumentSheet = 0x1;
constexpr int kOk = 1092, kCancel = 1091;
constexpr char16_t kCaption[] = u"Printer Settings";
constexpr char16_t kMark[] = u"(Changed) ";

class FavoritesFixture : public layout_test::LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The sheet starts on the printer's defaults as the pages linked into the test make them:
        // the module the fixture loads keeps its own locale answers (region, language), which
        // would make every preset differ from the sheet in the settings that follow them.
        rt_InstallLocaleServices();
        const std::u16string device = dm_TextOf(1, record->current.devmode, record->current.settings);
        ASSERT_TRUE(BuildDefaultDevmode(context, record->current.devmode, nullptr, device.c_str()));
        ASSERT_TRUE(CreateFavoriteState(state));
    }
    void TearDown() override
    {
        ddd_SetLocaleServices(nullptr);
        LayoutFixture::TearDown();
    }
    FavoriteState* favorites() const { return state->favorites; }
    // The tab closed and the sheet's favourites made anew, as the next sheet starts them.
    void close_tab()
    {
        if (page != nullptr && IsWindow(page))
            DestroyWindow(page);
        std::erase(windows, page);
        page = nullptr;
        ASSERT_TRUE(CreateFavoriteState(state));
    }

    // ---- The store ----------------------------------------------------------------------------
    std::vector<WORD> user_index(int capacity = kOurCapacity) const
    {
        std::vector<WORD> list(static_cast<std::size_t>(capacity), 0);
        if (!fav_ReadUserIndex(state->printer, state->model, list.data(), capacity))
            return {};
        // Up to the first 0, as the list is read.
        std::vector<WORD> used;
        for (WORD n : list) {
            if (n == 0)
                break;
            used.push_back(n);
        }
        return used;
    }
    void write_index(std::vector<WORD> list, int capacity = kOurCapacity)
    {
        list.resize(static_cast<std::size_t>(capacity), 0);
        ASSERT_TRUE(fav_WriteUserIndex(state->printer, state->model, list.data(), capacity));
    }
    // The presets' driver version as this driver's: the list is read as it stands.
    void mark_presets_current()
    {
        const WORD version = static_cast<WORD>(current(FUNC_FAVORITE_VERSION));
        ASSERT_TRUE(usr_WriteUserValue(state->printer, state->model, &version, sizeof version, REG_BINARY, u"Favorite",
                                       u"DriverVersion"));
    }
    // A favourite made of the sheet's current settings as `edit` changes them.
    template <typename Edit>
    void store(int number, const char16_t* name, DWORD flag, Edit edit, const char16_t* comment = u"")
    {
        const auto* sheet = static_cast<const BYTE*>(record->current.devmode);
        const auto* sheet_block = static_cast<const BYTE*>(record->current.settings);
        std::vector<BYTE> image(sheet, sheet + kSheetDevmodeBytes);
        std::vector<BYTE> block(sheet_block, sheet_block + kSheetSettingsBytes);
        edit(image.data(), block.data());
        ASSERT_TRUE(fav_WriteFavorite(state->printer, state->model, number, image.data(), name, comment, &flag)) << number;
    }
    void store(int number, const char16_t* name, DWORD flag, const char16_t* comment = u"")
    {
        store(number, name, flag, [](BYTE*, BYTE*) {}, comment);
    }
    // The stored settings of a favourite, as the store holds them.
    std::vector<BYTE> stored_settings(int number) const
    {
        std::vector<BYTE> image(kSheetDevmodeBytes, 0);
        const std::u16string key = fav_KeyName(number);
        EXPECT_EQ(usr_ReadUserValue(state->printer, state->model, image.data(), kSheetDevmodeBytes, key.c_str(), u"DEVMODE"), 0)
            << number;
        return image;
    }
    LONG stored_number(int number, WORD func_id) const
    {
        LONG value = -1;
        EXPECT_TRUE(dm_ReadNumber(func_id, stored_settings(number).data(), record->current.settings, &value));
        return value;
    }
    std::u16string stored_name(int number, DWORD* flag = nullptr, std::u16string* comment = nullptr) const
    {
        WCHAR name[kFavoriteNameChars] = {};
        std::vector<WCHAR> text(kFavoriteCommentChars, 0);
        DWORD read_flag = 0;
        if (!fav_ReadFavoriteValues(state->printer, state->model, number, name, text.data(), &read_flag))
            return u"<none>";
        if (flag != nullptr)
            *flag = read_flag;
        if (comment != nullptr)
            *comment = text.data();
        return name;
    }
    int stored_selection() const
    {
        BYTE position = 0xFF;
        return usr_ReadUserValue(state->printer, state->model, &position, 1, u"Favorite", u"SelPosition") == 0 ? position : -1;
    }

    // ---- The combo ----------------------------------------------------------------------------
    HWND combo() const { return GetDlgItem(page, kFavoriteCombo); }
    std::vector<std::u16string> combo_entries() const
    {
        std::vector<std::u16string> entries;
        const LRESULT n = SendMessageW(combo(), CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            WCHAR text[128] = {};
            SendMessageW(combo(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    int combo_selection() const { return static_cast<int>(SendMessageW(combo(), CB_GETCURSEL, 0, 0)); }
    // The text the combo's field shows: the entry it draws with ODS_COMBOBOXEDIT.
    std::u16string field() const
    {
        const int at = combo_selection();
        if (at < 0)
            return u"";
        WCHAR text[kFavoriteTextChars];
        FavoriteItemText(favorites(), FavoriteEntryAt(favorites(), at), true, text);
        return text;
    }
    std::u16string combo_tip() const
    {
        if (favorites()->combo_tips == nullptr)
            return u"<no tip>";
        WCHAR text[512] = {};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = page;
        tool.uId = reinterpret_cast<UINT_PTR>(combo());
        tool.lpszText = text;
        SendMessageW(favorites()->combo_tips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
    // A click on the combo's field: it drops its list, or closes it without a choice.
    void click_field()
    {
        RECT box{};
        GetClientRect(combo(), &box);
        const LPARAM at = MAKELPARAM(box.right / 2, box.bottom / 2);
        SendMessageW(combo(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(combo(), WM_LBUTTONUP, 0, at);
    }
    // The user drops the list and picks an entry in it.
    void pick(int index)
    {
        click_field();
        SendMessageW(combo(), ui_internal::kComboPickMessage, static_cast<WPARAM>(index), 0);
    }
};

}  // namespace favorites_test
