// Where a sheet's result goes: the printer-properties sheet's settings block and per-user
// record, and the printing-preferences sheet's output DEVMODE with its document-property data
// in a file of its own, the printer's data or the user's key, by who hosts the sheet.
#include "driver_ui/module/session/sheet_session.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/keyed_list.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/printer_data/fax_tempfiles.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/module/document_properties.h"
#include "driver_ui/module/stored_data.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace {


// The user's record is kept as the first or the second group, by where the sheet's data go.
constexpr int kUserGroupOfDocument = USI_SAVE_GROUP_A;
// StoreDocumentSettings picks this group together with the printer's data, and the one above for a
// sheet whose data go to a file or the user's key.
constexpr int kUserGroupOfPrinter = USI_SAVE_SHARED;
// The printer-properties sheet uses this group whoever hosts it.
constexpr int kUserGroupOfDevice = USI_SAVE_GROUP_B;

// Builds the record in a zeroed buffer of the fixed record size and saves it only when the build
// succeeded, so a half-built record is not stored. The mode is one of the groups above.
bool save_user_record(HANDLE printer, DddContext* context, const void* settings, int mode)
{
    std::vector<BYTE> record(kUserSettingInfoSize, 0);
    return usr_BuildUserSettingInfo(context, settings, record.data()) &&
           usr_SaveUserSettingInfo(printer, context, record.data(), mode);
}

// The block version of the printer's stored settings block, 0 when there is none.
LONG stored_block_version(HANDLE printer)
{
    DWORD size = 0;
    // The call without a buffer only asks for the size; a stored block of size 0 counts as none.
    if (!ReadIndexedBlob(printer, BLOB_PRINTER_DATA, nullptr, &size) || size == 0)
        return 0;
    // The buffer has at least the full block size, so a shorter stored block is followed by zeros
    // and dm_ReadNumber still gets a whole block. The size is then set to the buffer's capacity
    // for the second read.
    std::vector<BYTE> block(std::max<std::size_t>(size, kSettingsBlockSize), 0);
    size = static_cast<DWORD>(block.size());
    LONG version = 0;
    // A block that cannot be read gives 0, the same answer as no block.
    if (!ReadIndexedBlob(printer, BLOB_PRINTER_DATA, block.data(), &size) ||
        !dm_ReadNumber(FUNC_BLOCK_VERSION, nullptr, block.data(), &version))
        return 0;
    return version;
}

}  // namespace

// The whole path must pass fax_IsOwnTempFile, and then the last component must start with the
// prefix, in any case, and go on after it. A name such as tqf1A.tmp passes the second test; the
// bare prefix does not.
bool IsOwnDocPropFile(const WCHAR* path)
{
    if (path == nullptr || !fax_IsOwnTempFile(path))
        return false;
    const std::u16string text = path;
    const std::size_t slash = text.rfind(u'\\');
    // Without a backslash the whole text is taken as the name.
    const std::u16string name = text.substr(slash == std::u16string::npos ? 0 : slash + 1);
    const std::size_t prefix = std::char_traits<WCHAR>::length(kDocPropFilePrefix);
    return name.size() > prefix &&
           win32::wide_compare_nocase(name.substr(0, prefix), kDocPropFilePrefix) == 0;
}

bool MakeDocPropFile(WCHAR* path)
{
    // Only the temporary directory: a file anywhere else would not be read back, and a fixed
    // name would be shared by every user.
    WCHAR directory[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, directory);
    // GetTempPathW answers with the length it needs when the buffer is too small, so a value above
    // MAX_PATH means the directory was not filled in.
    if (n == 0 || n > MAX_PATH)
        return false;
    // The number 0 lets GetTempFileNameW choose a unique name and create the file at once, which
    // reserves it. The result must pass the same test that later decides whether the file is used
    // again.
    return GetTempFileNameW(directory, kDocPropFilePrefix, 0, path) != 0 && IsOwnDocPropFile(path);
}

