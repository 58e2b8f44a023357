// The option pictures' tables and providers.
#include "driver_ui/pages/pictures/option_pictures.h"

#include <iterator>

#include "driver_core/base/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/win32/byte_order.h"

namespace {

// Rows whose picture does not follow the orientation.
constexpr OptionPictureRow same(SHORT value, WORD id)
{
    // Both columns get the same id, so FindOptionPicture answers it for portrait and landscape
    // alike.
    return {value, id, id};
}

// Two controls, 3849 and 2232, share these rows.
constexpr OptionPictureRow kColourMode[] = {same(0, 5314), same(1, 5315), same(2, 5316)};
// The values are in no numeric order, so the rows have to be searched one by one. Values 1 and
// 1025 share picture 5343.
constexpr OptionPictureRow kQuality[] = {same(264, 5341), same(513, 5342), same(1, 5343), same(8, 5344),
                                         same(769, 5345), same(257, 5346), same(776, 5347), same(1032, 5348),
                                         same(1288, 5349), same(1025, 5343)};
// Holds the same ten values as kQuality with pictures of their own; here too 1 and 1025 share one,
// 5402. A value added to one of the two tables has to be added to the other, or it has a picture
// on one variant of the tab and none on the other.
constexpr OptionPictureRow kQualityVariant[] = {same(264, 5400), same(513, 5401), same(1, 5402), same(8, 5403),
                                                same(769, 5404), same(257, 5405), same(776, 5406), same(1032, 5407),
                                                same(1288, 5408), same(1025, 5402)};
// Value 3 leaves the run with 5399, so a picture id cannot be computed from the value.
constexpr OptionPictureRow kColourMatching[] = {same(1, 5317), same(2, 5318), same(3, 5399), same(4, 5320)};
// Values 5 and 7 have no row, so the control gets no picture for them.
constexpr OptionPictureRow kIntent[] = {same(0, 5321), same(1, 5322), same(2, 5323), same(3, 5324),
                                        same(4, 5325), same(6, 5327), same(8, 5329), same(9, 5330)};
constexpr OptionPictureRow kScreening[] = {same(0, 5334), same(3, 5337), same(4, 5338), same(5, 5339),
                                           same(6, 5340)};
constexpr OptionPictureRow kFold[] = {same(0, 5393), same(1, 5394), same(2, 5395), same(3, 5396),
                                      same(4, 5397), same(5, 5398)};
// Values 3 and 4 take their pictures crosswise: 3 gives 5356 and 4 gives 5355.
constexpr OptionPictureRow kJobType[] = {same(0, 5352), same(1, 5353), same(2, 5354), same(3, 5356),
                                         same(4, 5355), same(5, 5357)};
// There is no row for 0, so a duplex value of 0 ends in PICTURE_FAILED. The landscape picture of
// value 1, 5646, lies outside the run of the others.
constexpr OptionPictureRow kDuplex[] = {{1, 5358, 5646}, {2, 5359, 5360}, {3, 5361, 5362}};
// Value 0 and the values 9 to 11 look the same in both orientations; 1 to 8 have a pair, for
// example 3 gives 5368 in portrait and 5369 in landscape.
constexpr OptionPictureRow kStaple[] = {same(0, 5363),   {1, 5364, 5365},  {2, 5366, 5367}, {3, 5368, 5369},
                                        {4, 5370, 5371}, {5, 5372, 5373},  {6, 5374, 5375}, {7, 5376, 5377},
                                        {8, 5378, 5379}, same(9, 5380),    same(10, 5381),  same(11, 5382)};
constexpr OptionPictureRow kPunch[] = {same(0, 5383),   {1, 5384, 5385}, {2, 5386, 5387},
                                       {3, 5388, 5389}, {4, 5390, 5391}, same(5, 5392)};
constexpr OptionPictureRow kWizardFinish[] = {same(0, 5657), same(1, 5659), same(2, 5660)};
// The feed direction's pictures differ between models of the flag and the others.
constexpr OptionPictureRow kFeedFlagged[] = {same(1, 5648), same(2, 5647)};
constexpr OptionPictureRow kFeedOther[] = {same(1, 5649), same(2, 5650)};
constexpr DWORD kFeedPictureFlag = 0x80000000u;

// The row count comes from std::size, so `rows` must be the array itself; a pointer would not
// compile. Adding a row needs no other change.
#define PICTURES(ctrl, func_id, rows, current_only) {ctrl, func_id, rows, static_cast<int>(std::size(rows)), current_only}
// Searched by control id, so an id may stand here once: a second entry with the same id would not
// be reached. Control 3465 is missing because its table depends on the model.
constexpr OptionPictureTable kTables[] = {
    PICTURES(3849, FUNC_COLOR_MODE, kColourMode, false),
    PICTURES(2232, FUNC_COLOR_MODE, kColourMode, false),
    PICTURES(2233, FUNC_QUALITY_MODE, kQuality, false),
    PICTURES(2234, FUNC_COLOR_MATCHING, kColourMatching, false),
    PICTURES(2235, 390, kIntent, true),
    PICTURES(2236, 291, kScreening, false),
    PICTURES(3772, FUNC_FOLD, kFold, false),
    PICTURES(3836, FUNC_JOB_TYPE, kJobType, false),
    PICTURES(3838, FUNC_DM_DUPLEX, kDuplex, false),
    PICTURES(3850, FUNC_STAPLE, kStaple, false),
    PICTURES(3851, FUNC_PUNCH, kPunch, false),
    PICTURES(4917, 1882, kWizardFinish, false),
    PICTURES(4947, 1882, kWizardFinish, false),
};
constexpr OptionPictureTable kFeedFlaggedTable = PICTURES(3465, FUNC_FEED_DIRECTION, kFeedFlagged, false);
constexpr OptionPictureTable kFeedOtherTable = PICTURES(3465, FUNC_FEED_DIRECTION, kFeedOther, false);
// Control 2233 is also in kTables with the ordinary pictures; which set appears depends on the
// provider that the control names.
constexpr OptionPictureTable kQualityVariantTable = PICTURES(2233, FUNC_QUALITY_MODE, kQualityVariant, false);
#undef PICTURES

// The picture of the table for the page's control, loaded as its one layer.
WORD load_table_picture(HINSTANCE module, HWND page, int ctrl_id, const OptionPictureTable* table,
                        BitmapLayer** layers, HPALETTE* palette)
{
    // Cleared before the arguments are checked, so that a caller finds null after every failure
    // that returns from here and does not free an old pointer.
    if (layers != nullptr)
        *layers = nullptr;
    if (module == nullptr || page == nullptr || layers == nullptr || palette == nullptr || ctrl_id == kNoControl ||
        table == nullptr)
        return PICTURE_FAILED;
    // Preset to the value for no table, because a window that does not know UIM_GETTABID leaves
    // the variable as it is.
    int tab_id = kNoCtrlTable;
    SendMessageW(page, UIM_GETTABID, 0, reinterpret_cast<LPARAM>(&tab_id));
    if (tab_id == kNoCtrlTable)
        return PICTURE_FAILED;
    const CtrlInfo* ctrl = FindCtrlInfo(page, tab_id, ctrl_id);
    LinkState* link = ctrl != nullptr ? CtrlCurLink(page, ctrl) : nullptr;
    // For control 2235 the current link must be setting 390; with another current link the value
    // would be looked up in rows that belong to a different setting.
    if (link == nullptr || (table->current_link_only && LinkGetFuncId(link) != table->func_id))
        return PICTURE_FAILED;
    // The link's value as a signed 16-bit number, whatever its stored width.
    const auto* value = static_cast<const BYTE*>(LinkGetValuePtr(link));
    // The cast matches the SHORT in the rows: the bits 0xFFFF are compared as -1, not as 65535.
    const SHORT key = static_cast<SHORT>(load16(value));
    const SheetRecord* record = GetPageData(page);
    // Without a page record this stays 0, which is not DMORIENT_PORTRAIT, so the landscape column
    // is used.
    LONG orientation = 0;
    if (record != nullptr)
        dm_ReadNumber(FUNC_DM_ORIENTATION, record->current.devmode, record->current.settings, &orientation);
    const WORD picture = FindOptionPicture(*table, key, orientation == DMORIENT_PORTRAIT);
    // Zero stands for a missing row, so 0 cannot serve as a picture id in the tables.
    if (picture == 0)
        return PICTURE_FAILED;
    // Every other answer of the loader is folded into PICTURE_FAILED, whereas LoadModelPicture
    // passes its loader's answer on.
    return LoadCtrlBitmap(module, page, ctrl_id, picture, layers, palette) == PICTURE_OK ? PICTURE_OK : PICTURE_FAILED;
}

}  // namespace

