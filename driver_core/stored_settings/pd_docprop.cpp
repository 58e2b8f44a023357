// Document-property data: the extension, the TMB payload and the fax block, in a file or in printer data.
#include "driver_core/stored_settings/pd_docprop.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/setting_ids.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/handle.h"
#include "settings_items/fax_block.h"
#include "settings_items/item_types.h"

namespace {

// The four bytes go out in the machine's own order, so a block is only readable where load32 sees
// the same order.
void put32(std::vector<BYTE>& out, DWORD v)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    out.insert(out.end(), p, p + 4);
}

// The buffer starts as zeros, so each tag takes exactly kBlockTagBytes whatever its text.
void put_tag(std::vector<BYTE>& out, const char16_t (&tag)[8])
{
    BYTE bytes[kBlockTagBytes] = {};
    dma_WriteBlockTag(bytes, tag);
    out.insert(out.end(), bytes, bytes + kBlockTagBytes);
}

// The block is tag, format, extension size, extension, then the fax block if one is given. The tag
// fills the first 16 bytes, which is why ReadDocPropData looks for the format at offset 16.
std::vector<BYTE> ndev_block(const BYTE* extension, const BYTE* fax, DWORD fax_length)
{
    std::vector<BYTE> out;
    put_tag(out, kNdevBlockTag);
    put32(out, kCurrentFormat);
    put32(out, static_cast<DWORD>(kExtensionAreaSize));
    out.insert(out.end(), extension, extension + kExtensionAreaSize);
    if (fax)
        out.insert(out.end(), fax, fax + fax_length);
    return out;
}

// Without a payload the block is still made, with a length of 0. The reader expects a TMB block
// after the extension in a file and a "TMBInfo" record elsewhere, so leaving it out would make
// reading fail.
std::vector<BYTE> tmb_block(const BYTE* payload, DWORD length)
{
    std::vector<BYTE> out;
    put_tag(out, kTmbBlockTag);
    put32(out, payload ? length : 0);
    if (payload)
        out.insert(out.end(), payload, payload + length);
    return out;
}

// A fax block must be whole: its length is 1442 plus 742 for each entry it counts. The
// length is carried in 32 bits, so a long list is never cut.
bool fax_block_whole(const BYTE* fax, DWORD length)
{
    // No fax block at all counts as whole, because the block is optional.
    if (!fax)
        return true;
    // The length is tested before the tag, so a buffer shorter than the header is refused without
    // being looked into.
    if (length < kFaxBlockHeaderSize || !dma_HasBlockTag(fax, kFaxBlockTag))
        return false;
    // With two entries the length must be 1442 + 2 * 742 = 2926; one byte more or less is refused.
    // The count is a 16-bit value, so the product stays well inside 32 bits.
    return length == kFaxBlockHeaderSize + kFaxEntrySize * load16(fax + kFaxCountOffset);
}

bool write_all(HANDLE file, const std::vector<BYTE>& bytes)
{
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure too.
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool read_file(const WCHAR* name, std::vector<BYTE>* out)
{
    // Other readers may have the file open at the same time, but an open writer makes this fail.
    HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    out->clear();
    BYTE chunk[4096];
    DWORD got = 0;
    bool ok = true;
    // A successful read of 0 bytes is the end of the file and leaves ok true; a failed read ends
    // the loop with ok false. An empty file therefore succeeds here and is left to the block
    // parsers.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0)
        out->insert(out->end(), chunk, chunk + got);
    CloseHandle(file);
    return ok;
}

// The blocks after the extension: TMBINFO (in files), then the optional fax block.
struct ParsedBlocks {
    // Both buffers are on the global heap and belong to this struct until ReadDocPropData hands
    // them to its caller and clears the pointer.
    BYTE* fax = nullptr;
    DWORD fax_length = 0;
    BYTE* tmb = nullptr;
    DWORD tmb_length = 0;
};

void free_parsed(ParsedBlocks* p)
{
    if (p->fax)
        GlobalFree(p->fax);
    if (p->tmb)
        GlobalFree(p->tmb);
    *p = {};
}

// A record at place 2 (a printer-data blob) or 3 (two values of the user's key).
bool write_record(HANDLE printer, DddContext* context, int place, const std::vector<BYTE>& bytes, const WCHAR* name)
{
    DWORD size = static_cast<DWORD>(bytes.size());
    // The user's key needs just the one value name, while a printer-data blob is stored under two
    // names.
    if (place == DOCPROP_USER_KEY)
        return WriteUserBlob(printer, context, bytes.data(), size, name);
    // The second name is the first with "Size" added: "N_Dev" goes with "N_DevSize". read_record
    // has to build the same pair.
    std::u16string size_name = std::u16string(name) + u"Size";
    return WritePrinterDataBlob(printer, bytes.data(), size, name, size_name.c_str());
}

// On success the caller owns the returned bytes and releases them with GlobalFree.
bool read_record(HANDLE printer, DddContext* context, int place, BYTE** bytes, DWORD* size, const WCHAR* name)
{
    if (place == DOCPROP_USER_KEY)
        return ReadUserBlob(printer, context, bytes, size, name);
    std::u16string size_name = std::u16string(name) + u"Size";
    return ReadPrinterDataBlob(printer, bytes, size, name, size_name.c_str());
}

}  // namespace

int GetDefaultExtension(DddContext* context, BYTE* extension)
{
    if (!extension)
        return 0;
    // The defaults are built as a whole devmode image and the extension is cut out behind its
    // first kDevmodeAreaSize bytes.
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0);
    // The extension groups are filled whatever another group of the image may report.
    BuildDefaultDevmode(context, devmode.data(), nullptr, u"DummyName");
    std::memcpy(extension, devmode.data() + kDevmodeAreaSize, kExtensionAreaSize);
    // Success is judged by the format word at the start of the extension, not by what the build
    // returned.
    return load16(extension) == kCurrentFormat;
}

