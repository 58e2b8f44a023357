// Settings-block migration: classification by model and age, the copy of an old block and the fix-ups of changed settings.
#include <cstring>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "platform/win32/byte_order.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"

namespace {

// Turns a stored settings block of any age into a current one, or into the model's defaults when
// that cannot be done. dm_MigrateSettingsBlock reads the header and then copies, converts or
// replaces the block. Formats from 20480 on go straight to convert_block; older ones first pass
// through convert_old_block, which lays them out as a 20480 block that convert_block then takes.
// Work is done in local buffers and the destination is written once at the end, so a step that
// fails halfway leaves no mixed block behind.
constexpr WORD kIntermediateFormat = 20480;
constexpr DWORD kOffsetModelId = 1188;
constexpr DWORD kOldPaperRecords = 1608;
constexpr DWORD kOldPaperRecordBytes = 34;
constexpr DWORD kOldPaperNameBytes = 30;

// The three words at the start of a block, in stored order. model_id is either the word at 1188
// or, for formats that read_header accepts without looking there, the current model's id.
struct BlockHeader {
    WORD size;
    WORD format;
    WORD version;
    LONG model_id;
};

// Old values of item 8205, by the value of item 4365.
const DWORD kOldProtocolVersions[] = {0x1010501, 0x1010702};

bool read_header(const BYTE* source, DWORD bytes, LONG current_id, BlockHeader* h)
{
    // The three header words take six bytes, so a shorter source has no header to classify.
    if (!source || bytes < 6)
        return false;
    h->size = load16(source);
    h->format = load16(source + 2);
    h->version = load16(source + 4);
    // These cases take the current id unread, so the later model comparison passes: formats below
    // 16387 for every model, 16389 for id 115 and 20736 for ids 0x350 to 0x35F.
    bool same_model = (h->format == 16389 && current_id == 115) ||
                      (h->format == 20736 && current_id >= 0x350 && current_id <= 0x35F) || h->format < 16387;
    if (same_model) {
        h->model_id = current_id;
    } else {
        // The id is a two-byte word at 1188, so the source must hold at least 1190 bytes.
        if (bytes < kOffsetModelId + 2)
            return false;
        h->model_id = load16(source + kOffsetModelId);
    }
    return true;
}

bool build_defaults(DddContext* context, std::vector<BYTE>* block)
{
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0);
    block->assign(kSettingsBlockSize, 0);
    BuildDefaultDevmode(context, devmode.data(), block->data(), u"DummyName");
    // The block counts as built when its version word at byte 4 is the current one. The DEVMODE
    // image is scratch here and is dropped.
    return load16(block->data() + 4) == kCurrentVersion;
}

// On failure the destination stays untouched, and MIGRATE_FAILED is then the final result of the
// migration.
int use_defaults(DddContext* context, void* destination)
{
    std::vector<BYTE> block;
    if (!build_defaults(context, &block))
        return MIGRATE_FAILED;
    std::memcpy(destination, block.data(), kSettingsBlockSize);
    return MIGRATE_DEFAULTS;
}

bool number(WORD id, const BYTE* block, LONG* out) { return dm_ReadNumber(id, nullptr, block, out); }
// A setting that cannot be read counts as off, so the fix-ups that use this do not fail on it.
bool bit(WORD id, const BYTE* block)
{
    LONG v = 0;
    return number(id, block, &v) && v != 0;
}
bool put(WORD id, BYTE* block, LONG value) { return dm_WriteNumber(id, nullptr, block, value); }

// The value of option n of a setting in the model data; 0 when it has none.
LONG option_value(DddContext* context, WORD func_id, WORD n)
{
    DddValueRecord* record = nullptr;
    WORD status = 0;
    if (!ddd_GetOptionItem(context, func_id, n, &record, &status) || !record)
        return 0;
    const void* value = nullptr;
    const WCHAR* name = nullptr;
    const DddBlobRecord* blob = nullptr;
    WORD type = 0;
    LONG result = 0;
    if (ddd_GetOptionItemInfo(record, &value, &name, &type, &blob) && value) {
        // At most four bytes go into a zeroed DWORD, so a shorter value is widened with zeros: the
        // bytes 02 01 give 0x102, that is 258.
        DWORD bytes = record->value_length < 4 ? record->value_length : 4;
        DWORD v = 0;
        std::memcpy(&v, value, bytes);
        result = static_cast<LONG>(v);
    }
    ddd_FreeValueRecord(record);
    return result;
}

