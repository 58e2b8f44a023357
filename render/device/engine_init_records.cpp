// The engine's initialisation records, field by field from the settings and the model data.
#include "render/device/engine_init_records.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/system_info.h"
#include "render/base/settings_binding.h"
#include "render/base/temp_names.h"
#include "render/base/temp_register.h"
#include "render/base/text_helpers.h"
#include "render/device/device_channel.h"
#include "render/device/engine_binding.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

// Turns the document's effective settings into the engine's integer, path, colour, job and debug
// records, then hands them to the engine's Initialize. Each builder gets a zero-filled counted
// block through take_record, which enters it in the shared HbEngineState at once, so hbl_Teardown
// can free whatever a failed set-up leaves. Settings come through setting(), except the adjustment
// levels, which hbl_AdjustLevel reads itself. hbl_LookupModelPair supplies one integer-block word
// from the model records. hbl_Initialize must run last, since it needs all five records and the
// function table from hbl_LoadEngine.
constexpr DWORD kHbTextChars = 259;  // the longest text a record field holds
constexpr int kHbOptionIdFirst = 24;  // option ids from here
constexpr int kHbOptionSlots = 16;    // their values stand 16 words further on
constexpr WORD kResolution = 600;
constexpr LONG kWidestPageTenths = 3048;   // 0.1 mm
constexpr LONG kLongestPageTenths = 9000;
constexpr LONG kTenthsPerInch = 254;
constexpr WORD kLowRasterResolution = 200;
constexpr WORD kEngineFileNumber = 12;
constexpr WORD kEngineDataFileNumber = 13;
constexpr WORD kDeviceInfoKind = 22;
constexpr LONG kNoModelPair = 64;
constexpr WCHAR kDebugFile[] = u"\\Spool\\Drivers\\x64\\3\\TQDBG.tmp";

// Words 1 to 21 of the integer block, and its constant words after the options.
constexpr LONG kIntBlockWords[] = {0, 1, 1, 0, 0, 4, 4, 1, 3, 8, 0, 1, 1, 0, 0, 8, 0, 4, 4, 1, 3};
// The option ids take words 24 to 39 and their values words 40 to 55, so the two tail words stand
// at 56 and 57 and the model pair follows at 58. Changing the slot count moves all of these.
constexpr int kWordAfterOptions = 56;
constexpr LONG kIntBlockTail[] = {0x2001, 5};
constexpr int kModelPairWord = 58;

// Option ids of the integer block.
constexpr LONG HB_OPTION_3001 = 0x3001;
constexpr LONG HB_OPTION_3002 = 0x3002;
constexpr LONG HB_OPTION_3003 = 0x3003;
constexpr LONG HB_OPTION_3004 = 0x3004;

// The white point and gamma table: a white point is entry w, a gamma entry g + 4.
constexpr DWORD kWhitePointGamma[24] = {5000, 6500, 9300, 0, 10, 14, 18, 22, 26};
constexpr LONG kWhitePoints = 12;
// These are the exclusive bounds of the settings, not counts of the values listed above. The
// largest gamma, 19, reaches entry 23, the last of the 24.
constexpr LONG kGammas = 20;
constexpr int kGammaOffset = 4;

// Colour flag words.
constexpr DWORD kFlagOn = 0x1;
constexpr DWORD kFlagExtra = 0x2;
constexpr DWORD kFlagsCleared = 0x3F8;  // bits 3 to 9
constexpr DWORD kFlagsSet = 0xC00;      // bits 10 and 11
constexpr DWORD kFlagNoMatching = 0x1000;

// The adjustment settings of each 16-byte table, in its byte order (bytes 3, 7, 11, 15 stay 0).
constexpr WORD kAdjustmentRows[4] = {401, 398, 395, 392};
constexpr BYTE kTonerSaveLevel = 0x80;
constexpr BYTE kTonerReductionLevel = 77;

// A setting as the engine's records read it: its effective value, 0 when it cannot be read.
LONG setting(const PDEV* pdev, WORD func_id)
{
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR cell = 0;
    if (dm_GetEffectiveItem(func_id, pdev->settings_image, pdev->settings_block, &type, &size, &cell) != 0)
        return 0;
    // The reported type decides how the raw cell is read. As a failed read gives 0, an unreadable
    // switch counts as off.
    return ValueAsLong(&cell, type);
}

