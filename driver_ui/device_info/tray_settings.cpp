// The device's trays turned into the settings of the bins they are: the paper loaded (a model
// paper the bin accepts, a user form, a custom size or none), its edges, the feed direction,
// the media type and a user media type's name.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/tray_links.h"
#include "driver_ui/device_info/device_options.h"
#include "driver_ui/device_info/tray_config.h"
#include "driver_ui/sheet/tray_texts.h"
#include "settings_items/item_types.h"

namespace {

// Turns what the device reports about its input trays into setting entries for the model's bins.
// ReadTraySettings drives the work: it loads the model's paper, media type and bin tables, then
// the trays, and hands them to BuildTraySettings. That pairs trays with bins by tray number and
// asks FindPaperForTray, TrayFeedDirection and MatchMediaType for the values. Sizes are handled in
// thousandths of a millimetre until FindPaperForTray cuts them to tenths for the settings. Each
// tray has a fixed run of kTraySlots entries, and the name texts in them are heap blocks that pass
// to the caller.
constexpr WORD kPaperKind = 10;
constexpr WORD kMediaTypeKind = 19;
constexpr WORD kModelFlagsItem = 26;
constexpr LONG kMonitorToDeviceUnits = 100;  // tenths of a millimetre to thousandths
constexpr LONG kUnitsPerTenth = 100;
constexpr LONG kSecondPassTolerance = 1000;  // one millimetre
constexpr LONG kUserFormTolerance = 1000;
constexpr LONG kUnknownDimension = -1;
constexpr LONG kMostEdgeTenths = 0xFFFF;  // what a 16-bit edge setting holds

// The five settings of a bin as the tray table links them.
enum LinkedSetting { kLinkedPaper, kLinkedDirection, kLinkedMedia, kLinkedShortEdge, kLinkedLongEdge };

// The tolerance is inclusive at both ends. The difference is taken in 64 bits because two LONGs
// far apart could overflow a 32-bit one.
bool within(LONG a, LONG b, LONG tolerance)
{
    const long long d = static_cast<long long>(a) - b;
    return d <= tolerance && d >= -tolerance;
}

bool bin_accepts(const TrayBin& bin, WORD code)
{
    for (WORD i = 0; i < bin.paper_count; ++i)
        if (bin.papers[i] == code)
            return true;
    return false;
}

SettingEntry word_entry(WORD func_id, WORD value)
{
    SettingEntry e{};
    e.func_id = func_id;
    e.value_type = VALUE_UINT16;
    e.value_size = sizeof(WORD);
    // The value cell is raw bytes, so the number is copied in; the rest of the cell stays 0 from
    // the initialiser.
    std::memcpy(e.value, &value, sizeof value);
    return e;
}

// The monitor's dimension (tenths of a millimetre, -1 unknown) in thousandths; one beyond a
// 32-bit number counts as unknown.
LONG monitor_dimension(LONG tenths)
{
    // A 64-bit product is exact: 21474836 gives 2147483600 and fits, while 21474837 gives
    // 2147483700 and becomes unknown. A reported -1 turns into -100, which is still negative and
    // so still unknown to FindPaperForTray.
    const long long units = static_cast<long long>(tenths) * kMonitorToDeviceUnits;
    return units > 0x7FFFFFFFLL || units < -0x7FFFFFFFLL ? kUnknownDimension : static_cast<LONG>(units);
}

}  // namespace

// All or nothing: one unreadable record clears the list and returns 0. A null model or one without
// papers also returns 0, so a 1 promises at least one row.
int ReadPaperTable(DddContext* model, std::vector<ModelPaper>* papers)
{
    papers->clear();
    const WORD count = model != nullptr ? ddd_GetRecordCount(&model->primary, kPaperKind) : 0;
    for (WORD position = 1; position <= count; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_SHORT, &model->primary, &model->base, kPaperKind, position, &record) != DDD_OK ||
            record == nullptr) {
            papers->clear();
            return 0;
        }
        const auto* paper = reinterpret_cast<const DddPaperRecord*>(record);
        papers->push_back({paper->head.id, static_cast<WORD>(paper->pair_a.width), static_cast<WORD>(paper->pair_a.height)});
        // The row holds copies of the numbers, so the record can be freed before the next one is
        // read.
        ddd_FreeRecordByKind(&record, kPaperKind);
    }
    return papers->empty() ? 0 : 1;
}

