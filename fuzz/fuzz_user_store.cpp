// Fuzzes what the per-user store reads back: the user's UserSettingInfo record and the
// printer-wide one, favourites (order list, values, DEVMODE, margins) and the records kept in
// the user's key of the printer, each stored as another program may have left it and read
// through the calls the driver makes, with what the store promises of each.
//
// The last four bytes choose the run and how its values are stored; the rest are the values
// (FuzzParts). Every run starts from the same registry and printer data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/setting_ids.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/fav_presets.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/user_store/usr_store.h"
#include "fuzz/fuzz_model.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace {

constexpr DWORD kEmptyUserNameFlag = 0x2000000;
constexpr std::size_t kGroupAStart = 74;
constexpr std::size_t kGroupBStart = 432;
constexpr DWORD kValueTypes[] = {REG_BINARY, REG_SZ, REG_DWORD, REG_NONE};

struct Fixture {
    const FuzzModelPrinter& model = fuzz_model_printer("fuzz_user_store");
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> block = std::vector<BYTE>(kSettingsBlockSize, 0);
    std::vector<BYTE> record = std::vector<BYTE>(kUserSettingInfoSize, 0);   // built from the block
    std::vector<BYTE> cleared = std::vector<BYTE>(kUserSettingInfoSize, 0);  // its personal fields cleared
    const FuzzStoredState* state = nullptr;
    Fixture()
    {
        BuildDefaultDevmode(model.context, devmode.data(), block.data(), model.name.c_str());
        if (!usr_BuildUserSettingInfo(model.context, block.data(), record.data()))
            __builtin_trap();
        cleared = record;
        usr_ClearPersonalFields(ddd_HasModelFlag(model.context, kEmptyUserNameFlag) ? 1 : 0, cleared.data());
        BYTE id[kPrnidBytes];
        if (!usr_EnsurePRNID(model.printer, id))
            __builtin_trap();
        state = new FuzzStoredState;
    }
};

const Fixture& fixture()
{
    static const Fixture* f = new Fixture;
    return *f;
}

HANDLE printer() { return fixture().model.printer; }
DddContext* context() { return fixture().model.context; }

void write_user_value(const WCHAR* subkey, const WCHAR* name, const std::string& data, DWORD type)
{
    if (!usr_WriteUserValue(printer(), context(), data.data(), static_cast<DWORD>(data.size()), type, subkey, name))
        __builtin_trap();
}

bool same(const std::vector<BYTE>& a, const std::vector<BYTE>& b, std::size_t from, std::size_t to)
{
    return std::memcmp(a.data() + from, b.data() + from, to - from) == 0;
}

// The stored value as the store reads it: at most 980 bytes over zeros.
std::vector<BYTE> as_read(const std::string& value)
{
    std::vector<BYTE> out(kUserSettingInfoSize, 0);
    std::memcpy(out.data(), value.data(), value.size() < out.size() ? value.size() : out.size());
    return out;
}

// Every loaded record is applied whole to a settings block.
void apply_whole(const std::vector<BYTE>& loaded)
{
    std::vector<BYTE> block = fixture().block;
    if (!usr_ApplyUserSettingInfo(block.data(), loaded.data(), 0))
        __builtin_trap();
}

// The user's own record: loaded over the current values, applied, and kept by a partial save.
void user_record(const std::string& bytes, std::uint32_t choice)
{
    const FuzzParts parts(bytes, 1);
    const std::string& value = parts[0];
    write_user_value(nullptr, u"UserSettingInfo", value, kValueTypes[choice % 4]);
    choice /= 4;
    const int mode = static_cast<int>(choice % 4);
    const int old_record = static_cast<int>(choice / 4 % 2);
    choice /= 8;

    std::vector<BYTE> loaded = fixture().record;
    if (usr_LoadUserSettingInfo(printer(), context(), loaded.data(), mode, old_record) != 1)
        __builtin_trap();
    const std::vector<BYTE> stored = as_read(value);
    const WORD version = static_cast<WORD>(stored[0] | stored[1] << 8);
    if (mode == USI_SAVE_SHARED || version < 1 || version > 3) {
        // No shared record in this run, or a version nobody knows: the current values cleared.
        if (loaded != fixture().cleared)
            __builtin_trap();
    } else if (version == 3 && loaded != stored) {
        __builtin_trap();
    } else if (version == 2 && !same(loaded, stored, 0, kOldUserSettingInfoSize)) {
        __builtin_trap();
    }
    apply_whole(loaded);

    // A save of one group keeps the stored record's other group, as far as its size word says.
    const int save = choice % 2 ? USI_SAVE_GROUP_A : USI_SAVE_GROUP_B;
    if (usr_SaveUserSettingInfo(printer(), context(), fixture().record.data(), save) != 1)
        __builtin_trap();
    std::vector<BYTE> back(kUserSettingInfoSize + 1, 0);
    DWORD size = 0;
    if (usr_ReadUserValue(printer(), context(), back.data(), static_cast<DWORD>(back.size()), nullptr,
                          u"UserSettingInfo", &size) != 0 ||
        size != kUserSettingInfoSize)
        __builtin_trap();
    back.resize(kUserSettingInfoSize);
    const std::vector<BYTE>& fresh = fixture().record;
    const std::size_t start = save == USI_SAVE_GROUP_B ? kGroupAStart : kGroupBStart;
    const std::size_t end = save == USI_SAVE_GROUP_B ? kGroupBSizeOffset : kUserSettingInfoSize;
    std::size_t kept = stored[save == USI_SAVE_GROUP_B ? kGroupASizeOffset : kGroupBSizeOffset] |
                       stored[(save == USI_SAVE_GROUP_B ? kGroupASizeOffset : kGroupBSizeOffset) + 1] << 8;
    if (kept > end - start)
        kept = end - start;
    if (!same(back, stored, start, start + kept) || !same(back, fresh, start + kept, kUserSettingInfoSize) ||
        !same(back, fresh, 0, start))
        __builtin_trap();
}