// A `size_word` other than 0 is written over the record's first four bytes; 0 writes none, as for
// the colour block. On failure the slot is left as it was.
template <typename Record>
Record* take_record(PDEV* pdev, Record** slot, DWORD size_word)
{
    auto* record = static_cast<Record*>(CD_MALLOC(pdev->channel, sizeof(Record)));
    if (!record)
        return nullptr;
    if (size_word)
        std::memcpy(record, &size_word, sizeof size_word);
    *slot = record;
    return record;
}

// The options of the integer block that the settings switch on, in their order.
struct EngineOption {
    LONG id;
    LONG value;
};
int collect_options(const PDEV* pdev, EngineOption* out)
{
    int n = 0;
    if (setting(pdev, FUNC_ENGINE_OPTION_3001) != 0)
        out[n++] = {HB_OPTION_3001, 5};
    if (setting(pdev, FUNC_ENGINE_OPTION_3002) != 0) {
        // The value depends on the colour mode as well as the kind: kind 2 gives 8 in colour mode
        // 1 and 5 in the others. Outside mode 1, kind 0 is split further by the colour-matching
        // option.
        const LONG kind = setting(pdev, FUNC_ENGINE_OPTION_3002_KIND);
        LONG value;
        if (setting(pdev, FUNC_COLOR_MODE) == 1)
            value = kind == 0 ? 10 : kind == 1 ? 7 : kind == 2 ? 8 : 9;
        else if (kind == 0)
            value = setting(pdev, FUNC_COLOR_MATCHING_OPTION) == 2 ? 2 : 1;
        else
            value = kind == 1 ? 4 : kind == 2 ? 5 : 6;
        out[n++] = {HB_OPTION_3002, value};
    }
    if (const LONG option = setting(pdev, FUNC_ENGINE_OPTION_3004); option != 0)
        out[n++] = {HB_OPTION_3004, option == 1 ? 0x104 : option == 2 ? 0x205 : 0x306};
    // Both settings share one option id, so only one entry is written: with both on, toner
    // reduction wins and the value is 35, not 70.
    if (setting(pdev, FUNC_TONER_REDUCTION) != 0)
        out[n++] = {HB_OPTION_3003, 35};
    else if (setting(pdev, FUNC_TONER_SAVE) != 0)
        out[n++] = {HB_OPTION_3003, 70};
    return n;
}

// The colour-matching triple of the colour block; `unmatched` tells that no matching applies.
void matching_values(const PDEV* pdev, DWORD* out, bool* unmatched)
{
    struct Triple {
        DWORD a, b;
    };
    Triple chosen{1, 2};
    *unmatched = false;
    // The order of the tests is the precedence: colour mode 1 ignores the override and the
    // matching settings, and the override ignores the matching setting.
    if (setting(pdev, FUNC_COLOR_MODE) == 1) {
        chosen = {1, 2};
    } else if (setting(pdev, FUNC_MATCHING_OVERRIDE) != 0) {
        chosen = {23, 24};
    } else {
        switch (setting(pdev, FUNC_COLOR_MATCHING)) {
        case 1: chosen = {13, 14}; break;
        case 2:
            switch (setting(pdev, FUNC_COLOR_MATCHING_OPTION)) {
            case 1:
            case 4: chosen = {5, 6}; break;
            case 2: chosen = {3, 4}; break;
            case 6: chosen = {7, 8}; break;
            case 9: chosen = {9, 10}; break;
            default: chosen = {1, 2}; break;
            }
            break;
        case 3: {
            const LONG intent = setting(pdev, FUNC_DM_ICM_INTENT);
            chosen = intent == 2 ? Triple{15, 16} : intent == 3 ? Triple{17, 18} : Triple{19, 20};
            break;
        }
        // This also takes a matching setting of 0, and so one that could not be read. The flag
        // makes flag_words add kFlagNoMatching to all three words.
        default:
            chosen = {21, 21};
            *unmatched = true;
            break;
        }
    }
    // The first number fills two places: matching setting 1 gives 13, 13, 14.
    out[0] = chosen.a;
    out[1] = chosen.a;
    out[2] = chosen.b;
}