// Reads old values from source and writes new ones to out, which already holds the copied block.
// The tests on h.format pick the changes made since that format. A false return makes
// convert_block drop out altogether, so an early exit needs no undoing.
bool run_fixups(const BlockHeader& h, const BYTE* source, BYTE* out, DddContext* context)
{
    const LONG id = dm_CurrentModelId(context);
    // Clearing the low four bits groups related ids: id 55 is 0x37 and falls in family 0x30.
    const LONG family = id < 0 ? -1 : (id & 0xFFF0);
    LONG v = 0;
    // In format 20482 a zero in item 4364 is replaced by the model's default; another value stays
    // as copied.
    if (h.format == 20482) {
        if (!number(4364, source, &v) || (v == 0 && !dm_TakeDefault(context, nullptr, out, 4364)))
            return false;
    }
    if (h.format < 20497 && bit(4101, source)) {
        // A family not listed yields -1, which fails the fix-up, so the whole block falls back to
        // the defaults.
        LONG value = family == 0x20                                                           ? 4
                     : family == 0x30 || family == 0x40 || family == 0xA0 || family == 0x110 ? 1
                     : family == 0x190                                                        ? 2
                                                                                              : -1;
        if (value < 0 || !put(FUNC_OPTION_FINISHER, out, value))
            return false;
    }
    if (h.format <= 20484) {
        // Two old switches become one option number from 1 to 3. With both on, n is 3, but for id
        // 55 item 4104 does not count and n is 2. The value stored is the one the model data gives
        // for option n, or 0 when it has none.
        WORD n = static_cast<WORD>(1 + (bit(4117, source) ? 1 : 0) + (bit(4104, source) && id != 55 ? 1 : 0));
        if (!put(4355, out, option_value(context, 4355, n)))
            return false;
    }
    if (h.format < 20496 && family == 0x30) {
        // The highest switch wins: with 4105 and 4107 both on the value is 3. Id 55 gets 2
        // whatever its switches say.
        LONG value = id == 55              ? 2
                     : bit(4107, source) ? 3
                     : bit(4106, source) ? 2
                     : bit(4105, source) ? 1
                                         : 0;
        if (!put(4357, out, value))
            return false;
    }
    if (h.format <= 20495) {
        LONG owner_kind = 0;
        // Kinds 5 and 6 turn the account mode on, and any other kind turns it off. Of the two,
        // kind 6 stays in the owner item as copied.
        if (!number(FUNC_OWNER_KIND, source, &owner_kind) ||
            !put(FUNC_ACCOUNT_MODE, out, owner_kind == 5 || owner_kind == 6 ? 1 : 0))
            return false;
        if (owner_kind == 1 && !put(FUNC_OWNER_KIND, out, 7))
            return false;
        // Kind 5 moves out of the owner item: the account item receives 7 and the owner item
        // returns to the model's default.
        if (owner_kind == 5 &&
            (!dm_TakeDefault(context, nullptr, out, FUNC_OWNER_KIND) || !put(FUNC_ACCOUNT_OWNER_KIND, out, 7)))
            return false;
    }
    // These two items are reset for every format, so their old values never survive a conversion.
    // dm_TakeDefault also succeeds when the model does not know the item.
    if (!dm_TakeDefault(context, nullptr, out, 4129) || !dm_TakeDefault(context, nullptr, out, 5153))
        return false;
    if (h.format < 20544 && !put(4362, out, bit(4097, source) ? 1 : 0))
        return false;
    if (h.format < 20800) {
        // Its own copy: the source's text field need not be terminated where 8213 ends.
        std::u16string text;
        if (!dm_ReadText(8209, nullptr, source, &text))
            return false;
        const WCHAR* pointer = text.c_str();
        // The length is in bytes and the call adds two for the terminator: three characters give 6
        // + 2 = 8. The call takes the address of the pointer, and text must live until it returns.
        const LONG bytes = static_cast<LONG>(2 * text.size());
        if (dm_SetValue(8213, nullptr, out, VALUE_WTEXT, bytes + 2, &pointer) != ITEM_DONE)
            return false;
    }
    return true;
}