// The record every user of the printer shares: loaded, group B never taken from it.
void shared_record(const std::string& bytes, std::uint32_t choice)
{
    const FuzzParts parts(bytes, 4);
    if (choice % 2) {
        if (!parts[0].empty() &&
            !WriteIndexedBlob(printer(), parts[0].data(), static_cast<DWORD>(parts[0].size()), BLOB_USER_SETTING_INFO))
            __builtin_trap();
    } else {
        // As another writer may leave it: a size value and pieces of any length.
        DWORD claimed = 0;
        std::memcpy(&claimed, parts[0].data(), parts[0].size() < 4 ? parts[0].size() : 4);
        std::u16string size_name = u"UserSettingInfoSize";
        SetPrinterDataW(printer(), size_name.data(), REG_DWORD, reinterpret_cast<BYTE*>(&claimed), sizeof claimed);
        for (std::size_t i = 0; i < 3; ++i) {
            std::u16string piece = u"UserSettingInfo" + std::u16string(1, static_cast<char16_t>(u'1' + i));
            SetPrinterDataW(printer(), piece.data(), REG_BINARY,
                            reinterpret_cast<BYTE*>(const_cast<char*>(parts[i + 1].data())),
                            static_cast<DWORD>(parts[i + 1].size()));
        }
    }
    std::vector<BYTE> loaded = fixture().record;
    const int mode = choice / 2 % 2 ? USI_SAVE_SHARED : USI_SAVE_WHOLE;  // the user has no record here
    if (!usr_LoadUserSettingInfo(printer(), context(), loaded.data(), mode, 0))
        return;
    for (const UserSettingField* f = kUserSettingGroupB; f->func_id; ++f)
        if (!same(loaded, fixture().cleared, f->offset, f->offset + f->size))
            __builtin_trap();  // a personal value taken from the shared record
    apply_whole(loaded);
}

// A DEVMODE value: the model's default image with patches, cut to a length.
std::string patched_devmode(const std::string& patches, std::uint32_t choice)
{
    const std::string image = fuzz_patch(
        std::string(reinterpret_cast<const char*>(fixture().devmode.data()), kDevmodeBufferSize), patches);
    static const std::size_t kLengths[] = {kDevmodeBufferSize, kDevmodeAreaSize, 1000, 0};
    const std::size_t length = kLengths[choice % 4];
    return length ? image.substr(0, length) : image.substr(0, choice / 4 % kDevmodeBufferSize);
}

