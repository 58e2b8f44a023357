// The tab and sub-dialog records: template, procedure, tab id, title and sub-dialogs of each.
#include "driver_ui/module/tab_records.h"

#include "driver_ui/pages/advanced/advanced_tab.h"
#include "driver_ui/pages/custom_paper/custom_paper.h"
#include "driver_ui/pages/device/device_tab.h"
#include "driver_ui/pages/device_options/device_options.h"
#include "driver_ui/pages/favorites/favorites.h"
#include "driver_ui/pages/fax/fax_tab.h"
#include "driver_ui/pages/font_substitution/font_substitution.h"
#include "driver_ui/pages/layout/layout_tab.h"
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "driver_ui/pages/paper/paper_tab.h"
#include "driver_ui/pages/placement/placement_dialog.h"
#include "driver_ui/pages/quality/quality_tab.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/pages/user_size/user_size_dialog.h"
#include "driver_ui/pages/wizard/wizard_pages.h"
#include "driver_ui/sheet/msg_dispatch.h"

namespace {

// A single pair of zeros shared by the tables of sub-dialogs 39, 40 and 41, so that their pointer
// is not null although they have no pairs.
const int kNoHelpPairs[] = {0, 0};

// A sub-dialog's record and its (empty) control table, by tab id.
#define SUB_DIALOG(n)                                                                  \
    const CtrlTable kSubTable##n = {nullptr, 0, 0, kNoHelpPairs, nullptr, 0};          \
    const WndInfo kSub##n = {n, &kSubTable##n, nullptr};

// The argument must be a plain number, since it is both pasted into the names and stored as the
// id: 39 makes kSubTable39 and kSub39 = {39, &kSubTable39, nullptr}.
SUB_DIALOG(39)
SUB_DIALOG(40)
SUB_DIALOG(41)
#undef SUB_DIALOG
const WndInfo kSub10 = {10, &kLayoutOptionsTable, nullptr};
// Like the other sub-dialog records, it has a null page. Template, procedure and sub-dialogs live
// in a page record, so what identifies a sub-dialog here is its id and control table.
const WndInfo kSub20 = {20, &kFinishingPaperTable, nullptr};
// Ids 21, 37 and 48 take the level zero, one and two tables; the numbers are not consecutive, so a
// level cannot be turned into an id by adding to 21.
const WndInfo kSub21 = {21, &kOptionLevelZeroTable, nullptr};
const WndInfo kSub22 = {22, &kLockedJobTable, nullptr};
const WndInfo kSub37 = {37, &kOptionLevelOneTable, nullptr};
const WndInfo kSub42 = {42, &kNamedJobTable, nullptr};
const WndInfo kSub43 = {43, &kTimedJobTable, nullptr};
const WndInfo kSub44 = {44, &kBoxJobTable, nullptr};
const WndInfo kSub48 = {48, &kOptionLevelTwoTable, nullptr};
const WndInfo kSub53 = {53, &kPaperDialogTable, nullptr};
// The quality tab's colour sheet and the advanced tab's font and about dialogs.
const WndInfo kSub4 = {4, &kFontDialogTable, nullptr};
const WndInfo kSub8 = {8, &kAboutDialogTable, nullptr};
const WndInfo kSub11 = {11, &kColorAdjustTable, nullptr};
const WndInfo kSub26 = {26, &kColorLevelDialogTable, nullptr};
const WndInfo kSub27 = {27, &kColorProfileTable, nullptr};
const WndInfo kSub54 = {54, &kOutputDialogTable, nullptr};
// Favourites: the add and management dialogs.
const WndInfo kSub35 = {35, &kFavoriteAddTable, nullptr};
const WndInfo kSub36 = {36, &kFavoriteManageTable, nullptr};
// The paper tab's nested pages and layout-options dialog, and the user-size dialog.
const WndInfo kSub14 = {14, &kOffsetPageTable, nullptr};
const WndInfo kSub16 = {16, &kPaperOptionsTable, nullptr};
const WndInfo kSub28 = {28, &kMarginPageTable, nullptr};
const WndInfo kSub29 = {29, &kLengthPageTable, nullptr};
const WndInfo kSub55 = {55, &kUserSizeTable, nullptr};
// 18 and 19 share one control table, as 50 and 51 do below. Only the id tells the two records
// apart, and a change to the shared table reaches both dialogs.
const WndInfo kSub18 = {18, &kTextStampTable, nullptr};
const WndInfo kSub19 = {19, &kTextStampTable, nullptr};
const WndInfo kSub50 = {50, &kBitmapStampTable, nullptr};
const WndInfo kSub51 = {51, &kBitmapStampTable, nullptr};
const WndInfo kSub25 = {25, &kPlacementTable, nullptr};
// Records 56 to 58 are listed only in kMainSubs3, so they enter the page list only with the third
// main variant.
const WndInfo kSub56 = {56, &kWizardPage1Table, nullptr};
const WndInfo kSub57 = {57, &kWizardPage2Table, nullptr};
const WndInfo kSub58 = {58, &kWizardPage3Table, nullptr};
// The job-owner dialog of the device tab's variant.
const WndInfo kSub47 = {47, &kOwnerDialogTable, nullptr};
// The device tab's font substitution table and custom paper sizes.
const WndInfo kSub23 = {23, &kFontSubstitutionTable, nullptr};
const WndInfo kSub24 = {24, &kCustomPaperTable, nullptr};

// The sub-dialogs of each tab, in their order.
const WndInfo* const kMainSubs[] = {&kSub20, &kSub35, &kSub36, &kSub53, &kSub40, &kSub21, &kSub37, &kSub48,
                                    &kSub10, &kSub41, &kSub22, &kSub42, &kSub44, &kSub43, &kSub55};
// The same entries in the same order as kMainSubs, with 54 inserted before 55: 16 instead of 15. A
// sub-dialog added to one list has to be added to the others separately.
const WndInfo* const kMainSubs2[] = {&kSub20, &kSub35, &kSub36, &kSub53, &kSub40, &kSub21, &kSub37, &kSub48,
                                     &kSub10, &kSub41, &kSub22, &kSub42, &kSub44, &kSub43, &kSub54, &kSub55};
// Leaves out 20, 53 and 40 and appends 56 to 58, so it has 15 entries like kMainSubs but not the
// same ones.
const WndInfo* const kMainSubs3[] = {&kSub35, &kSub36, &kSub21, &kSub37, &kSub48, &kSub10, &kSub41, &kSub22,
                                     &kSub42, &kSub44, &kSub43, &kSub55, &kSub56, &kSub57, &kSub58};
// BuildPageList copies this order as it stands, so sorting the ids would move the entries in the
// finished page list.
const WndInfo* const kPaperSubs[] = {&kSub16, &kSub14, &kSub29, &kSub28, &kSub39};
// Used by kQualityPage alone; when the metric variant is selected, 11, 26 and 27 do not appear in
// the page list.
const WndInfo* const kQualitySubs[] = {&kSub11, &kSub26, &kSub27};
const WndInfo* const kOtherSubs[] = {&kSub4, &kSub8};
const WndInfo* const kStampSubs[] = {&kSub18, &kSub19, &kSub50, &kSub51, &kSub25};
const WndInfo* const kDeviceSubs[] = {&kSub23, &kSub24};
// The two entries of kDeviceSubs with 47 in front, so the variant's device sheet has five pages
// where the plain one has four, the installed-options tab included.
const WndInfo* const kDeviceOptionsSubs[] = {&kSub47, &kSub23, &kSub24};

// Returns a DWORD, the type BuildPageList counts sub-dialogs with. Taking the count from the array
// keeps the page records right when a list grows or shrinks.
template <std::size_t N>
constexpr DWORD count_of(const WndInfo* const (&)[N])
{
    return static_cast<DWORD>(N);
}

// template, procedure, tab id, title, title setting; sub-dialogs
const PageInfo kMainPage = {{518, LayoutTabProc, 1, kNoControl, 0}, kMainSubs, count_of(kMainSubs)};
// The three main pages share LayoutTabProc and tab id 1 and differ in template and sub-dialogs.
// The common procedure therefore has to cope with the controls of all three templates.
const PageInfo kMainPage2 = {{3856, LayoutTabProc, 1, kNoControl, 0}, kMainSubs2, count_of(kMainSubs2)};
const PageInfo kMainPage3 = {{580, LayoutTabProc, 1, kNoControl, 0}, kMainSubs3, count_of(kMainSubs3)};
const PageInfo kPaperPage = {{566, PaperTabProc, 2, kNoControl, 0}, kPaperSubs, count_of(kPaperSubs)};
const PageInfo kQualityPage = {{2231, QualityTabProc, 3, kNoControl, 0}, kQualitySubs, count_of(kQualitySubs)};
// Keeps id 3 and QualityTabProc but has its own template. The null list goes with a count of 0,
// which stops BuildPageList from reading it.
const PageInfo kQualityMetricPage = {{2561, QualityTabProc, 3, kNoControl, 0}, nullptr, 0};
const PageInfo kOtherPage = {{504, AdvancedTabProc, 13, kNoControl, 0}, kOtherSubs, count_of(kOtherSubs)};
const PageInfo kStampPage = {{538, StampTabProc, 17, kNoControl, 0}, kStampSubs, count_of(kStampSubs)};
const PageInfo kDevicePage = {{501, DeviceTabProc, 5, kNoControl, 0}, kDeviceSubs, count_of(kDeviceSubs)};
// Unlike the other variants, this one changes the tab id, from 5 to 46, and the procedure. Code
// that looks for the device tab by id has to expect both numbers.
const PageInfo kDeviceOptionsPage = {{3580, DeviceVariantTabProc, 46, kNoControl, 0}, kDeviceOptionsSubs,
                                     count_of(kDeviceOptionsSubs)};
// The names cross here: this page, id 6, uses DeviceOptionsPageProc, while kDeviceOptionsPage, id
// 46, uses DeviceVariantTabProc.
const PageInfo kInstalledOptionsPage = {{503, DeviceOptionsPageProc, 6, kNoControl, 0}, nullptr, 0};
const PageInfo kFaxPage = {{517, FaxTabProc, 52, kNoControl, 0}, nullptr, 0};
// Both fax pages carry id 52, which kFaxTabId in tab_lists.cpp relies on to drop the tab or pick
// its variant; only the template differs.
const PageInfo kFaxVariantPage = {{6011, FaxTabProc, 52, kNoControl, 0}, nullptr, 0};

}  // namespace