// Follows the same all-or-nothing rule as ReadPaperTable; a name too long for its row also fails
// the whole table.
int ReadMediaTypeTable(DddContext* model, std::vector<MediaTypeRow>* media_types)
{
    media_types->clear();
    const WORD count = model != nullptr ? ddd_GetRecordCount(&model->primary, kMediaTypeKind) : 0;
    for (WORD position = 1; position <= count; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kMediaTypeKind, position, &record) !=
                DDD_OK ||
            record == nullptr) {
            media_types->clear();
            return 0;
        }
        const auto* choice = reinterpret_cast<const DddChoiceRecord*>(record);
        MediaTypeRow row{};
        row.code = choice->head.id;
        const WCHAR* name = choice->name.text != nullptr ? choice->name.text : u"";
        const std::size_t length = std::char_traits<char16_t>::length(name);
        // Strictly less, so the zeroed row keeps at least one 0 behind the name as its terminator.
        const bool fits = length < static_cast<std::size_t>(kDeviceTextChars);
        if (fits)
            std::memcpy(row.name, name, length * sizeof(WCHAR));
        // The name belongs to the record, so it must be copied before this. Freeing ahead of the
        // length test keeps the failure return from leaking the record.
        ddd_FreeRecordByKind(&record, kMediaTypeKind);
        if (!fits) {
            media_types->clear();
            return 0;
        }
        media_types->push_back(row);
    }
    return media_types->empty() ? 0 : 1;
}

// No trays at all is a success with an empty list. A count out of range or a single failed read
// returns 0 and leaves no partial list behind.
int ReadDeviceTrays(HANDLE printer, HANDLE connection, std::vector<DeviceTray>* trays)
{
    trays->clear();
    LONG count = 0;
    if (!GetDeviceValue(DEVICE_KIND_INTEGER, printer, connection, u"NumberOfInputTray", 0, &count) || count < 0 ||
        count > kMostDeviceTrays)
        return 0;
    for (LONG i = 0; i < count; ++i) {
        const WORD index = static_cast<WORD>(i);
        DeviceTray tray{};
        LONG feed = 0, cross = 0;
        if (!GetDeviceValue(DEVICE_KIND_INTEGER, printer, connection, u"InputTrayIndex", index, &tray.number) ||
            !GetDeviceValue(DEVICE_KIND_INTEGER, printer, connection, u"InputTrayMediaDirection", index,
                            &tray.media_direction) ||
            !GetDeviceValue(DEVICE_KIND_INTEGER, printer, connection, u"InputTrayMediaDimFeedDirChosen", index, &feed) ||
            !GetDeviceValue(DEVICE_KIND_INTEGER, printer, connection, u"InputTrayMediaDimXFeedDirChosen", index,
                            &cross) ||
            !GetDeviceValue(DEVICE_KIND_TEXT, printer, connection, u"InputTrayMediaType", index, tray.media_type)) {
            trays->clear();
            return 0;
        }
        // Only values read through a printer handle are scaled; without one they are used as they
        // come.
        tray.feed = printer != nullptr ? monitor_dimension(feed) : feed;
        tray.cross = printer != nullptr ? monitor_dimension(cross) : cross;
        trays->push_back(tray);
    }
    return 1;
}

// Compares the short edge with a paper's width and the long edge with its length, so it does not
// matter which way round the sheet lies. Custom slot papers are passed over, and `code` is written
// only on a match.
int MatchModelPaper(const std::vector<ModelPaper>& papers, const TrayBin& bin, LONG short_edge, LONG long_edge,
                    LONG tolerance, WORD* code)
{
    for (const ModelPaper& paper : papers) {
        if (dm_IsCustomPaper(paper.code))
            continue;
        // A table width of 2100 is compared as 210000, so with a tolerance of 1000 a short edge
        // from 209000 to 211000 passes.
        if (!within(paper.width * kUnitsPerTenth, short_edge, tolerance) ||
            !within(paper.length * kUnitsPerTenth, long_edge, tolerance))
            continue;
        // The first paper of the size decides: one the bin does not take is not loaded there.
        if (!bin_accepts(bin, paper.code))
            return 0;
        *code = paper.code;
        return 1;
    }
    return 0;
}