BOOL SaveDocPropData(HANDLE printer, DddContext* context, const WCHAR* path, int mode, FaxSheetRecord* fax,
                     const BYTE* extension, const void* extra, DWORD extra_size)
{
    if ((printer == nullptr && path == nullptr) || extension == nullptr)
        return FALSE;
    std::vector<BYTE> block;
    if (fax != nullptr) {
        // The count is stored as a WORD, so it is checked before the cast: 65536 entries would
        // otherwise become 0.
        if (fax->entries == nullptr || fax->entries->count < 0 || fax->entries->count > 0xFFFF)
            return FALSE;
        const WORD count = static_cast<WORD>(fax->entries->count);
        block.assign(fax_BlockBytes(count), 0);
        if (!fax_BuildBlock(count, fax, block.data()))
            return FALSE;
    }
    // Without a fax record the list is passed as null with length 0, and the extra size is forced
    // to 0 when there is no extra block.
    return WriteDocPropData(printer, context, path, mode, block.empty() ? nullptr : block.data(),
                            static_cast<DWORD>(block.size()), extension, static_cast<const BYTE*>(extra),
                            extra != nullptr ? extra_size : 0)
               ? TRUE
               : FALSE;
}

BOOL LoadDocPropData(HANDLE printer, DddContext* context, const WCHAR* path, int mode, FaxSheetRecord* fax,
                     BYTE* extension, void** extra, DWORD* extra_size)
{
    // The outputs are cleared before any check, so a caller finds null and 0 after every failure.
    if (extra != nullptr)
        *extra = nullptr;
    if (extra_size != nullptr)
        *extra_size = 0;
    if ((printer == nullptr && path == nullptr) || extension == nullptr)
        return FALSE;
    BYTE* block = nullptr;
    DWORD block_length = 0;
    BYTE* tmb = nullptr;
    DWORD tmb_length = 0;
    // The extra block is asked for only when both outputs are given; tmb therefore stays null
    // otherwise, and the writes through extra and extra_size below need no test of their own.
    const bool want_extra = extra != nullptr && extra_size != nullptr;
    if (!ReadDocPropData(printer, context, path, mode, fax != nullptr ? &block : nullptr, &block_length, extension,
                         want_extra ? &tmb : nullptr, want_extra ? &tmb_length : nullptr))
        return FALSE;
    bool read = true;
    if (block != nullptr) {
        // A block can only arrive when fax is not null, because it was requested on that
        // condition. It is freed whether or not the parsing succeeds.
        read = fax_ParseBlock(block, fax) != 0;
        GlobalFree(block);
    }
    if (tmb != nullptr) {
        // The data are copied from global memory into a malloc block because the caller releases
        // it with std::free. An empty extra block is a success that leaves null and 0.
        if (read && tmb_length > 0) {
            *extra = std::malloc(tmb_length);
            read = *extra != nullptr;
            if (read) {
                std::memcpy(*extra, tmb, tmb_length);
                *extra_size = tmb_length;
            }
        }
        GlobalFree(tmb);
    }
    return read ? TRUE : FALSE;
}

BOOL StoreDeviceSettings(SheetRecord* record)
{
    if (record == nullptr || record->state == nullptr)
        return FALSE;
    SheetState* state = record->state;
    BYTE* settings = static_cast<BYTE*>(record->current.settings);
    const std::u16string name = usr_PrinterName(state->printer);
    // Without a name no second handle can be opened, so only the properties are written, through
    // the sheet's own handle.
    if (name.empty())
        return WriteDsProperties(state->printer, settings);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE own = nullptr;
    std::u16string opened = name;
    // The printer is opened again by name with full access, whatever access the sheet's handle
    // has. If that is refused, the sheet's handle serves instead. The name is copied first because
    // OpenPrinterW takes a pointer to writable text.
    const bool opened_own = OpenPrinterW(opened.data(), &own, &defaults) != FALSE;
    HANDLE printer = opened_own ? own : state->printer;
    bool stored = true;
    LONG sheet_version = 0;
    const LONG kept_version = stored_block_version(printer);
    // A block stored by a newer release is left as it is.
    const bool newer_kept = dm_ReadNumber(FUNC_BLOCK_VERSION, nullptr, settings, &sheet_version) &&
                            kept_version > sheet_version;
    if (!newer_kept) {
        // In the writes below the call stands before "&& stored", so each one is tried even after
        // an earlier one failed, and one failure is enough for FALSE.
        stored = save_user_record(printer, state->model, settings, kUserGroupOfDevice);
        // Stored only for an editable sheet, which is then a write that must succeed.
        stored = (SaveSettingsBlock(printer, settings, state->model, state->editable) || !state->editable) && stored;
        // A read-only sheet cannot write the printer's data, and was not asked to.
        stored = (WriteDsProperties(state->printer, settings) || !state->editable) && stored;
    }
    // Only the handle opened here is closed; state->printer stays with the sheet.
    if (opened_own)
        ClosePrinter(own);
    return stored ? TRUE : FALSE;
}