int convert_block(const BlockHeader& h, const BYTE* source, DWORD source_bytes, void* destination,
                  DddContext* context)
{
    std::vector<BYTE> defaults;
    if (!build_defaults(context, &defaults))
        return MIGRATE_FAILED;
    // The copy starts from the defaults, so settings beyond the end of a shorter old block keep
    // the model's values.
    std::vector<BYTE> out = defaults;
    DWORD want = h.size < kSettingsBlockSize ? h.size : kSettingsBlockSize;
    DWORD copied = want < source_bytes ? want : source_bytes;
    std::memcpy(out.data(), source, copied);
    const LONG id = dm_CurrentModelId(context);
    // The copy has overwritten the header with the old one, so version, format, size and model id
    // are written again.
    bool header_written =
        put(FUNC_BLOCK_VERSION, out.data(), kCurrentVersion) && put(FUNC_BLOCK_FORMAT, out.data(), kCurrentFormat) &&
        put(FUNC_BLOCK_SIZE, out.data(), kSettingsBlockSize) && id >= 0 && put(FUNC_MODEL_ID, out.data(), id);
    // The source must hold as many bytes as its header claims, and no more than a current block: a
    // claimed size of 6000 copies 5432 and ends in the defaults.
    if (header_written && copied == h.size) {
        // The fix-ups read a full-sized, zero-padded image, so an item past the end of a short
        // block reads as zero instead of running off the source.
        std::vector<BYTE> source_image(kSettingsBlockSize, 0);
        std::memcpy(source_image.data(), source, copied);
        if (run_fixups(h, source_image.data(), out.data(), context)) {
            std::memcpy(destination, out.data(), kSettingsBlockSize);
            return MIGRATE_CONVERTED;
        }
    }
    std::memcpy(destination, defaults.data(), kSettingsBlockSize);
    return MIGRATE_DEFAULTS;
}

bool copy_paper_slot(BYTE* block, int slot, WORD width, WORD length, const BYTE* name)
{
    // The 30 stored bytes are 15 characters and may lack a terminator; the sixteenth, zeroed
    // element ends the text.
    WCHAR text[kOldPaperNameBytes / 2 + 1] = {};
    std::memcpy(text, name, kOldPaperNameBytes);
    const WCHAR* pointer = text;
    LONG bytes = 0;
    while (text[bytes / 2])
        bytes += 2;
    return put(static_cast<WORD>(FUNC_SLOT_WIDTH_FIRST + slot), block, width) &&
           put(static_cast<WORD>(FUNC_SLOT_LENGTH_FIRST + slot), block, length) &&
           dm_SetValue(static_cast<WORD>(FUNC_SLOT_NAME_FIRST + slot), nullptr, block, VALUE_WTEXT, bytes + 2,
                       &pointer) == ITEM_DONE;
}