// Takes the first answer from model papers, then user forms, then the bin's custom size range. The
// edges returned are the tray's own, not those of the paper that matched.
PaperMatch FindPaperForTray(const DeviceTray& tray, const TrayBin& bin, const std::vector<ModelPaper>& papers,
                            int form_count, const UserFormSize* forms)
{
    const LONG short_edge = tray.feed < tray.cross ? tray.feed : tray.cross;
    const LONG long_edge = tray.feed < tray.cross ? tray.cross : tray.feed;
    // The smaller edge is tested, so one unknown dimension makes the whole size unknown and both
    // edges go out as 0. The upper limit keeps the casts to WORD below from wrapping.
    if (short_edge < 0 || long_edge / kUnitsPerTenth > kMostEdgeTenths)
        return PaperMatch{kPaperUnknown, 0, 0};
    // Whole-number division drops the remainder: 215950 becomes 2159.
    PaperMatch match{0, static_cast<WORD>(short_edge / kUnitsPerTenth), static_cast<WORD>(long_edge / kUnitsPerTenth)};
    // The exact pass comes first so that a nearly equal paper listed earlier cannot win over the
    // exact one. A refusal by the bin does not end the search: the wider pass and the user forms
    // still follow.
    if (MatchModelPaper(papers, bin, short_edge, long_edge, 0, &match.code) ||
        MatchModelPaper(papers, bin, short_edge, long_edge, kSecondPassTolerance, &match.code))
        return match;
    for (int i = 0; forms != nullptr && i < form_count; ++i) {
        if (within(forms[i].width * kUnitsPerTenth, short_edge, kUserFormTolerance) &&
            within(forms[i].length * kUnitsPerTenth, long_edge, kUserFormTolerance)) {
            match.code = forms[i].code;
            return match;
        }
    }
    // Compared in tenths of a millimetre, limits included.
    const bool in_range = match.short_edge >= bin.min_width && match.short_edge <= bin.max_width &&
                          match.long_edge >= bin.min_length && match.long_edge <= bin.max_length;
    match.code = in_range ? kPaperCustomSize : kPaperUnknown;
    return match;
}

// Returns the code of the first row that fits. `custom` is emptied at the start and must have room
// for the tray's name, of which a user type copies a part.
WORD MatchMediaType(const std::vector<MediaTypeRow>& media_types, const WCHAR* name, WCHAR* custom)
{
    custom[0] = 0;
    const std::u16string_view tray(name);
    for (const MediaTypeRow& type : media_types) {
        const std::u16string_view type_name(type.name);
        // Outside the user range the whole name has to be equal.
        if (type.code < kFirstUserMediaType || type.code > kLastUserMediaType) {
            if (tray == type_name)
                return type.code;
            continue;
        }
        // A user type: "<its name>(<the user's name>)".
        if (tray.size() <= type_name.size() || tray.substr(0, type_name.size()) != type_name ||
            tray[type_name.size()] != u'(')
            continue;
        const std::size_t open = type_name.size();
        // The last closing bracket counts, so for a type named Custom the text "Custom(Card
        // (thick))" gives "Card (thick)". Anything after that bracket is dropped.
        const std::size_t close = tray.rfind(u')');
        // A missing closing bracket ends the search; later rows are not tried.
        if (close == std::u16string_view::npos || close <= open)
            return kMediaUnknown;
        const std::u16string_view given = tray.substr(open + 1, close - open - 1);
        std::memcpy(custom, given.data(), given.size() * sizeof(WCHAR));
        custom[given.size()] = 0;
        return type.code;
    }
    return kMediaUnknown;
}

// With direction 1 the shape decides: feed 210000 and cross 297000 give 2 when negative_sign is
// off and 1 when it is on, while equal sides give 2 either way. Otherwise 2 comes only from
// direction 2 with the sign off or direction 3 with it on.
WORD TrayFeedDirection(DWORD media_direction, LONG feed, LONG cross, bool negative_sign)
{
    if (media_direction == 1)
        return (negative_sign ? feed >= cross : feed <= cross) ? 2 : 1;
    return media_direction == (negative_sign ? 3u : 2u) ? 2 : 1;
}