// The three flag words of the colour block.
void flag_words(const PDEV* pdev, DWORD* flags, bool unmatched)
{
    const LONG ranges = setting(pdev, FUNC_ADJUST_RANGE_MASK);
    const bool first_extra = setting(pdev, FUNC_FIRST_FLAG_OPTION) == 1;
    const bool second_extra = setting(pdev, FUNC_SECOND_FLAG_OPTION) == 1;
    // With per-range adjustment each word follows its own mask bit, and an extra option adds only
    // kFlagExtra. A mask of 0x5 without extras gives 1, 0, 1 at this point.
    if (setting(pdev, FUNC_ADJUST_PER_RANGE) == 1) {
        flags[0] = ((ranges & 0x1) ? kFlagOn : 0) | (first_extra ? kFlagExtra : 0);
        flags[1] = ((ranges & 0x2) ? kFlagOn : 0) | (second_extra ? kFlagExtra : 0);
        flags[2] = (ranges & 0x4) ? kFlagOn : 0;
    } else {
        // Without it, one mask bit switches on all three words, and an extra option switches its
        // own word on too: mask 0 with the first extra gives 3, 0, 0.
        const DWORD any = (ranges & 0x7) ? kFlagOn : 0;
        flags[0] = any | (first_extra ? kFlagOn | kFlagExtra : 0);
        flags[1] = any | (second_extra ? kFlagOn | kFlagExtra : 0);
        flags[2] = any;
    }
    const bool profile = setting(pdev, FUNC_PROFILE_MODE) == 1;
    for (int i = 0; i < 3; ++i) {
        if (profile)
            flags[i] |= kFlagOn;
        // Clearing comes before setting, and neither touches bits 0 to 2, so the on and extra
        // flags survive. A word of 0x1 becomes 0xC01, or 0x1C01 when no matching applies.
        flags[i] = (flags[i] & ~kFlagsCleared) | kFlagsSet | (unmatched ? kFlagNoMatching : 0);
    }
}

// Text into a record's field: the ANSI form of at most 259 characters.
bool put_text(char* field, const std::u16string& text)
{
    // The 1 added is for the terminator, so a field passed here needs room for 260 bytes.
    return txt_WideToAnsiField(field, kHbTextChars + 1, text.c_str());
}

}  // namespace

signed char hbl_AdjustLevel(const PDEV* pdev, WORD func_id)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    if (!pdev || dmb_GetValue(func_id, pdev->settings_image, pdev->settings_block, &type, &length, &cell) != 0)
        return 0;
    const DWORD value = static_cast<DWORD>(ValueAsLong(&cell, type));
    if (value == 0 || (value & (value - 1)) != 0)
        return 0;  // no bit, or more than one
    int bit = 0;
    // The loop ends because exactly one bit is set by now; a value of 0 would never reach 1.
    while ((value >> bit) != 1)
        ++bit;
    const int within = bit % 8;
    // The top bit of a byte carries no level, which leaves seven positions, 0 to 6, with 3 as the
    // neutral middle.
    if (bit > 22 || within == 7)
        return 0;
    // The result lies between -3 and 3. For 0x400 the bit is 10, its place within the byte is 2
    // and the level is -1.
    return static_cast<signed char>(within - 3);
}

LONG hbl_LookupModelPair(const PDEV* pdev, LONG key, bool* found)
{
    if (found)
        *found = false;
    if (!pdev || !pdev->model_primary)
        return 0;
    const WORD records = ddd_GetRecordCount(pdev->model_primary, kDeviceInfoKind);
    for (WORD index = 1; index <= records; ++index) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_FULL, pdev->model_primary, pdev->model_base, kDeviceInfoKind, index, &record) !=
            DDD_OK)
            continue;
        WORD items = 0;
        bool matched = false;
        LONG result = 0;
        if (ddd_GetEntryCount(record, &items) == DDD_OK && items % 2 == 0) {
            // Entries count from 1, with the result at the odd place and its key right after it:
            // four items give the pairs 1, 2 and 3, 4.
            for (WORD pair = 1; pair + 1 <= items && !matched; pair += 2) {
                DWORD length = 0;
                WORD result_type = 0, key_type = 0;
                const void* result_value = nullptr;
                const void* key_value = nullptr;
                // An unreadable entry ends the search of this record only; the next record is
                // still tried.
                if (ddd_GetTypedEntry(record, pair, &length, &result_type, &result_value) != DDD_OK ||
                    ddd_GetTypedEntry(record, static_cast<WORD>(pair + 1), &length, &key_type, &key_value) != DDD_OK)
                    break;
                if (ValueAsLong(key_value, key_type) == key) {
                    matched = true;
                    result = ValueAsLong(result_value, result_type);
                }
            }
        }
        // The record is freed whether or not it matched. The result was already taken out as a
        // LONG, so returning it afterwards is sound.
        ddd_FreeRecordByKind(&record, -1);
        if (matched) {
            if (found)
                *found = true;
            return result;
        }
    }
    return 0;
}