WORD FindOptionPicture(const OptionPictureTable& table, SHORT value, bool portrait)
{
    for (int i = 0; i < table.count; ++i)
        if (table.rows[i].value == value)
            return portrait ? table.rows[i].portrait : table.rows[i].landscape;
    return 0;
}

const OptionPictureTable* FindOptionPictureTable(const SheetState* state, int ctrl_id)
{
    // Both feed tables have the same control id, so testing one of them is enough; the model's
    // flag then picks the table.
    if (ctrl_id == kFeedFlaggedTable.ctrl_id)
        return SheetHasModelFlag(state, kFeedPictureFlag) ? &kFeedFlaggedTable : &kFeedOtherTable;
    for (const OptionPictureTable& table : kTables)
        if (table.ctrl_id == ctrl_id)
            return &table;
    return nullptr;
}

WORD LoadOptionPicture(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    // The table is looked up again on each call. A control without a table gives null here, which
    // load_table_picture turns into PICTURE_FAILED.
    return load_table_picture(module, page, ctrl_id, FindOptionPictureTable(GetPageSheetState(page), ctrl_id), layers,
                              palette);
}

WORD LoadQualityVariantPicture(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    // A control other than 2233 gets a null table and thus PICTURE_FAILED; there is no fallback to
    // the ordinary tables.
    return load_table_picture(module, page, ctrl_id, ctrl_id == kQualityVariantTable.ctrl_id ? &kQualityVariantTable
                                                                                            : nullptr,
                              layers, palette);
}

WORD LoadModelPicture(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    if (layers != nullptr)
        *layers = nullptr;
    // The control is looked up only with a page and a real id; a null result covers a missing
    // page, a missing id and an unknown control in the single test below.
    HWND control = page != nullptr && ctrl_id != kNoControl ? GetDlgItem(page, ctrl_id) : nullptr;
    if (module == nullptr || control == nullptr || layers == nullptr || palette == nullptr)
        return PICTURE_FAILED;
    return LoadModelInfoBitmap(module, control, GetPageSheetState(page), kModelPictureInfoItem, layers, palette);
}