// Trays without a bin do not make this fail. It returns 0 only when memory for a name runs out,
// and then leaves no entries.
int BuildTraySettings(const TrayTables& tables, const std::vector<DeviceTray>& trays, bool negative_sign,
                      int form_count, const UserFormSize* forms, std::vector<SettingEntry>* entries)
{
    entries->assign(trays.size() * kTraySlots, SettingEntry{});
    for (std::size_t t = 0; t < trays.size(); ++t) {
        const DeviceTray& tray = trays[t];
        const TrayBin* bin = nullptr;
        // Bins numbered 0 are passed over, so a tray reporting 0 is never paired. The first bin
        // with the tray's number wins.
        for (const TrayBin& b : tables.bins)
            if (b.tray_number != 0 && b.tray_number == tray.number) {
                bin = &b;
                break;
            }
        WORD linked[5] = {};
        if (bin == nullptr || !rule_GetLinkedItems(bin->code, linked))
            continue;  // the tray's slots stay empty
        const PaperMatch paper = FindPaperForTray(tray, *bin, tables.papers, form_count, forms);
        const WORD direction = TrayFeedDirection(tray.media_direction, tray.feed, tray.cross, negative_sign);
        WCHAR custom[kDeviceTextChars] = {};
        const WORD media = MatchMediaType(tables.media_types, tray.media_type, custom);
        SettingEntry* slot = entries->data() + t * kTraySlots;
        // The slots run paper, short edge, long edge, direction, media, which is not the order of
        // the linked ids; that is why the ids are picked by enum.
        slot[0] = word_entry(linked[kLinkedPaper], paper.code);
        slot[1] = word_entry(linked[kLinkedShortEdge], paper.short_edge);
        slot[2] = word_entry(linked[kLinkedLongEdge], paper.long_edge);
        slot[3] = word_entry(linked[kLinkedDirection], direction);
        slot[4] = word_entry(linked[kLinkedMedia], media);
        WORD name_id = 0;
        // The sixth slot stays a zero entry unless a user media type came with a name, so empty
        // brackets give a media code but no text.
        if (media >= kFirstUserMediaType && media <= kLastUserMediaType && custom[0] != 0 &&
            MapTrayIdToString(media, &name_id) && name_id != 0) {
            const std::size_t length = std::char_traits<char16_t>::length(custom);
            auto* text = static_cast<WCHAR*>(std::malloc((length + 1) * sizeof(WCHAR)));
            if (text == nullptr) {
                // Names already stored for earlier trays hang on the entries, and clearing the
                // vector alone would leak them.
                FreeSettingEntryTexts(entries->data(), static_cast<DWORD>(entries->size()));
                entries->clear();
                return 0;
            }
            std::memcpy(text, custom, (length + 1) * sizeof(WCHAR));
            slot[5].func_id = name_id;
            slot[5].value_type = VALUE_WTEXT;
            // The size counts the text's bytes with its terminator, 8 for a three-letter name,
            // although the value cell holds only the pointer.
            slot[5].value_size = static_cast<LONG>((length + 1) * sizeof(WCHAR));
            std::memcpy(slot[5].value, &text, sizeof text);
        }
    }
    return 1;
}

// On failure `count` is 0 and `entries` null. The caller owns the returned array and the texts its
// entries point to, and must free the texts first.
int ReadTraySettings(HANDLE printer, HANDLE connection, DddContext* model, int form_count, const UserFormSize* forms,
                     DWORD* count, SettingEntry** entries, DWORD list_a_count, const SettingEntry* list_a)
{
    *count = 0;
    *entries = nullptr;
    TrayTables tables;
    std::vector<DeviceTray> trays;
    std::vector<SettingEntry> built;
    if (!ReadPaperTable(model, &tables.papers) || !ReadMediaTypeTable(model, &tables.media_types) ||
        !ReadBinTable(model, &tables.bins, list_a_count, list_a) || !ReadDeviceTrays(printer, connection, &trays))
        return 0;
    // Only the sign of the value is used, to choose between the two direction rules.
    const bool negative_sign = static_cast<LONG>(ddd_GetInfoValue(&model->primary, kModelFlagsItem, 4, 0)) < 0;
    if (!BuildTraySettings(tables, trays, negative_sign, form_count, forms, &built))
        return 0;
    // No trays is a success with a null list.
    if (built.empty())
        return 1;
    *entries = static_cast<SettingEntry*>(std::calloc(built.size(), sizeof(SettingEntry)));
    if (*entries == nullptr) {
        FreeSettingEntryTexts(built.data(), static_cast<DWORD>(built.size()));
        return 0;
    }
    // This copies the text pointers, not the texts, so from here on the texts belong to the
    // returned array.
    std::memcpy(*entries, built.data(), built.size() * sizeof(SettingEntry));
    *count = static_cast<DWORD>(built.size());
    return 1;
}