// Favourites: the order list, one favourite's values, its DEVMODE and its margins.
void favourites(const std::string& bytes, std::uint32_t choice)
{
    const FuzzParts parts(bytes, 7);
    const int number = 1 + static_cast<int>(choice % 3);
    choice /= 3;
    const int capacity = 1 + static_cast<int>(choice % 32);
    choice /= 32;
    const std::u16string key = fav_KeyName(number);
    write_user_value(u"Favorite", u"UserIndex", parts[0], REG_BINARY);
    write_user_value(key.c_str(), u"Name", parts[1], choice % 2 ? REG_SZ : REG_BINARY);
    write_user_value(key.c_str(), u"Comment", parts[2], REG_SZ);
    write_user_value(key.c_str(), u"Flag", parts[3], REG_DWORD);
    choice /= 2;
    const bool read_devmode = choice % 2;  // a migration per run would cost most of the run
    choice /= 2;
    const std::string devmode = choice % 2 ? parts[4] : patched_devmode(parts[4], choice / 2);
    write_user_value(key.c_str(), u"DEVMODE", devmode, REG_BINARY);
    const std::u16string margins = key + u"\\PaperMargin";
    write_user_value(margins.c_str(), u"Num", parts[5], REG_DWORD);
    write_user_value(margins.c_str(), u"1", parts[6], REG_BINARY);

    std::vector<WORD> list(capacity, 0);
    fav_ReadUserIndex(printer(), context(), list.data(), capacity);
    const int free_number = fav_FindFreeIndex(list.data(), capacity);
    if (free_number < -1 || free_number == 0 || free_number > capacity)
        __builtin_trap();
    for (int i = 0; i < capacity && list[i] && free_number > 0; ++i)
        if (list[i] == free_number)
            __builtin_trap();

    WCHAR name[kFavoriteNameChars], comment[kFavoriteCommentChars];
    DWORD flag = 0;
    if (fav_ReadFavoriteValues(printer(), context(), number, name, comment, &flag)) {
        if (name[kFavoriteNameChars - 1] != 0 || comment[kFavoriteCommentChars - 1] != 0)
            __builtin_trap();
        const int found = fav_FindByName(printer(), context(), list.data(), capacity, name, flag);
        bool listed = false;
        for (int i = 0; i < capacity && list[i]; ++i)
            listed = listed || list[i] == number;
        if (found == 0 || found < -1 || (listed && found < 0))
            __builtin_trap();
    }

    // A favourite read back is in this printer's current layout.
    std::vector<BYTE> out(kDevmodeBufferSize, 0);
    std::vector<BYTE> current = fixture().devmode, block = fixture().block;
    if (read_devmode &&
        fav_ReadFavorite(printer(), context(), current.data(), block.data(), number, out.data(), name, comment, &flag,
                         capacity) &&
        !IsDriverDevmode(context(), out.data(), block.data()))
        __builtin_trap();

    const DWORD count = fav_ReadMarginCount(printer(), context(), number);
    HKEY key_handle = nullptr;
    if (usr_OpenUserKey(printer(), context(), margins.c_str(), &key_handle)) {
        WCHAR value_name[256];
        LONG margin[4];
        for (DWORD i = 0; i < count && i < 4; ++i)
            mrg_EnumMarginValue(key_handle, i, 1 + static_cast<int>(i % 2), value_name, margin);
        mrg_QueryMarginValue(key_handle, u"1", 2, margin);
        RegCloseKey(key_handle);
    }
}

// The extension, TMB payload and fax block kept in the user's key, and the record reader below them.
void user_blobs(const std::string& bytes, std::uint32_t choice)
{
    const FuzzParts parts(bytes, 4);
    write_user_value(nullptr, u"N_Dev", parts[0], REG_BINARY);
    write_user_value(nullptr, u"TMBInfo", parts[1], REG_BINARY);
    // Sizes as stored, or as the records' own lengths.
    DWORD ndev_size = static_cast<DWORD>(parts[0].size()), tmb_size = static_cast<DWORD>(parts[1].size());
    if (choice % 2) {
        std::memcpy(&ndev_size, parts[2].data(), parts[2].size() < 4 ? parts[2].size() : 4);
        std::memcpy(&tmb_size, parts[3].data(), parts[3].size() < 4 ? parts[3].size() : 4);
    }
    write_user_value(nullptr, u"N_DevSize", std::string(reinterpret_cast<char*>(&ndev_size), 4), REG_DWORD);
    write_user_value(nullptr, u"TMBInfoSize", std::string(reinterpret_cast<char*>(&tmb_size), 4), REG_DWORD);

    BYTE* record = nullptr;
    DWORD size = 0;
    if (ReadUserBlob(printer(), context(), &record, &size, u"N_Dev")) {
        if (size != ndev_size || size != parts[0].size() || std::memcmp(record, parts[0].data(), size) != 0)
            __builtin_trap();
        GlobalFree(record);
    }
    std::vector<BYTE> extension(kExtensionAreaSize, 0);
    BYTE *fax = nullptr, *tmb = nullptr;
    DWORD fax_length = 0, tmb_length = 0;
    const bool want = choice / 2 % 2;
    if (ReadDocPropData(printer(), context(), nullptr, DOCPROP_USER_KEY, want ? &fax : nullptr,
                        want ? &fax_length : nullptr, extension.data(), want ? &tmb : nullptr,
                        want ? &tmb_length : nullptr)) {
        if (fax && (fax_length < 18 || fax_length != 1442u + 742u * (fax[16] | fax[17] << 8)))
            __builtin_trap();
        if ((tmb == nullptr) != (tmb_length == 0))
            __builtin_trap();
        if (load16(extension.data()) != kCurrentFormat)
            __builtin_trap();
    }
    if (fax)
        GlobalFree(fax);
    if (tmb)
        GlobalFree(tmb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzRun kRuns[] = {user_record, shared_record, favourites, user_blobs};
    fixture().state->restore();
    fuzz_run_one(FuzzInput(data, size, 4), kRuns);
    return 0;
}