int WriteDocPropData(HANDLE printer, DddContext* context, const WCHAR* file_name, int place, const BYTE* fax,
                     DWORD fax_length, const BYTE* extension, const BYTE* tmb, DWORD tmb_length)
{
    // A null pointer means that a part is absent, but a pointer with length 0 is an error.
    // Everything is checked before the file is opened, since opening truncates it.
    if (!extension || (tmb && tmb_length == 0) || (fax && fax_length == 0) || !fax_block_whole(fax, fax_length))
        return 0;
    if (file_name) {
        // The caller creates the file; a missing one is not made here.
        HANDLE file = CreateFileW(file_name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 0;
        // In a file the fax block comes last, after the TMB block, so it is left out of the
        // extension's block here. In printer data it follows the extension directly inside
        // "N_Dev".
        std::vector<BYTE> bytes = ndev_block(extension, nullptr, 0);
        std::vector<BYTE> t = tmb_block(tmb, tmb_length);
        bytes.insert(bytes.end(), t.begin(), t.end());
        if (fax)
            bytes.insert(bytes.end(), fax, fax + fax_length);
        bool ok = write_all(file, bytes);
        CloseHandle(file);
        return ok ? 1 : 0;
    }
    if (!printer || (place != DOCPROP_PRINTER_DATA && place != DOCPROP_USER_KEY))
        return 0;
    std::vector<BYTE> ndev = ndev_block(extension, fax, fax_length);
    std::vector<BYTE> t = tmb_block(tmb, tmb_length);
    // "TMBInfo" is written only once "N_Dev" has been stored, and the result is 1 only when both
    // succeed.
    return write_record(printer, context, place, ndev, u"N_Dev") && write_record(printer, context, place, t, u"TMBInfo")
               ? 1
               : 0;
}

int ReadDocPropData(HANDLE printer, DddContext* context, const WCHAR* file_name, int place, BYTE** fax,
                    DWORD* fax_length, BYTE* extension, BYTE** tmb, DWORD* tmb_length)
{
    // A TMB payload cannot be handed out without its length; the fax length is optional.
    if (!extension || (tmb && !tmb_length))
        return 0;
    // The outputs are cleared before anything is read, so after a later failure the caller finds
    // null pointers and zero lengths.
    if (fax)
        *fax = nullptr;
    if (fax_length)
        *fax_length = 0;
    if (tmb)
        *tmb = nullptr;
    if (tmb_length)
        *tmb_length = 0;
    ParsedBlocks parsed;
    bool ok = false;
    std::vector<BYTE> defaults(kExtensionAreaSize, 0);
    if (file_name) {
        std::vector<BYTE> bytes;
        if (read_file(file_name, &bytes)) {
            const BYTE* at = bytes.data();
            DWORD remaining = static_cast<DWORD>(bytes.size());
            // The parsers share the position and the remaining count, so their order must match
            // the order of writing. No defaults are passed for a file.
            ok = ParseNdevBlock(&at, &remaining, extension, nullptr) &&
                 ParseTmbBlock(&at, &remaining, &parsed.tmb, &parsed.tmb_length);
            // Nothing left after the TMB block means that the file has no fax block, which is not
            // an error. Leftover bytes are not examined when the caller did not ask for the fax.
            if (ok && fax && remaining)
                ok = ParseFaxBlock(&at, &remaining, &parsed.fax, &parsed.fax_length);
        }
    } else if (printer && (place == DOCPROP_PRINTER_DATA || place == DOCPROP_USER_KEY)) {
        BYTE* ndev = nullptr;
        DWORD size = 0;
        if (read_record(printer, context, place, &ndev, &size, u"N_Dev")) {
            const BYTE* at = ndev;
            DWORD remaining = size;
            // Only an extension of an older format starts from the model's defaults: they are
            // built only for one.
            const bool older = size >= kNdevHeaderBytes && load32(ndev + 16) < kCurrentFormat;
            // If the defaults cannot be built, the parser gets null, the same as for a current
            // block.
            bool have_defaults = older && GetDefaultExtension(context, defaults.data());
            ok = ParseNdevBlock(&at, &remaining, extension, have_defaults ? defaults.data() : nullptr);
            if (ok && fax && remaining)
                ok = ParseFaxBlock(&at, &remaining, &parsed.fax, &parsed.fax_length);
            GlobalFree(ndev);
        }
        // The TMB record is fetched only on request, and then a missing or unreadable one fails
        // the whole call.
        if (ok && tmb) {
            BYTE* block = nullptr;
            ok = read_record(printer, context, place, &block, &size, u"TMBInfo");
            if (ok) {
                const BYTE* at = block;
                DWORD remaining = size;
                ok = ParseTmbBlock(&at, &remaining, &parsed.tmb, &parsed.tmb_length);
                GlobalFree(block);
            }
        }
    }
    if (!ok) {
        // The fax block may already have been parsed when the TMB part fails, so it is released
        // here.
        free_parsed(&parsed);
        return 0;
    }
    if (fax) {
        *fax = parsed.fax;
        // Ownership passes to the caller; without clearing the pointer, free_parsed below would
        // release the block just handed out.
        parsed.fax = nullptr;
        if (fax_length)
            *fax_length = parsed.fax_length;
    }
    if (tmb) {
        *tmb = parsed.tmb;
        *tmb_length = parsed.tmb_length;
        parsed.tmb = nullptr;
    }
    // This frees what was parsed but not asked for, such as the TMB payload of a file when tmb is
    // null.
    free_parsed(&parsed);
    return 1;
}