int hbl_BuildIntBlock(PDEV* pdev, HbEngineState* state)
{
    HbIntBlock* block = take_record(pdev, &state->int_block, HB_INT_BLOCK_SIZE);
    if (!block)
        return -1;
    // Copying starts at word 1 because word 0 holds the block size that take_record wrote.
    std::memcpy(&block->words[1], kIntBlockWords, sizeof kIntBlockWords);
    block->words[HB_OUTPUT_KIND_WORD] = HB_OUTPUT_KIND_ASKED;
    EngineOption options[kHbOptionSlots];
    const int count = collect_options(pdev, options);
    for (int i = 0; i < count; ++i) {
        block->words[kHbOptionIdFirst + i] = options[i].id;
        block->words[kHbOptionIdFirst + kHbOptionSlots + i] = options[i].value;
    }
    std::memcpy(&block->words[kWordAfterOptions], kIntBlockTail, sizeof kIntBlockTail);
    bool found = false;
    const LONG paired = hbl_LookupModelPair(pdev, setting(pdev, FUNC_MEMORY_SELECT), &found);
    // The choice rests on `found`, not on the value, so a pair whose result is 0 is stored as 0
    // and not replaced by 64.
    block->words[kModelPairWord] = found ? paired : kNoModelPair;
    return 0;
}

int hbl_BuildEnginePath(PDEV* pdev, HbEngineState* state)
{
    HbEnginePath* record = take_record(pdev, &state->engine_path, sizeof(HbEnginePath));
    if (!record)
        return -1;
    // hbl_Setup has already refused a channel without a spooler handle.
    record->printer = pdev->channel->spooler;
    WCHAR directory[MAX_PATH];
    WCHAR* name = nullptr;
    if (!GetModuleDirectory(directory, sizeof directory) ||
        ddd_GetFileName(pdev->model_primary, kEngineFileNumber, &name) != DDD_OK || !name) {
        std::free(name);
        return -1;
    }
    std::u16string path = std::u16string(directory) + name;
    std::free(name);
    // The engine finds its own companion by the name's last "?" read as "I".
    const std::size_t mark = path.find_last_of(u'?');
    // Only a "?" after the first character of the file name is replaced. With a directory of 20
    // characters the name starts at index 20, so the mark must stand at 21 or later; one in the
    // directory part is left alone.
    const std::size_t name_start = std::u16string(directory).size();
    if (mark != std::u16string::npos && mark > name_start)
        path[mark] = u'I';
    return put_text(record->path, path) ? 0 : -1;
}

int hbl_BuildColorBlock(PDEV* pdev, HbEngineState* state)
{
    HbColorBlock* block = take_record(pdev, &state->color_block, 0);
    if (!block)
        return -1;
    bool unmatched = false;
    matching_values(pdev, block->matching, &unmatched);
    flag_words(pdev, block->flags, unmatched);
    int result = 0;
    if (setting(pdev, FUNC_PROFILE_MODE) == 1) {
        const LONG white = setting(pdev, FUNC_WHITE_POINT);
        const LONG gamma = setting(pdev, FUNC_GAMMA);
        if (white < 0 || white >= kWhitePoints || gamma < 0 || gamma >= kGammas) {
            // The failure is only noted here: the rest of the block is still filled, and hbl_Setup
            // stops on the -1.
            result = -1;
        } else {
            for (int i = 0; i < 3; ++i) {
                block->white_point_gamma[2 * i] = kWhitePointGamma[white];
                // The same pair is stored three times. White point 1 and gamma 2 give 6500 and,
                // from entry 6, 18.
                block->white_point_gamma[2 * i + 1] = kWhitePointGamma[gamma + kGammaOffset];
            }
        }
    }
    block->one = 1;
    block->colour_kind = setting(pdev, FUNC_COLOR_MODE) == 1 ? 4 : 3;
    if (setting(pdev, FUNC_TONER_SAVE) == 1)
        std::memset(block->levels, kTonerSaveLevel, sizeof block->levels);
    // This must follow the toner-save fill: with both on, bytes 0, 4 and 8 end as 77 and the
    // others keep 0x80.
    if (setting(pdev, FUNC_TONER_REDUCTION) == 1)
        for (int i = 0; i < 12; i += 4)
            block->levels[i] = kTonerReductionLevel;
    for (auto& table : block->adjustments)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 3; ++k)
                table[4 * row + k] = static_cast<BYTE>(hbl_AdjustLevel(pdev, static_cast<WORD>(kAdjustmentRows[row] + k)));
    // Every table gets the same levels. Row 1, k 1 puts setting 399 into byte 5, and a level of -1
    // is stored as 0xFF.
    return result;
}

