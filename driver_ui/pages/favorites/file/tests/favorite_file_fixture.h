// Fixture of the favourites file's tests: our printer's store with its two presets as
// favourites 1 and 2, a folder for files, and the file read and written as the tests arrange it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_core/base/runtime_dmaid.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/pages/favorites/file/favorite_file.h"
#include "driver_ui/pages/favorites/tests/favorites_fixture.h"
#include "platform/win32/file_io.h"
#include "platform/win32/profile.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_table.h"

namespace favorite_file_test {

constexpr WORD FUNC_ORIENTATION = 7, FUNC_COPIES = 12, FUNC_JOB_MODE = 334, FUNC_SECURE_USER = 5129;
constexpr WORD FUNC_DOCUMENT_PATH = 374, FUNC_ONE_TIME_PATH = 375, FUNC_JOB_CODE = 436, FUNC_OBSCURED_CODE = 1858;
constexpr WORD kFreeWidth = 1863, kFreeLength = 1864;
constexpr LONG kPortrait = 1;

inline std::u16string decimal_text(long long n)
{
    return win32::utf8_to_wide(std::to_string(n));
}

// A setting of the DEVMODE's areas that a file may carry, found by its type.
struct Item {
    WORD func_id = 0;
    WORD dmaid = 0;
    LONG max_bytes = 0;
};

class FavoriteFile : public favorites_test::FavoritesFixture {
protected:
    void SetUp() override
    {
        FavoritesFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(std::filesystem::path(state_) / "drives/c/favs");
        // A custom size that its default margins fit, so that the rules leave the favourites be.
        set_current(kFreeWidth, 2100);
        set_current(kFreeLength, 2970);
        store(1, u"Eco Printing", 0);
        store(2, u"Presentation", 0);
        write_index({1, 2});
        mark_presets_current();
    }
    FavoriteFileSheet sheet() const
    {
        return {state->printer, state->model, record->current.devmode, record->current.settings,
                favorites_test::kOurCapacity};
    }
    static std::u16string path(const char16_t* name) { return std::u16string(u"c:\\favs\\") + name; }
    std::filesystem::path native(const char16_t* name) const
    {
        return std::filesystem::path(state_) / "drives/c/favs" / win32::wide_to_utf8(name);
    }
    // The file's text as the profile functions see it (UTF-16 with its mark).
    std::u16string file_text(const char16_t* name) const
    {
        std::ifstream in(native(name), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return text;
    }
    // An empty file in UTF-16, which the profile functions then keep writing in.
    void unicode_file(const char16_t* name) const
    {
        std::ofstream out(native(name), std::ios::binary | std::ios::trunc);
        out.put(static_cast<char>(0xFF)).put(static_cast<char>(0xFE));
    }
    // Favourite `number` of the store written to the file.
    int export_favorite(int number, const char16_t* name, const char16_t* comment, const char16_t* file)
    {
        const std::vector<BYTE> image = stored_settings(number);
        const FavoriteFileSheet s = sheet();
        return WriteFavoriteFile(&s, image.data(), name, comment, static_cast<WORD>(number), path(file).c_str());
    }
    // The file read into a new favourite beside the list's numbers.
    int import(const char16_t* file, WORD* number, std::u16string* name = nullptr, std::u16string* comment = nullptr)
    {
        std::vector<WORD> used = user_index();
        used.resize(favorites_test::kOurCapacity, 0);
        std::vector<BYTE> image(kSheetDevmodeBytes, 0);
        WCHAR read_name[kFavoriteNameChars] = {};
        std::vector<WCHAR> read_comment(kFavoriteCommentChars, 0);
        const FavoriteFileSheet s = sheet();
        const int result =
            ReadFavoriteFile(&s, path(file).c_str(), used.data(), image.data(), read_name, read_comment.data(), number);
        if (name != nullptr)
            *name = read_name;
        if (comment != nullptr)
            *comment = read_comment.data();
        return result;
    }
    std::u16string value(const char16_t* section, const char16_t* key, const char16_t* file) const
    {
        WCHAR text[1024] = {};
        GetPrivateProfileStringW(section, key, u"<none>", text, 1024, path(file).c_str());
        return text;
    }
    std::vector<std::u16string> sections(const char16_t* file) const
    {
        std::vector<WCHAR> names(8192, 0);
        const DWORD n = GetPrivateProfileSectionNamesW(names.data(), 8192, path(file).c_str());
        std::vector<std::u16string> out;
        for (DWORD at = 0; at < n && names[at] != 0; at += static_cast<DWORD>(out.back().size()) + 1)
            out.emplace_back(names.data() + at);
        return out;
    }
    void put(const char16_t* section, const char16_t* key, const std::u16string& text, const char16_t* file)
    {
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, text.c_str(), path(file).c_str()));
    }
    // The first setting of the type that the file carries, read and written back by its DMAID.
    Item first_item(WORD type, WORD other_than = 0) const { return first_kept_as(type, type, other_than); }
    // The first setting the file carries that is kept as `stored` and handed out as `handed`
    // (a byte or a bit handed in a wider type).
    Item first_kept_as(WORD stored, WORD handed, WORD other_than = FUNC_COPIES) const
    {
        for (const SettingRange* range = SettingItemTable; range->items != nullptr; ++range) {
            if (range->area == AREA_SETTINGS)
                continue;
            for (const SettingItem* item = range->items; item->func_id != 0; ++item) {
                const WORD id = static_cast<WORD>(item->func_id);
                WORD dmaid = 0, back = 0, read_type = 0;
                LONG length = 0;
                ULONG_PTR cell = 0;
                if (item->value_type != stored || id == other_than || IsFavoriteFileExcluded(id) ||
                    dm_IsGroupedFuncID(id) || !MapFuncIDToDMAID(id, &dmaid) || !MapDMAIDToFuncID(dmaid, &back, 0) ||
                    back != id ||
                    dm_GetValue(id, record->current.devmode, record->current.settings, &read_type, &length, &cell) != 0 ||
                    read_type != handed)
                    continue;
                return {id, dmaid, item->max_bytes};
            }
        }
        ADD_FAILURE() << "no setting kept as " << stored << " and handed as " << handed;
        return {};
    }
    static std::u16string section_of(WORD func_id)
    {
        WORD dmaid = 0;
        EXPECT_TRUE(MapFuncIDToDMAID(func_id, &dmaid)) << func_id;
        return decimal_text(dmaid);
    }
    // A file that the reader takes: "Seven copies", favourite `number` of the store with copies
    // 7 beside favourite 1.
    void write_valid_file(const char16_t* file, int number = 3)
    {
        store(number, u"Copies", 1, [](BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_COPIES, image, block, 7); });
        ASSERT_EQ(export_favorite(number, u"Seven copies", u"From the office", file), FAVFILE_DONE);
    }
    // A file of favourite 3 "Margins", which keeps paper 9's margins (top, bottom, right, left)
    // 1, 2, 3, 4: its last section is "Paper Margin".
    void write_margins_file(const char16_t* file)
    {
        store(3, u"Margins", 1,
              [](BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_FAVORITE_MARGINS, image, block, 1); });
        const LONG margin[4] = {1, 2, 3, 4};
        ASSERT_TRUE(fav_WriteMargin(state->printer, state->model, 3, kPortrait, u"9", margin));
        ASSERT_TRUE(fav_WriteMarginCount(state->printer, state->model, 3, 1));
        ASSERT_EQ(export_favorite(3, u"Margins", u"", file), FAVFILE_DONE);
    }
};

}  // namespace favorite_file_test