LONG StoreDocumentSettings(SheetRecord* record, DOCUMENTPROPERTYHEADER* header)
{
    if (record == nullptr || record->state == nullptr || header == nullptr || header->pdmOut == nullptr)
        return -1;
    SheetState* state = record->state;
    BYTE* devmode = static_cast<BYTE*>(record->current.devmode);
    // This first copy gives the caller a usable DEVMODE even when a later step returns -1. The
    // output must have room for kDevmodeAreaSize bytes.
    std::memcpy(header->pdmOut, devmode, kDevmodeAreaSize);
    std::u16string name = usr_PrinterName(state->printer);
    if (name.empty())
        return -1;
    WORD host = ClassifyHostWindow(record->sheet_window, name.c_str(), state->kind_flags);
    WCHAR path[MAX_PATH + 1] = {};
    if (host == HOST_NOT_PREFERENCES) {
        const std::u16string kept = dm_TextOf(FUNC_DOCPROP_FILE, devmode, nullptr);
        // A file already named in the DEVMODE is used again if it passes the test and fits: 260
        // characters and the terminator just fill the buffer. Otherwise a new file is made and its
        // name written into the DEVMODE, where read_back in start_doc.cpp looks for it.
        if (!kept.empty() && IsOwnDocPropFile(kept.c_str()) && kept.size() <= MAX_PATH)
            std::memcpy(path, kept.c_str(), (kept.size() + 1) * sizeof(WCHAR));
        else if (!MakeDocPropFile(path) || !dm_WriteText(FUNC_DOCPROP_FILE, devmode, nullptr, path))
            path[0] = 0;
        // Without a file of its own the application's extension is kept per user.
        if (path[0] == 0) {
            dm_WriteText(FUNC_DOCPROP_FILE, devmode, nullptr, u"");
            // From here on the sheet counts as a per-user one: the data go to the user's key, the
            // record to the document group, and the per-user number becomes 1.
            host = HOST_DRIVER_TITLE;
        }
    }
    const bool to_file = host == HOST_NOT_PREFERENCES;
    // The host decides three things together: HOST_UNMATCHED means the printer's data, the shared
    // group and per-user 0; every other host means per-user 1, with the data in a file or in the
    // user's key.
    const int data_mode = to_file ? DOCPROP_FILE : host == HOST_UNMATCHED ? DOCPROP_PRINTER_DATA : DOCPROP_USER_KEY;
    const int user_mode = host == HOST_UNMATCHED ? kUserGroupOfPrinter : kUserGroupOfDocument;
    // At STARTDOC read_back uses this number to choose between the user's key and the printer's
    // data when no file could be read, so it must agree with the place chosen above.
    dm_WriteNumber(FUNC_DOCPROP_PER_USER, devmode, nullptr, host == HOST_UNMATCHED ? 0 : 1);

    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // Full access is requested only when the printer's data are to be written; a user without that
    // right can still store to a file or the user's key.
    if (!OpenPrinterW(name.data(), &printer, data_mode == DOCPROP_PRINTER_DATA ? &full : nullptr))
        return -1;
    // The extension lies directly behind the DEVMODE area in the same buffer, at the offset where
    // read_back also puts it.
    bool stored = SaveDocPropData(printer, state->model, to_file ? path : nullptr, data_mode, nullptr,
                                  devmode + kDevmodeAreaSize, record->current.extra, record->current.extra_size);
    // The clean-up runs only after the sheet's own file has been written.
    if (stored && to_file)
        fax_DeleteTempFilesForSheet(state->model, record->sheet_window, path);
    // The user's record is saved even when the document-property data failed, but the result is
    // still -1.
    stored = save_user_record(printer, state->model, record->current.settings, user_mode) && stored;

    ClosePrinter(printer);
    if (!stored)
        return -1;
    // The second copy carries the file name and the per-user number, which were written into the
    // DEVMODE after the first one.
    std::memcpy(header->pdmOut, devmode, kDevmodeAreaSize);
    return 1;
}
