// Writing a favourites file: the header, the comment, each setting that differs from
// favourite 1 and the kept paper margins. Every write is checked; a file that could not be
// written whole is deleted, so that no part of one is ever taken for a favourite.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_dmaid.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/stored_settings/fav_presets.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/pages/favorites/file/favorite_file.h"
#include "driver_ui/pages/favorites/file/favorite_file_parts.h"
#include "platform/win32/file_io.h"
#include "platform/win32/handle.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"
#include "settings_items/item_table.h"

using namespace favorite_file_detail;

namespace {

// An export enters through WriteFavoriteFile, which clears the path and hands the work to
// write_file. There one chain of checks fixes the order: a fresh UTF-16 file, favourite 1 read as
// the reference, then the header, the comment, the differing settings and the margins, with the
// first failure ending it. The reader depends on that order, as it wants the header and comment as
// the first two sections and stops at the margins. The exported image and the reference are both
// read against the sheet's one settings block.
constexpr int kItemDone = 0;
constexpr int kMarginNameChars = 256;

// The file made anew as UTF-16 with its mark, so that the profile functions keep every
// character of the names and texts.
bool create_unicode_file(const WCHAR* path)
{
    // CREATE_ALWAYS empties a file that is still there, and the share mode of 0 keeps the file
    // from being opened by others until the handle is closed.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    static const BYTE kMark[] = {0xFF, 0xFE};
    DWORD written = 0;
    const bool ok = WriteFile(file, kMark, sizeof kMark, &written, nullptr) && written == sizeof kMark;
    // CloseHandle stands first so that the handle is closed after a failed write too. The profile
    // functions open the file by its path and could not while this handle is held.
    return CloseHandle(file) && ok;
}

// The value is widened before its sign is turned, because -2147483648 has no positive counterpart
// in 32 bits; it comes out as "-2147483648".
std::u16string number_text(LONG value)
{
    return value >= 0 ? decimal(static_cast<DWORD>(value))
                      : u"-" + decimal(static_cast<unsigned long long>(-static_cast<long long>(value)));
}

bool write_header(const FavoriteFileSheet* sheet, const void* devmode, const WCHAR* name, const WCHAR* path)
{
    std::u16string model;
    LONG driver = 0, format = 0;
    // All three values are read before the first write. The reader compares the model name with
    // its own sheet's and picks the DMAID map by the format version.
    if (!dm_ReadText(FUNC_MODEL_NAME, devmode, sheet->settings, &model) ||
        !dm_ReadNumber(FUNC_PRIVATE_VERSION, devmode, sheet->settings, &driver) ||
        !dm_ReadNumber(FUNC_PRIVATE_FORMAT, devmode, sheet->settings, &format))
        return false;
    const WCHAR* section = kHeaderSection;
    if (!write_value(section, kModelNameKey, model, path) ||
        !write_value(section, kDriverVersionKey, decimal(static_cast<WORD>(driver)), path) ||
        !write_value(section, kFormatVersionKey, decimal(static_cast<WORD>(format)), path))
        return false;
    // The model data's version is left out when its header cannot be read.
    DddHeaderRecord* header = nullptr;
    if (sheet->model != nullptr && ddd_ReadHeader(&sheet->model->primary, &header) == DDD_OK && header != nullptr) {
        const DWORD version = ddd_PackVersion(header->major, header->minor, header->build);
        DddRecord* record = &header->head;
        // The record is freed before the write, so the early return below leaves nothing behind;
        // the version has to be packed out of it first.
        ddd_FreeRecordByKind(&record, DDD_KIND_HEADER);
        if (!write_value(section, kModelDataVersionKey, decimal(version), path))
            return false;
    }
    return write_value(section, kFileVersionKey, kFileVersion, path) &&
           write_value(section, kLanguageKey, decimal(GetUserDefaultLangID()), path) &&
           write_value(section, kNameKey, name != nullptr ? name : u"", path);
}

// One setting's value from an image: its type and value cell, and for a text the text itself
// (copied out, as a text field need not lie on a character boundary of the image).
bool read_item(WORD func_id, const void* devmode, const void* settings, WORD* type, ULONG_PTR* value,
               std::u16string* text)
{
    // For a text the length counts bytes. With a length of 7 the loop below reads at 0, 2 and 4
    // and leaves the odd last byte alone.
    LONG length = 0;
    *value = 0;
    if (dm_GetValue(func_id, devmode, settings, type, &length, value) != kItemDone)
        return false;
    text->clear();
    if (*type == VALUE_WTEXT && *value != 0) {
        const auto* bytes = reinterpret_cast<const BYTE*>(*value);
        for (LONG at = 0; at + 1 < length; at += 2) {
            char16_t c = 0;
            std::memcpy(&c, bytes + at, sizeof c);
            // What lies behind the terminator is dropped, so leftovers there do not make two equal
            // texts differ.
            if (c == 0)
                break;
            text->push_back(c);
        }
    }
    return true;
}

// Walks the item table and reads each carried setting twice, from the exported image and from the
// reference. Equal ones leave no trace in the file, since the reader starts from favourite 1 as
// well. One that cannot be read fails the whole export rather than being left out silently.
bool write_setting_sections(const FavoriteFileSheet* sheet, const void* devmode, const void* reference,
                            const WCHAR* path)
{
    std::u16string stamp;
    dm_ReadText(FUNC_STAMP_NAME, devmode, sheet->settings, &stamp);
    for (const SettingRange* range = SettingItemTable; range->items != nullptr; ++range) {
        if (range->area == AREA_SETTINGS)
            continue;
        for (const SettingItem* item = range->items; item->func_id != 0; ++item) {
            const WORD id = static_cast<WORD>(item->func_id);
            // The reader refuses a whole file over one excluded or font setting, so these tests
            // must stay in step with read_setting. Grouped settings go only with a stamp name.
            if (IsFavoriteFileFont(item->value_type) || IsFavoriteFileExcluded(id) ||
                (stamp.empty() && dm_IsGroupedFuncID(id)))
                continue;
            WORD type = 0, reference_type = 0;
            ULONG_PTR value = 0, reference_value = 0;
            std::u16string text, reference_text;
            if (!read_item(id, devmode, sheet->settings, &type, &value, &text) ||
                !read_item(id, reference, sheet->settings, &reference_type, &reference_value, &reference_text))
                return false;
            // The type handed out can differ from the table's, so the font test is made again on
            // it.
            if (IsFavoriteFileFont(type))
                continue;
            const bool is_text = type == VALUE_WTEXT;
            // The cells of texts hold addresses, so texts are compared by their characters and
            // only other types by their cells.
            const int order = is_text ? (text == reference_text ? 0 : 1) : CompareValues(type, &value, &reference_value);
            if (order == 0)
                continue;
            WORD dmaid = 0;
            // Reached only by a setting that differs: without a usable comparison, a matching type
            // or a DMAID, it could not be carried, and the export fails.
            if (order == 2 || type != reference_type || !MapFuncIDToDMAID(id, &dmaid))
                return false;
            const std::u16string section = decimal(dmaid);
            if (is_text) {
                if (!WriteMultiLineText(section.c_str(), type, text.c_str(), path))
                    return false;
                continue;
            }
            WCHAR number[16] = {};
            if (!FormatValueText(type, &value, number, 16) || !write_value(section.c_str(), kDataKey, number, path))
                return false;
        }
    }
    return true;
}

// "L%ld,R%ld,T%ld,B%ld" of a rectangle held top, bottom, right, left.
std::u16string margin_text(const LONG margin[4])
{
    // The rectangle {10, 20, 30, 40} becomes "L40,R30,T10,B20"; parse_margin puts the numbers back
    // into the same slots.
    return u"L" + number_text(margin[3]) + u",R" + number_text(margin[2]) + u",T" + number_text(margin[0]) + u",B" +
           number_text(margin[1]);
}

bool write_margins(const FavoriteFileSheet* sheet, const void* devmode, WORD number, const WCHAR* path)
{
    LONG keeps = 0, orientation = 0;
    if (!dm_ReadNumber(FUNC_FAVORITE_MARGINS, devmode, sheet->settings, &keeps) ||
        !dm_ReadNumber(FUNC_DM_ORIENTATION, devmode, sheet->settings, &orientation))
        return false;
    // The reader makes the same test on the settings it has read, so margins written without it
    // would be ignored there.
    if (keeps != 1)
        return true;
    const DWORD count = fav_ReadMarginCount(sheet->printer, sheet->model, number);
    const std::u16string subkey = fav_KeyName(number) + u"\\PaperMargin";
    HKEY key = nullptr;
    if (count == 0 || !usr_OpenUserKey(sheet->printer, sheet->model, subkey.c_str(), &key))
        return true;  // a favourite that keeps no margins of its own
    bool good = true;
    // The count's own value is among the key's values: one more than the rectangles.
    DWORD found = 0;
    // With a count of 2 the indexes 0, 1 and 2 are tried, and the loop ends as soon as two
    // rectangles are found. A failed write ends it through good, so the key is still closed.
    for (DWORD index = 0; good && index <= count && found < count; ++index) {
        WCHAR name[kMarginNameChars] = {};
        LONG margin[4] = {};
        if (!mrg_EnumMarginValue(key, index, static_cast<int>(orientation), name, margin))
            continue;
        ++found;
        WORD paper = 0;
        // A name that is no paper number is left out, as the reader would pass over its line.
        if (favorites_detail::paper_number(name, &paper))
            good = write_value(kMarginSection, name, margin_text(margin), path);
    }
    RegCloseKey(key);
    return good;
}

bool write_file(const FavoriteFileSheet* sheet, const void* devmode, const WCHAR* name, const WCHAR* comment,
                WORD number, const WCHAR* path)
{
    // The reference image has to outlive the chain below, which compares every carried setting
    // with it.
    std::vector<BYTE> reference(kDevmodeBufferSize, 0);
    DWORD flag = 0;
    return create_unicode_file(path) &&
           fav_ReadFavorite(sheet->printer, sheet->model, sheet->devmode, sheet->settings, kReferenceFavorite,
                            reference.data(), nullptr, nullptr, &flag, sheet->capacity) &&
           write_header(sheet, devmode, name, path) &&
           WriteMultiLineText(kCommentSection, VALUE_WTEXT, comment != nullptr ? comment : u"", path) &&
           write_setting_sections(sheet, devmode, reference.data(), path) && write_margins(sheet, devmode, number, path);
}

}  // namespace

int WriteFavoriteFile(const FavoriteFileSheet* sheet, const void* devmode, const WCHAR* name, const WCHAR* comment,
                      WORD number, const WCHAR* path)
{
    if (sheet == nullptr || devmode == nullptr || path == nullptr || path[0] == 0)
        return FAVFILE_NOT_WRITTEN;
    // The result is not checked, as there is often no file to delete. A file that stood here is
    // gone even if the new one then fails.
    DeleteFileW(path);
    if (write_file(sheet, devmode, name, comment, number, path))
        return FAVFILE_DONE;
    DeleteFileW(path);
    return FAVFILE_NOT_WRITTEN;
}