// The records from here on are used by other files. A const at namespace scope is private to its
// file unless declared extern first, so a new one also needs its declaration in the header.
const WndInfo kTabMain = {1, &kLayoutTable, &kMainPage};
// The control table and the page belong together: each variant pairs its own table with the page
// that names its template, so the two must be changed as a pair.
const WndInfo kTabMainVariant2 = {1, &kLayoutTableVariant2, &kMainPage2};
const WndInfo kTabMainVariant3 = {1, &kLayoutTableVariant3, &kMainPage3};
const WndInfo kTabPaper = {2, &kPaperTable, &kPaperPage};
const WndInfo kTabQuality = {3, &kQualityTable, &kQualityPage};
// SelectTabVariant returns this record in place of kTabQuality when the model's unit is
// millimetres; it is not in a tab list itself.
const WndInfo kTabQualityMetric = {3, &kQualityTableMetric, &kQualityMetricPage};
const WndInfo kTabOther = {13, &kOtherTable, &kOtherPage};
const WndInfo kTabStamp = {17, &kStampTable, &kStampPage};
const WndInfo kTabFax = {52, &kFaxTable, &kFaxPage};
const WndInfo kTabFaxVariant = {52, &kFaxTableVariant, &kFaxVariantPage};
const WndInfo kTabDevice = {5, &kDeviceTabTable, &kDevicePage};
// The id is given here and again in the page, 46 in both. tab_id reads the page's copy, so the two
// must stay equal for code that reads the record's own.
const WndInfo kTabDeviceOptions = {46, &kDeviceVariantTabTable, &kDeviceOptionsPage};
// Has no case in SelectTabVariant, so it appears unchanged on the device sheet of each model.
const WndInfo kTabInstalledOptions = {6, &kDeviceOptionsTable, &kInstalledOptionsPage};
