// The control tables of the quality tab's two variants and of the pages of its colour sheet.
#include "driver_ui/pages/pictures/option_pictures.h"
#include "driver_ui/pages/quality/quality_tab.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/previews/previews.h"

namespace {

// Describes as data how the controls of the quality tab's two variants and of the colour sheet's
// three pages are bound to settings. A row of a control table joins a control to its links, its
// kind, an optional handler and a descriptor; the CtrlTable objects at the end gather the rows
// with help and locked lists for use outside. Handlers choose among a control's links by index, so
// the order inside a link array matters as much as its contents. Many descriptors are shared by
// several rows and are not const, so a change to one reaches all the controls that point to it.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;

// Makes a one-entry link array for controls bound to a single setting. Several rows may point to
// the same array: the quality list 1080 and its picture 2233 both use kQualityLink and so follow
// setting 271 together.
#define LINK(name, func_id) const CtrlLink name[] = {{func_id, kBothPasses}};
LINK(kColorModeLink, 270)
LINK(kQualityLink, 271)
LINK(kMatchingLink, FUNC_COLOR_MATCHING)
LINK(kTonerSaveLink, 1289)
LINK(kGradationLink, 291)
LINK(kEachColorLink, FUNC_ADJUST_EACH_COLOR)
LINK(kAdjustColorLink, FUNC_ADJUST_COLOR)
LINK(kProfileUseLink, 286)
LINK(kInputProfileLink, 287)
LINK(kOutputProfileLink, 288)
LINK(kFirstProfileOnLink, FUNC_FIRST_PROFILE_ON)
LINK(kSecondProfileOnLink, FUNC_SECOND_PROFILE_ON)
LINK(kLevelsOnLink, FUNC_COLOR_LEVELS_ON)
LINK(kColorSetLink, FUNC_COLOR_SET)
#undef LINK
const CtrlLink kIntentLinks[] = {{FUNC_NO_SETTING_PLACEHOLDER, 0}, {FUNC_ICM_INTENT, kBothPasses},
                                 {FUNC_PRINTER_INTENT, kBothPasses}};
// The order is fixed by the link constants in quality_tab.cpp: here the printer intent is entry 1,
// while in the list's array above it is entry 2, after the host's. The placeholder takes neither
// pass, as its flags are 0.
const CtrlLink kIntentPictureLinks[] = {{FUNC_NO_SETTING_PLACEHOLDER, 0}, {FUNC_PRINTER_INTENT, kBothPasses}};
// The groups: a value per colour of 272, then the common value.
const CtrlLink kGroupA[] = {{275, kBothPasses}, {276, kBothPasses}, {277, kBothPasses}, {274, kBothPasses}};
// The common value has the lowest setting number but must stand last. With separate colours on and
// colour 1 chosen, group B uses link 1, setting 280; with them off it uses link 3, setting 278.
const CtrlLink kGroupB[] = {{279, kBothPasses}, {280, kBothPasses}, {281, kBothPasses}, {278, kBothPasses}};
// Both page variants use groups A and C; group B appears on the adjustment page only.
const CtrlLink kGroupC[] = {{283, kBothPasses}, {284, kBothPasses}, {285, kBothPasses}, {282, kBothPasses}};
// The switch comes first and the path second. The button and the label of this profile bind the
// switch alone.
const CtrlLink kFirstProfileLinks[] = {{FUNC_FIRST_PROFILE_ON, kBothPasses}, {FUNC_FIRST_PROFILE_PATH, kBothPasses}};
// The second profile has one more switch than the first, so its path is link 2 instead of link 1.
const CtrlLink kSecondProfileLinks[] = {{FUNC_SECOND_PROFILE_ON, kBothPasses},
                                        {FUNC_SECOND_PROFILE_PRINTER, kBothPasses},
                                        {FUNC_SECOND_PROFILE_PATH, kBothPasses}};
// The colour levels' rows: the row's setting in colour sets 0 to 3.
const CtrlLink kLevelRow0[] = {{401, kBothPasses}, {392, kBothPasses}, {395, kBothPasses}, {398, kBothPasses}};
// In set 0 row r is setting 401 + r; in set s from 1 to 3 it is 392 + 3 * (s - 1) + r. Row 1 in
// set 2 is therefore 392 + 3 + 1 = 396. The numbers do not rise with the set, so the arrays spell
// them out.
const CtrlLink kLevelRow1[] = {{402, kBothPasses}, {393, kBothPasses}, {396, kBothPasses}, {399, kBothPasses}};
const CtrlLink kLevelRow2[] = {{403, kBothPasses}, {394, kBothPasses}, {397, kBothPasses}, {400, kBothPasses}};

// An object and not just a number, because the rows store its address; a row with a null pointer
// there has no flags.
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;
constexpr SHORT kList = CTRL_KIND_ICON_COMBO;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;
constexpr SHORT kPicture = CTRL_KIND_BITMAP;
// One descriptor serves all the lists of setting options on these pages. The profile lists have
// their own, without LIST_AVAILABILITY.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
// The profile lists fill themselves.
ListDesc kProfileList = {LIST_MODE_OPTIONS, 0, 0, 0, nullptr, nullptr, nullptr};

NumberFormat kWholeNumber = {0, 0};
// Used by both edit descriptors, so the adjustment edits and the level edits get the same checks.
constexpr BYTE kStrictChecks = 0x1C;
EditDesc kAdjustEdit = {EDIT_NUMERIC | EDIT_SIGNED, 4, nullptr, &kWholeNumber, kStrictChecks, nullptr};
// Edit rows point to this reference and not to the EditDesc itself. Rows take descriptors of many
// types in the same field, so the compiler does not catch the wrong one.
EditRef kAdjustEditRef = {&kAdjustEdit};
// A level is shown as its step from the middle level: -3 to 3, and -4 for none.
NumberFormat kLevelNumber = {0, 1};
EditDesc kLevelEdit = {EDIT_NUMERIC | EDIT_SIGNED, 2, nullptr, &kLevelNumber, kStrictChecks, nullptr};
EditRef kLevelEditRef = {&kLevelEdit};
// The level up-downs pass the address of this value as their descriptor; the up-downs of the
// adjustment groups pass none.
LONG kLevelSteps = 1;  // the up-downs step in the shown form
SliderDesc kAdjustSlider = {10, 50, 0};
// For statics that are tied to a setting for their state and not to show its value.
StaticDesc kStateOnly = {STATIC_STATE_ONLY, 0};

// The number in the descriptor must equal the length of this array. Each button also needs its own
// row in the control table, and those rows share the one descriptor.
const int kEachColorButtons[] = {1311, 1317};
RadioDesc kEachColor = {2, kEachColorButtons};
const int kProfileUseButtons[] = {1190, 1191, 1192};
RadioDesc kProfileUse = {3, kProfileUseButtons};

// Pictures 2232 to 2236 on the quality tab share this descriptor, so nothing in it tells them
// apart: the bitmap is left to the loader function, and the fixed bitmap number stays 0.
BitmapCtrlDesc kOptionPicture = {LoadOptionPicture, 0, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};
// Picture 2233 exists in both variants of the tab; the metric one gets its bitmap from this other
// loader.
BitmapCtrlDesc kQualityVariantPicture = {LoadQualityVariantPicture, 0, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};
// The scales work the other way round from the option pictures: no loader, a fixed bitmap number
// and a paint procedure of their own.
BitmapCtrlDesc kBrightnessScale = {nullptr, 5138, AdjustPicturePaint, 0, 0, BITMAP_BACKGROUND_NONE, 0};
BitmapCtrlDesc kContrastScale = {nullptr, 5139, AdjustPicturePaint, 0, 0, BITMAP_BACKGROUND_NONE, 0};
BitmapCtrlDesc kSaturationScale = {nullptr, 5140, AdjustPicturePaint, 0, 0, BITMAP_BACKGROUND_NONE, 0};

// The colour sheet: its three pages, opened at the page of the button.
const PageInfoHead kColorPages[] = {
    {506, ColorAdjustPageProc, 11, kNoControl, 0},
    {512, ColorLevelProc, 26, kNoControl, 0},
    {507, ProfilePageProc, 27, kNoControl, 0},
};
constexpr LONG kColorSheetTitle = 2237;
// The three sheets hold the same pages and differ only in the third field, which repeats the first
// field of the page to open. Button 1091 leads through kOpenLevels and kLevelsSheet to 512, the
// entry of ColorLevelProc. A page added to the array needs the count changed in all three.
const SubDialogSpec kAdjustSheet = {kColorPages, 3, 506, kColorSheetTitle, 0};
const SubDialogSpec kLevelsSheet = {kColorPages, 3, 512, kColorSheetTitle, 0};
const SubDialogSpec kProfilesSheet = {kColorPages, 3, 507, kColorSheetTitle, 0};
ButtonAction kOpenAdjust = {BUTTON_SUB_SHEET, &kAdjustSheet};
ButtonAction kOpenLevels = {BUTTON_SUB_SHEET, &kLevelsSheet};
ButtonAction kOpenProfiles = {BUTTON_SUB_SHEET, &kProfilesSheet};
// Needs no data, so the same action serves button 1090 on both variants of the tab and on the
// profile page; what differs between them is the handler in the row.
ButtonAction kRestoreDefaults = {BUTTON_DEFAULTS, nullptr};

// The profile files: the result goes to the choice's own check, which stores it.
constexpr LONG kProfileTitle = 2238, kProfileFilterName = 2239, kProfileFilterPattern = 2240,
               kProfileExtension = 2241;
// The sum is 0x1000 + 0x0800 + 0x0004. The dialog accepts only the name of an existing file, which
// leaves its contents to be checked by the function that receives the choice.
constexpr LONG kProfileDialogFlags = 0x1804;  // OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST
// The path limits are the ones ProfilePathFits is declared to keep, so the two have to change
// together. The fields for controls are kNoControl, as the result goes to FirstProfileChosen.
FileDialogSpec kFirstProfileFile = {kProfileFilterName, kProfileFilterPattern, 1, kProfilePathChars,
                                    kProfilePathAnsiBytes, kProfilePathAnsiBytes, kNoControl, 0, 0, kNoControl, 0,
                                    kProfileTitle, kProfileDialogFlags, kProfileExtension, FirstProfileChosen,
                                    0, 0, 0, 0, nullptr, nullptr};
// Equal to the first profile's dialog except for the function that receives the result, which
// decides the profile the file is stored for.
FileDialogSpec kSecondProfileFile = {kProfileFilterName, kProfileFilterPattern, 1, kProfilePathChars,
                                     kProfilePathAnsiBytes, kProfilePathAnsiBytes, kNoControl, 0, 0, kNoControl, 0,
                                     kProfileTitle, kProfileDialogFlags, kProfileExtension, SecondProfileChosen,
                                     0, 0, 0, 0, nullptr, nullptr};
ButtonAction kChooseFirstProfile = {BUTTON_OPEN_FILE, &kFirstProfileFile};
ButtonAction kChooseSecondProfile = {BUTTON_OPEN_FILE, &kSecondProfileFile};

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
const CtrlInfo kQualityCtrls[] = {
    {1079, 1, kColorModeLink, kList, nullptr, &kOptionList, 1075, 9048, nullptr},
    {2232, 1, kColorModeLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {1080, 1, kQualityLink, kList, nullptr, &kOptionList, 1077, 9049, nullptr},
    {2233, 1, kQualityLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {1093, 1, kMatchingLink, kList, nullptr, &kOptionList, 1082, 9050, nullptr},
    {2234, 1, kMatchingLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {kIntentList, 3, kIntentLinks, kList, IntentListHandler, &kOptionList, kNoControl, 9051, nullptr},
    {2235, 2, kIntentPictureLinks, kPicture, IntentPictureHandler, &kOptionPicture, kNoControl, kNoControl,
     nullptr},
    {1353, 1, kTonerSaveLink, CTRL_KIND_CHECK, nullptr, nullptr, 1353, 9052, nullptr},
    {1225, 1, kGradationLink, kList, nullptr, &kOptionList, 1170, 9053, nullptr},
    {2236, 1, kGradationLink, kPicture, nullptr, &kOptionPicture, kNoControl, kNoControl, nullptr},
    {1087, 0, nullptr, kButton, nullptr, &kOpenAdjust, kNoControl, kNoControl, &kKeepEnabled},
    {1091, 0, nullptr, kButton, nullptr, &kOpenLevels, kNoControl, kNoControl, &kKeepEnabled},
    {1088, 0, nullptr, kButton, nullptr, &kOpenProfiles, kNoControl, kNoControl, &kKeepEnabled},
    {1090, 0, nullptr, kButton, QualityDefaultsHandler, &kRestoreDefaults, kNoControl, kNoControl, nullptr},
};
// Pairs of a control and its help topic, ended by a pair of zeros. A list, its label and its
// picture share a topic: 1080, 1077 and 2233 all give 2010. A number left out would shift all the
// pairs after it.
const int kQualityHelp[] = {1079, 2000, 1075, 2000,  1080, 2010,  1077, 2010, 2233, 2010, 1093, 2015, 1082,
                            2015, 2232, 2000, 2234,  2015, 1224,  2020, 1084, 2020, 2235, 2020, 1353, 2005,
                            1225, 20000, 1170, 20000, 2236, 20000, 1087, 2050, 1091, 2060, 1088, 2070, 1090,
                            1190, 0,    0};

// The adjustment groups, shared by the metric variant and the adjustment page.
#define GROUP_ROWS(edit, spin, slider, links, label, key)                                                          \
    {edit, 4, links, CTRL_KIND_EDIT, AdjustGroupHandler, &kAdjustEditRef, label, key, nullptr},                      \
    {spin, 4, links, CTRL_KIND_SPIN, AdjustGroupHandler, nullptr, kNoControl, kNoControl, nullptr},                  \
    {slider, 4, links, CTRL_KIND_SLIDER, AdjustGroupHandler, &kAdjustSlider, kNoControl, kNoControl, nullptr}
// Ties a static to the four links of its group through the same handler as the edit, so it moves
// to the same link when the colour changes. The 4 in these macros must equal the length of the
// link array.
#define GROUP_STATIC(id, links)                                                                                      \
    {id, 4, links, CTRL_KIND_STATIC, AdjustGroupHandler, &kStateOnly, kNoControl, kNoControl, nullptr}
// Both pages with adjustment groups need this pair of buttons, which select whether the groups
// work per colour.
#define EACH_COLOR_ROWS                                                                                            \
    {1311, 1, kEachColorLink, CTRL_KIND_RADIO, nullptr, &kEachColor, kNoControl, kNoControl, nullptr},               \
    {1317, 1, kEachColorLink, CTRL_KIND_RADIO, nullptr, &kEachColor, kNoControl, kNoControl, nullptr}

// The macros expand to several rows, so the 14 entries written here make 19 rows. Group B and its
// picture 1102 are absent, and the groups pass kNoControl for the label and access key.
const CtrlInfo kQualityMetricCtrls[] = {
    {1080, 1, kQualityLink, kList, nullptr, &kOptionList, 1077, 9054, nullptr},
    {2233, 1, kQualityLink, kPicture, nullptr, &kQualityVariantPicture, kNoControl, kNoControl, nullptr},
    EACH_COLOR_ROWS,
    {1098, 1, kAdjustColorLink, kList, nullptr, &kOptionList, 3560, 9055, nullptr},
    GROUP_ROWS(1094, 3563, 1097, kGroupA, kNoControl, kNoControl),
    GROUP_STATIC(1146, kGroupA),
    GROUP_STATIC(1147, kGroupA),
    GROUP_ROWS(1103, 3562, 1104, kGroupC, kNoControl, kNoControl),
    GROUP_STATIC(1150, kGroupC),
    GROUP_STATIC(1151, kGroupC),
    {1100, 0, nullptr, kPicture, nullptr, &kBrightnessScale, kNoControl, kNoControl, nullptr},
    {1110, 0, nullptr, kPicture, nullptr, &kSaturationScale, kNoControl, kNoControl, nullptr},
    {kColorAdjustCtrl, 0, nullptr, CTRL_KIND_NONE, PreviewItemHandler, nullptr, kNoControl, kNoControl,
     &kKeepEnabled},
    {1090, 0, nullptr, kButton, nullptr, &kRestoreDefaults, kNoControl, kNoControl, nullptr},
};
const int kQualityMetricHelp[] = {1080, 2010, 1077, 2010, 1311, 2510, 1317, 2500, 1098, 2510, 3560, 2510,
                                  1094, 2520, 3563, 2520, 1097, 2520, 1103, 2540, 3562, 2540, 1104, 2540,
                                  1282, 2550, 1090, 1540, 3561, 20020, 0, 0};
// Ends with kNoControl, unlike the help list with its pair of zeros. Control 3561 has no row in
// the table above; it is named only here and in the help list.
const int kQualityMetricLocked[] = {3561, kNoControl};

// Holds all three groups, each with a label and an access key. The edits and sliders of groups A
// and C have the same numbers as on the metric tab, but the up-downs differ: 3531 here, 3563 there
// for group A.
const CtrlInfo kColorAdjustCtrls[] = {
    EACH_COLOR_ROWS,
    {1098, 1, kAdjustColorLink, kList, nullptr, &kOptionList, 3530, 9002, nullptr},
    GROUP_ROWS(1094, 3531, 1097, kGroupA, 1173, 9003),
    GROUP_ROWS(1099, 3533, 1101, kGroupB, 1106, 9004),
    GROUP_ROWS(1103, 3532, 1104, kGroupC, 1107, 9005),
    {1100, 0, nullptr, kPicture, nullptr, &kBrightnessScale, kNoControl, kNoControl, nullptr},
    {1102, 0, nullptr, kPicture, nullptr, &kContrastScale, kNoControl, kNoControl, nullptr},
    {1110, 0, nullptr, kPicture, nullptr, &kSaturationScale, kNoControl, kNoControl, nullptr},
    {kColorAdjustCtrl, 0, nullptr, CTRL_KIND_NONE, PreviewItemHandler, nullptr, kNoControl, kNoControl,
     &kKeepEnabled},
};
#undef GROUP_ROWS
#undef GROUP_STATIC
#undef EACH_COLOR_ROWS
// Topics go by group: 2520 for A, 2530 for B and 2540 for C, each covering the edit, up-down,
// slider and label.
const int kColorAdjustHelp[] = {1311, 2510, 1317, 2500, 1098, 2510, 3530, 2510, 1094, 2520, 3531, 2520,
                                1097, 2520, 1173, 2520, 1099, 2530, 3533, 2530, 1101, 2530, 1106, 2530,
                                1103, 2540, 3532, 2540, 1104, 2540, 1107, 2540, 1282, 2550, 0,    0};
// Of these statics, 1146, 1147, 1150 and 1151 have rows of their own on the metric tab; on this
// page none of the six has a row.
const int kColorAdjustLocked[] = {1147, 1149, 1151, 1146, 1150, 1148, kNoControl};

// An edit and its up-down share one link array and one handler, so both move to the same setting
// when the colour set changes. The up-down's number is the edit's plus 3.
#define LEVEL_ROWS(edit, spin, links)                                                                              \
    {edit, 4, links, CTRL_KIND_EDIT, ColorLevelEditHandler, &kLevelEditRef, kNoControl, kNoControl, nullptr},        \
    {spin, 4, links, CTRL_KIND_SPIN, ColorLevelEditHandler, &kLevelSteps, kNoControl, kNoControl, nullptr}
// List 1228 changes setting 391, the colour set by which ColorLevelEditHandler picks the link of
// the six level controls. The swatch area has no kind and no links: its handler does all the
// drawing.
const CtrlInfo kColorLevelCtrls[] = {
    {kColorLevelCheck, 1, kLevelsOnLink, CTRL_KIND_CHECK, nullptr, nullptr, kColorLevelCheck, 9000, nullptr},
    {1228, 1, kColorSetLink, kList, nullptr, &kOptionList, 2606, 9001, nullptr},
    LEVEL_ROWS(2600, 2603, kLevelRow0),
    LEVEL_ROWS(2601, 2604, kLevelRow1),
    LEVEL_ROWS(2602, 2605, kLevelRow2),
    {kSwatchArea, 0, nullptr, CTRL_KIND_NONE, ColorLevelPaint, nullptr, kNoControl, kNoControl, nullptr},
    {1260, 1, kColorSetLink, CTRL_KIND_STATIC, nullptr, &kStateOnly, kNoControl, kNoControl, nullptr},
    {1261, 1, kColorSetLink, CTRL_KIND_STATIC, nullptr, &kStateOnly, kNoControl, kNoControl, nullptr},
    {1262, 1, kColorSetLink, CTRL_KIND_STATIC, nullptr, &kStateOnly, kNoControl, kNoControl, nullptr},
};
#undef LEVEL_ROWS
// Topics go by row: 2610 covers static 1260, edit 2600 and up-down 2603, then 2620 and 2630 follow
// for the next two rows.
const int kColorLevelHelp[] = {1227, 2600, 2606, 2600, 1228, 2600, 1229, 2605, 1230, 2605, 1231, 2605,
                               1232, 2605, 1233, 2605, 1234, 2605, 1235, 2605, 1260, 2610, 2600, 2610,
                               2603, 2610, 1261, 2620, 2601, 2620, 2604, 2620, 1262, 2630, 2602, 2630,
                               2605, 2630, 1090, 1190, 0,    0};

// Buttons 1000 and 1001 open the file dialogs, whose results go to FirstProfileChosen and
// SecondProfileChosen. The lists 1081 and 1082 also bind the stored paths, which the buttons do
// not.
const CtrlInfo kColorProfileCtrls[] = {
    {1190, 1, kProfileUseLink, CTRL_KIND_RADIO, nullptr, &kProfileUse, kNoControl, kNoControl, nullptr},
    {1191, 1, kProfileUseLink, CTRL_KIND_RADIO, nullptr, &kProfileUse, kNoControl, kNoControl, nullptr},
    {1192, 1, kProfileUseLink, CTRL_KIND_RADIO, nullptr, &kProfileUse, kNoControl, kNoControl, nullptr},
    {1196, 1, kInputProfileLink, kList, nullptr, &kOptionList, kNoControl, kNoControl, nullptr},
    {1195, 1, kOutputProfileLink, kList, nullptr, &kOptionList, kNoControl, kNoControl, nullptr},
    {1000, 1, kFirstProfileOnLink, kButton, nullptr, &kChooseFirstProfile, kNoControl, kNoControl, nullptr},
    {1001, 1, kSecondProfileOnLink, kButton, nullptr, &kChooseSecondProfile, kNoControl, kNoControl, nullptr},
    {kFirstProfileList, 2, kFirstProfileLinks, kList, FirstProfileListHandler, &kProfileList, kNoControl,
     kNoControl, nullptr},
    {kSecondProfileList, 3, kSecondProfileLinks, kList, SecondProfileListHandler, &kProfileList, kNoControl,
     kNoControl, nullptr},
    {1193, 1, kInputProfileLink, CTRL_KIND_STATIC, nullptr, &kStateOnly, kNoControl, kNoControl, nullptr},
    {1194, 1, kOutputProfileLink, CTRL_KIND_STATIC, nullptr, &kStateOnly, kNoControl, kNoControl, nullptr},
    {1076, 1, kFirstProfileOnLink, CTRL_KIND_STATIC, ProfileLabelHandler, &kStateOnly, kNoControl, kNoControl,
     nullptr},
    {1078, 1, kSecondProfileOnLink, CTRL_KIND_STATIC, ProfileLabelHandler, &kStateOnly, kNoControl, kNoControl,
     nullptr},
    {1090, 0, nullptr, kButton, ProfileDefaultsHandler, &kRestoreDefaults, kNoControl, kNoControl, nullptr},
};
// Control numbers are unique only within a page: 1082 is the second profile list here, with topic
// 2770, but on the quality tab it is the label beside list 1093, with topic 2015. The help lists
// therefore cannot be merged.
const int kColorProfileHelp[] = {1190, 2700, 1191, 2710, 1192, 2720, 1196, 2730, 1195, 2740, 1000, 2760, 1001,
                                 2760, 1081, 2750, 1082, 2770, 1193, 2730, 1194, 2740, 1076, 2750, 1078, 2770,
                                 1090, 1190, 0,    0};

// Takes the array by reference so that N is deduced from it; a plain pointer does not compile. Row
// counts thus follow the tables, macro rows included, when rows are added or removed.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

// Shared by the three pages of the colour sheet; both variants of the tab use kTabHelpId.
constexpr DWORD kSheetPageHelpId = 8888;

}  // namespace

// A const object at namespace scope is private to its file by default; the extern declarations in
// quality_tab.h make these five tables visible to others. The arrays they point to stay private
// and live as long as the program.
const CtrlTable kQualityTable = {kQualityCtrls, rows_of(kQualityCtrls), kTabHelpId, kQualityHelp, nullptr, 0};
const CtrlTable kQualityTableMetric = {kQualityMetricCtrls, rows_of(kQualityMetricCtrls), kTabHelpId,
                                       kQualityMetricHelp, kQualityMetricLocked, 0};
// Besides the metric tab, this is the only table with a locked list; the others pass null.
const CtrlTable kColorAdjustTable = {kColorAdjustCtrls, rows_of(kColorAdjustCtrls), kSheetPageHelpId,
                                     kColorAdjustHelp, kColorAdjustLocked, 0};
const CtrlTable kColorLevelDialogTable = {kColorLevelCtrls, rows_of(kColorLevelCtrls), kSheetPageHelpId,
                                          kColorLevelHelp, nullptr, 0};
const CtrlTable kColorProfileTable = {kColorProfileCtrls, rows_of(kColorProfileCtrls), kSheetPageHelpId,
                                      kColorProfileHelp, nullptr, 0};