int hbl_BuildJobInfo(PDEV* pdev, HbEngineState* state)
{
    HbJobInfo* record = take_record(pdev, &state->job_info, sizeof(HbJobInfo));
    if (!record)
        return -1;
    record->x_resolution = kResolution;
    record->y_resolution = kResolution;
    record->print_quality = static_cast<WORD>(setting(pdev, FUNC_DM_PRINT_QUALITY));
    record->y_setting = static_cast<WORD>(setting(pdev, FUNC_DM_Y_RESOLUTION));
    const WORD raster = setting(pdev, FUNC_LOW_RASTER_RESOLUTION) == 1 ? kLowRasterResolution : kResolution;
    record->raster_x_resolution = raster;
    record->raster_y_resolution = raster;
    // The page limits become dots, so the resolutions must be set first: 3048 × 600 ÷ 254 is
    // exactly 7200, and 9000 × 600 ÷ 254 is 21259.8, rounded to 21260. Both fit a WORD.
    record->widest_page = static_cast<WORD>(hbl_ScaleRound(kWidestPageTenths, record->x_resolution, kTenthsPerInch));
    record->longest_page = static_cast<WORD>(hbl_ScaleRound(kLongestPageTenths, record->y_resolution, kTenthsPerInch));
    const LONG duplex = setting(pdev, FUNC_DM_DUPLEX);
    // A duplex value of 2 means the long edge unless the special layout is 2; 3 means the short
    // edge whatever the layout. Other values, including an unreadable 0, print simplex.
    record->duplex = duplex == 2   ? (setting(pdev, FUNC_SPECIAL_LAYOUT) == 2 ? HB_DUPLEX_SHORT_EDGE : HB_DUPLEX_LONG_EDGE)
                     : duplex == 3 ? HB_DUPLEX_SHORT_EDGE
                                   : HB_DUPLEX_SIMPLEX;
    // The file the name was made with is the engine's: it stays, registered, until the teardown.
    if (MakeDefaultTempFileName(state->engine_file) != 0)
        return -1;
    // Registering comes before the name is copied, so if the copy fails hbl_Teardown still finds
    // the name in the state, deletes the file and unregisters it.
    tmpf_Register(state->engine_file);
    return put_text(record->temp_file, state->engine_file) ? 0 : -1;
}

int hbl_BuildDebugPath(PDEV* pdev, HbEngineState* state)
{
    HbDebugPath* record = take_record(pdev, &state->debug_path, sizeof(HbDebugPath));
    if (!record)
        return -1;
    WCHAR system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW answers 0 on failure and the size it needs when the buffer is too small,
    // so either result means `system` holds no usable path.
    if (length == 0 || length >= MAX_PATH)
        return -1;
    return put_text(record->path, std::u16string(system) + kDebugFile) ? 0 : -1;
}

int hbl_Initialize(PDEV* pdev, HbEngineState* state)
{
    if (!state->table || !state->job_info || !state->engine_path || !state->int_block || !state->color_block ||
        !state->debug_path)
        return -1;
    HbDataPath data{};
    data.size = sizeof(HbDataPath);
    WCHAR* path = ddd_GetDLLName(pdev->printer, kEngineDataFileNumber);
    const bool named = path && put_text(data.path, path);
    // The name was copied into `data`, so it can go before the call; freeing a null is harmless.
    std::free(path);
    if (!named)
        return -1;
    state->engine = state->table->Initialize(state->job_info, state->engine_path, state->int_block, state->color_block,
                                             state->debug_path, &data);
    // On failure the handle stays null, and hbl_Teardown then skips Finalize.
    return state->engine ? 0 : -1;
}
