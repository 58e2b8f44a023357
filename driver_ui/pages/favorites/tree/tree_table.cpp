// The table of the favourite settings tree: headings by their strings, settings by their
// FuncIDs, in the order of the property pages.
#include "driver_ui/pages/favorites/tree/settings_tree.h"

namespace {

// The fields are string id, FuncID, fixed children, way of choosing and choice list. With a FuncID
// and no children the row is a leaf, and SettingNodeText decides whether it appears and with what
// text.
constexpr TreeRow setting(WORD func_id) { return {0, func_id, nullptr, TREE_FIXED, nullptr}; }
// The fixed children stay null on purpose: that keeps the row a setting in is_heading, so it shows
// its own value and survives when the chosen list is empty.
constexpr TreeRow by_value(WORD func_id, const TreeChoice* choices)
{
    return {0, func_id, nullptr, TREE_BY_VALUE, choices};
}
// Non-null rows turn the FuncID into a heading: the node bears the setting's name and is removed
// again when none of its rows gives a node.
constexpr TreeRow group(WORD func_id, const TreeRow* rows) { return {0, func_id, rows, TREE_FIXED, nullptr}; }
// FuncID 0 sends HeadingText to the string table, so text_id must be a string of the resource
// module; a string that fails to load drops the whole branch.
constexpr TreeRow heading(LONG text_id, const TreeRow* rows) { return {text_id, 0, rows, TREE_FIXED, nullptr}; }
// The rows in this table fill either the string or the FuncID and leave the other 0. If both were
// given, the FuncID would supply the name.
constexpr TreeRow chosen(LONG text_id, WORD func_id, TreeChildren how, const TreeChoice* choices)
{
    return {text_id, func_id, nullptr, how, choices};
}
// The arrays are walked without a length, so each one needs this row last; without it
// BuildSettingsTree would run on into foreign memory.
constexpr TreeRow end() { return {kTreeEnd, 0, nullptr, TREE_FIXED, nullptr}; }

// ---- Children chosen by a setting's value ------------------------------------------------------

const TreeRow kJobType1[] = {setting(5129), setting(5130), setting(335), setting(1831), end()};
const TreeRow kJobType2[] = {setting(5129), setting(335), setting(1831), end()};
// Types 3 and 4 replace the leading pair of type 1 by their own, 435 and 436 or 451 and 452, while
// 335 and 1831 close all four lists.
const TreeRow kJobType3[] = {setting(435), setting(436), setting(335), setting(1831), end()};
const TreeRow kJobType4[] = {setting(451), setting(452), setting(335), setting(1831), end()};
// The keys are values of setting 334. A job type of 5 matches none of 1 to 4 and reaches the
// catch-all, so the node of 334 stands without children.
const TreeChoice kJobTypeChoices[] = {
    {1, kJobType1}, {2, kJobType2}, {3, kJobType3}, {4, kJobType4}, {kAnyOtherKey, nullptr}};

const TreeRow kSpecialLayout1[] = {setting(296), setting(1285), end()};
const TreeRow kSpecialLayout2[] = {setting(322),  setting(446),  setting(323), setting(1291), setting(1292),
                                   setting(324),  setting(1328), setting(465), end()};
// The keys are values of setting 321; a value such as 0 gives no children, yet the rows that
// follow 321 in kSpecialLayout are unaffected.
const TreeChoice kSpecialLayoutChoices[] = {{1, kSpecialLayout1}, {2, kSpecialLayout2}, {kAnyOtherKey, nullptr}};

// ---- Children chosen by the model's option level -------------------------------------------------

const TreeRow kFrontCover[] = {setting(410), setting(414), setting(412), end()};
const TreeRow kBackCover[] = {setting(411), setting(447), setting(413), end()};
// Also the list used when the option level cannot be obtained, because children_of starts from 0.
const TreeRow kOptionLevel0[] = {setting(332), setting(333), setting(388), end()};
// The only level with cover headings. Each of them is dropped on its own when its three settings
// give no node, leaving the plain rows in place.
const TreeRow kOptionLevel1[] = {setting(404), setting(407), setting(405), setting(408), setting(406), setting(409),
                                 setting(1834), heading(5136, kFrontCover), heading(5137, kBackCover), end()};
// Compared with level 1 this adds 1340 after 404 and has no cover headings.
const TreeRow kOptionLevel2[] = {setting(404), setting(1340), setting(407), setting(405), setting(408),
                                 setting(406), setting(409),  setting(1834), end()};
// A level of 3 reaches the null catch-all; the 0x900A row is a heading, so without children its
// node is deleted, unlike a by_value row.
const TreeChoice kOptionLevelChoices[] = {
    {0, kOptionLevel0}, {1, kOptionLevel1}, {2, kOptionLevel2}, {kAnyOtherKey, nullptr}};

// ---- The layout tab, by its variant --------------------------------------------------------------

const TreeRow kTraySelection[] = {setting(388), setting(438), end()};
// With a single row the group stands or falls with setting 453.
const TreeRow kInsertSheets[] = {setting(453), end()};
// Setting 388 is also in kTraySelection and kOptionLevel0. Rows are evaluated independently, so
// one setting can appear at several places in the same tree.
const TreeRow kPaperDetails[] = {setting(1313), setting(441), setting(389), setting(388), end()};
// Shared by layout variants 1 and 2, so a change here shows in both. Plain settings and groups may
// be mixed freely, and the nodes keep this order.
const TreeRow kLayoutPaper[] = {setting(8),
                                setting(265),
                                group(0x9022, kTraySelection),
                                group(0x9023, kInsertSheets),
                                chosen(0, 0x900A, TREE_BY_OPTION_LEVEL, kOptionLevelChoices),
                                group(0x9012, kPaperDetails),
                                end()};
const TreeRow kOriginalPaper[] = {setting(8), setting(7), end()};
const TreeRow kFinishingPaper[] = {setting(327), setting(328), end()};
// Used by variant 1 directly and by variant 2 through kFinishing. Setting 445 is listed here and
// also beside the 0x9004 group in both places.
const TreeRow kPaperOptions[] = {heading(5147, kOriginalPaper), heading(5148, kFinishingPaper), setting(437), setting(342),
                                 setting(343), setting(445), setting(1329), end()};

// The finishing settings stand directly under the tab heading here, whereas variant 2 gathers them
// under a heading of their own.
const TreeRow kLayoutVariant1[] = {by_value(334, kJobTypeChoices),
                                   heading(5319, kLayoutPaper),
                                   setting(16),
                                   setting(320),
                                   setting(18),
                                   setting(341),
                                   setting(445),
                                   group(0x9004, kPaperOptions),
                                   setting(444),
                                   setting(331),
                                   setting(270),
                                   setting(12),
                                   end()};
// Holds the rows 320, 18, 341, 445 and 0x9004 that variant 1 lists flat, and adds 448 to 450.
const TreeRow kFinishing[] = {setting(320),
                              setting(18),
                              setting(341),
                              setting(445),
                              group(0x9004, kPaperOptions),
                              setting(448),
                              setting(449),
                              setting(450),
                              end()};
// The extra level needs no special handling: a difference in 320 marks heading 9447 as differing
// below, which expands it and then the tab heading 5317 above it.
const TreeRow kLayoutVariant2[] = {by_value(334, kJobTypeChoices),
                                   heading(5319, kLayoutPaper),
                                   setting(16),
                                   heading(9447, kFinishing),
                                   setting(444),
                                   setting(331),
                                   setting(270),
                                   setting(12),
                                   end()};
// A flat list without headings 5319 and 9447. It still ends in the option-level row and the paper
// details, so those two tables serve all three variants.
const TreeRow kLayoutVariant3[] = {by_value(334, kJobTypeChoices),
                                   setting(16),
                                   setting(270),
                                   setting(12),
                                   setting(18),
                                   setting(1349),
                                   setting(8),
                                   setting(265),
                                   setting(453),
                                   setting(388),
                                   setting(438),
                                   chosen(0, 0x900A, TREE_BY_OPTION_LEVEL, kOptionLevelChoices),
                                   group(0x9012, kPaperDetails),
                                   end()};
// Variant 0 never depends on this list because children_of hides the row first. An unlisted
// variant such as 4 gets no children, and heading 5317 is then removed as empty.
const TreeChoice kLayoutVariantChoices[] = {
    {1, kLayoutVariant1}, {2, kLayoutVariant2}, {3, kLayoutVariant3}, {kAnyOtherKey, nullptr}};

// ---- The quality tab, by the model's unit kind ---------------------------------------------------

const TreeRow kAllColors[] = {setting(274), setting(282), setting(278), end()};
// The colour lists run in parallel: each id is one higher than in the list before, so 274, 282,
// 278 for all colours become 275, 283, 279 here. Keep the order equal in all four.
const TreeRow kRed[] = {setting(275), setting(283), setting(279), end()};
const TreeRow kGreen[] = {setting(276), setting(284), setting(280), end()};
const TreeRow kBlue[] = {setting(277), setting(285), setting(281), end()};
// The numbers in heading() are string ids and those in setting() are FuncIDs, two separate ranges:
// 5129 is a heading here but a setting in kJobType1.
const TreeRow kUnitKind2[] = {setting(271),          setting(1314),    setting(1346),      heading(5130, kAllColors),
                              heading(5127, kRed),   heading(5128, kGreen), heading(5129, kBlue), end()};
// The same colour headings as in kUnitKind2, but one level deeper, under heading 5117.
const TreeRow kColorAdjustment[] = {setting(1314),       heading(5130, kAllColors), heading(5127, kRed),
                                    heading(5128, kGreen), heading(5129, kBlue),    end()};
const TreeRow kLevelSet0[] = {setting(401), setting(402), setting(403), end()};
const TreeRow kLevelSet1[] = {setting(392), setting(393), setting(394), end()};
const TreeRow kLevelSet2[] = {setting(395), setting(396), setting(397), end()};
const TreeRow kLevelSet3[] = {setting(398), setting(399), setting(400), end()};
// Table order decides, not the numbers: the set 401 to 403 comes first although its ids are the
// highest of the four.
const TreeRow kColorLevels[] = {setting(1315),           heading(5123, kLevelSet0), heading(5124, kLevelSet1),
                                heading(5125, kLevelSet2), heading(5126, kLevelSet3), end()};
const TreeRow kColorProfiles[] = {setting(286), setting(287), setting(288), setting(1832), setting(1833), end()};
// Setting 270 is also a row of each layout variant, so it can show under both tab headings.
const TreeRow kUnitKindOther[] = {setting(270),
                                  setting(1289),
                                  setting(271),
                                  setting(293),
                                  setting(390),
                                  setting(23),
                                  setting(291),
                                  setting(1346),
                                  heading(5117, kColorAdjustment),
                                  heading(5118, kColorLevels),
                                  heading(5119, kColorProfiles),
                                  end()};
// The catch-all has rows here, so each kind other than 2 gets the full list; the heading goes only
// when none of the chosen rows yields a node.
const TreeChoice kUnitKindChoices[] = {{2, kUnitKind2}, {kAnyOtherKey, kUnitKindOther}};

// ---- The paper tab -------------------------------------------------------------------------------

const TreeRow kSpecialLayout[] = {by_value(321, kSpecialLayoutChoices), setting(437), setting(294), setting(1330),
                                  end()};
// Setting 267 is the group's name and also its first row: the group takes the name from
// HeadingText, the row its text from SettingNodeText. Group 383 below is built the same way.
const TreeRow kImagePosition[] = {setting(267), setting(1283), setting(268), setting(269), end()};
const TreeRow kLengthCorrection[] = {setting(382), setting(459), setting(460), setting(461), end()};
// The margin row never becomes a heading with string 5133 in BuildSettingsTree; it is handed to
// BuildMarginRows, whose nodes land beside 387 under heading 5110.
const TreeRow kMargins[] = {setting(387), chosen(5133, 0, TREE_MARGIN_ROWS, nullptr), end()};
const TreeRow kEdgeToEdge[] = {setting(383), end()};
// The deepest branch of the paper tab: 5318, then 0x9010, then 5110, then the margin rows. A
// differing margin expands all three headings.
const TreeRow kPositionAndMargins[] = {group(267, kImagePosition), group(0x9011, kLengthCorrection),
                                       heading(5110, kMargins), group(383, kEdgeToEdge), end()};
const TreeRow kPaperTab[] = {setting(7),
                             setting(295),
                             setting(264),
                             setting(1337),
                             group(0x901B, kSpecialLayout),
                             setting(262),
                             setting(1281),
                             setting(263),
                             group(0x9010, kPositionAndMargins),
                             end()};

// ---- The advanced tab ----------------------------------------------------------------------------

const TreeRow kPrinterFeatures[] = {
    setting(457),  setting(1332), setting(1324), setting(11),   setting(1333), setting(440),  setting(1331),
    setting(1336), setting(1344), setting(1341), setting(1350), setting(1357), setting(1371), setting(1854),
    setting(1318), setting(1307), setting(1310), setting(1316), setting(454),  setting(455),  setting(1293),
    setting(1294), setting(1302), setting(330),  setting(1319), setting(443),  setting(345),  setting(1325),
    setting(386),  setting(1342), setting(464),  setting(1343), setting(1861), setting(1348), setting(1345),
    setting(1862), setting(1351), setting(1355), setting(471),  end()};
// Here 5147 is a FuncID, while the same number in kPaperOptions is the string of a heading.
const TreeRow kAdvancedTab[] = {setting(1334), setting(1320), setting(458),
                                setting(5146), setting(5147), setting(456),
                                heading(5177, kPrinterFeatures), end()};

// ---- The fax tab (models of class 4) -------------------------------------------------------------

const TreeRow kFaxCover[] = {setting(1866), setting(1867), setting(1868), end()};
// Nothing in this list tests the model; the class check hangs on heading 9400 in HeadingText, so
// renumbering that heading means changing kFaxHeading as well.
const TreeRow kFaxTab[] = {setting(1803), setting(1860), setting(1859), group(0x9030, kFaxCover), end()};

}  // namespace

// Outside the unnamed namespace because ShowFavoriteSettings starts from it. The first two rows
// have no fixed children but still count as headings, since their FuncID is 0, and so vanish when
// their chosen list gives nothing.
const TreeRow kSettingsTreeRoot[] = {
    chosen(5317, 0, TREE_BY_LAYOUT_VARIANT, kLayoutVariantChoices),
    chosen(5104, 0, TREE_BY_UNIT_KIND, kUnitKindChoices),
    heading(5318, kPaperTab),
    heading(5120, kAdvancedTab),
    heading(9400, kFaxTab),
    end(),
};