// The intermediate block of format 20480 from a block of an older format.
bool convert_old_block(const BlockHeader& h, const BYTE* source, DWORD source_bytes, std::vector<BYTE>* out,
                       DddContext* context)
{
    if (!build_defaults(context, out))
        return false;
    BYTE* block = out->data();
    // Bytes past the source's own are read as zeros.
    std::vector<BYTE> image(kSettingsBlockSize, 0);
    std::memcpy(image.data(), source, source_bytes < kSettingsBlockSize ? source_bytes : kSettingsBlockSize);
    const DWORD size = h.size < kSettingsBlockSize ? h.size : kSettingsBlockSize;
    // Below 16390 the block is copied whole. From 16390 on the first 1608 bytes are copied and the
    // ten paper records behind them are placed item by item; what followed them is left at the
    // defaults.
    if (h.format < 16390) {
        if (size > source_bytes)
            return false;
        std::memcpy(block, image.data(), size);
    } else {
        // Ten records of 34 bytes end at 1608 + 340 = 1948, so a shorter source is refused.
        if (kOldPaperRecords + 10 * kOldPaperRecordBytes > source_bytes)
            return false;
        std::memcpy(block, image.data(), kOldPaperRecords);
        for (int n = 0; n < 10; ++n) {
            // A record is width, length and a 30-byte name: record 2 starts at 1608 + 68 = 1676
            // and its name at 1680.
            const BYTE* r = image.data() + kOldPaperRecords + n * kOldPaperRecordBytes;
            if (!copy_paper_slot(block, n, load16(r), load16(r + 2), r + 4))
                return false;
        }
    }
    if (!put(FUNC_BLOCK_SIZE, block, kSettingsBlockSize))
        return false;
    // The oldest blocks lack this device setting; the model data's device mask tells it.
    if (h.format == 256 && ddd_TestDeviceMask(&context->primary, &context->base, 4103) == 0 && !put(4103, block, 1))
        return false;
    const LONG id = dm_CurrentModelId(context);
    // read_header assumes the current id for these formats, so the item itself is filled in here.
    if ((h.format == 16385 || h.format == 16386 || (h.format == 16389 && id == 115)) && !put(FUNC_MODEL_ID, block, id))
        return false;
    // Values other than 0 and 1 in item 4365 leave the protocol version as copied.
    if (h.format <= 12288 && id >= 0 && (id & 0xFFF0) == 0x10) {
        LONG old_kind = -1;
        if (number(4365, image.data(), &old_kind) && (old_kind == 0 || old_kind == 1) &&
            !put(FUNC_PROTOCOL_VERSION, block, static_cast<LONG>(kOldProtocolVersions[old_kind])))
            return false;
    }
    if (h.format <= 16388 && !dm_TakeDefault(context, nullptr, block, 8206))
        return false;
    if (h.format <= 16389) {
        // These formats keep five paper sizes as parallel arrays: widths from 896, lengths from
        // 906, names from 916. Slot 2 thus takes 900, 910 and 976.
        for (int n = 0; n < 5; ++n) {
            const BYTE* name = image.data() + 916 + 30 * n;
            if (!copy_paper_slot(block, n, load16(image.data() + 896 + 2 * n), load16(image.data() + 906 + 2 * n),
                                 name))
                return false;
        }
    }
    return true;
}

}  // namespace

int dm_MigrateSettingsBlock(const void* source, DWORD source_bytes, void* destination, DddContext* context)
{
    if (!source || !destination || !context)
        return MIGRATE_FAILED;
    const auto* src = static_cast<const BYTE*>(source);
    const LONG current_id = dm_CurrentModelId(context);
    BlockHeader h;
    if (current_id < 0 || !read_header(src, source_bytes, current_id, &h))
        return use_defaults(context, destination);
    if (h.model_id != current_id || h.version > kCurrentVersion)
        return use_defaults(context, destination);
    // An equal version with another format, or with too few bytes, is not converted but replaced
    // by the defaults. Only older versions go on from here.
    if (h.version == kCurrentVersion) {
        if (h.format != kCurrentFormat || source_bytes < kSettingsBlockSize)
            return use_defaults(context, destination);
        std::memcpy(destination, src, kSettingsBlockSize);
        return MIGRATE_COPIED;
    }
    int code = MIGRATE_FAILED;
    if (h.format >= kIntermediateFormat) {
        code = convert_block(h, src, source_bytes, destination, context);
    } else {
        std::vector<BYTE> intermediate;
        if (convert_old_block(h, src, source_bytes, &intermediate, context)) {
            // The header is made up to match the intermediate block. Its format 20480 makes
            // run_fixups apply every format-bound change except the one for 20482.
            BlockHeader ih{static_cast<WORD>(kSettingsBlockSize), kIntermediateFormat, kCurrentVersion, current_id};
            code = convert_block(ih, intermediate.data(), kSettingsBlockSize, destination, context);
        }
    }
    // A failed conversion, including an old block that could not be laid out, still gives the
    // caller usable defaults if they can be built.
    return code == MIGRATE_FAILED ? use_defaults(context, destination) : code;
}
