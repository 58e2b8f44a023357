// The control tables of the fax tab's two templates: 517, and 6011 without the speed group.
#include "driver_ui/pages/fax/fax_tab.h"
#include "driver_ui/sheet/buttons/button_actions.h"

namespace {

// Both flags together let a link take part when the page is activated and again when it is
// refreshed; all links of this tab use it.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
const CtrlLink kResolutionLink[] = {{1803, kBothPasses}};
// Setting 1860 belongs to the speed group alone, so the variant table, which lacks that group, has
// no row linked to it.
const CtrlLink kSpeedLink[] = {{1860, kBothPasses}};
const CtrlLink kCoverNoteLink[] = {{1859, kBothPasses}};

const int kResolutionButtons[] = {6001, 6002, 6003, 6004};
// The count is written by hand and must follow the array above. One descriptor serves all four
// radio rows, so they act as one group.
RadioDesc kResolution = {4, kResolutionButtons};
const int kSpeedButtons[] = {6006, 6007, 6008};
RadioDesc kSpeed = {3, kSpeedButtons};
// For the statics 6000 and 6005, which carry the same link as the radio buttons of their group.
StaticDesc kStateOnly = {STATIC_STATE_ONLY, 0};
// Gives the phone-book button a descriptor for the messages its handler passes on to the kind's
// default; the click itself is dealt with in PhoneBookButtonHandler.
ButtonAction kNoAction = {BUTTON_NOTHING, nullptr};
ButtonAction kRestoreDefaults = {BUTTON_DEFAULTS, nullptr};

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
#define RESOLUTION_ROWS                                                                                          \
    {6000, 1, kResolutionLink, CTRL_KIND_STATIC, nullptr, &kStateOnly, kNoControl, kNoControl, nullptr},          \
    {6001, 1, kResolutionLink, CTRL_KIND_RADIO, nullptr, &kResolution, kNoControl, kNoControl, nullptr},          \
    {6002, 1, kResolutionLink, CTRL_KIND_RADIO, nullptr, &kResolution, kNoControl, kNoControl, nullptr},          \
    {6003, 1, kResolutionLink, CTRL_KIND_RADIO, nullptr, &kResolution, kNoControl, kNoControl, nullptr},          \
    {6004, 1, kResolutionLink, CTRL_KIND_RADIO, nullptr, &kResolution, kNoControl, kNoControl, nullptr}
// The last row has no control and no kind: it is the page's own row and brings in FaxPageHandler.
// The phone-book button and 1090 have no links because that handler sets their state. The macro
// ends without a comma, so the place of use supplies it when needed.
#define TAIL_ROWS                                                                                                \
    {6009, 1, kCoverNoteLink, CTRL_KIND_CHECK, nullptr, nullptr, 6009, kNoControl, nullptr},                       \
    {kPhoneBookButton, 0, nullptr, CTRL_KIND_PUSH_BUTTON, PhoneBookButtonHandler, &kNoAction, kNoControl,          \
     kNoControl, nullptr},                                                                                       \
    {1090, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, &kRestoreDefaults, kNoControl, kNoControl, nullptr},         \
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, FaxPageHandler, nullptr, kNoControl, kNoControl, nullptr}

// Five resolution rows, four speed rows and four tail rows make 13.
const CtrlInfo kFaxCtrls[] = {
    RESOLUTION_ROWS,
    {6005, 1, kSpeedLink, CTRL_KIND_STATIC, nullptr, &kStateOnly, kNoControl, kNoControl, nullptr},
    {6006, 1, kSpeedLink, CTRL_KIND_RADIO, nullptr, &kSpeed, kNoControl, kNoControl, nullptr},
    {6007, 1, kSpeedLink, CTRL_KIND_RADIO, nullptr, &kSpeed, kNoControl, kNoControl, nullptr},
    {6008, 1, kSpeedLink, CTRL_KIND_RADIO, nullptr, &kSpeed, kNoControl, kNoControl, nullptr},
    TAIL_ROWS,
};
// The same rows without 6005 to 6008, 9 in all; a change in either macro reaches both templates.
const CtrlInfo kFaxVariantCtrls[] = {RESOLUTION_ROWS, TAIL_ROWS};
#undef RESOLUTION_ROWS
#undef TAIL_ROWS

// Pairs of control and help id, closed by 0, 0. Controls of one group share a help id, such as
// 16830 for 6000 to 6004. A control added to the rows needs its pair here too, as nothing ties the
// two lists together.
const int kFaxHelp[] = {6000, 16830, 6001, 16830, 6002, 16830, 6003, 16830, 6004, 16830, 6005, 16831,
                        6006, 16831, 6007, 16831, 6008, 16831, 6009, 16832, 6010, 16400, 1090, 1540, 0, 0};
// Must leave out the speed group's pairs just as the variant's rows do.
const int kFaxVariantHelp[] = {6000, 16830, 6001, 16830, 6002, 16830, 6003, 16830, 6004, 16830,
                               6009, 16832, 6010, 16400, 1090, 1540,  0,    0};

// Takes the array by reference so that its length is part of the type; a plain pointer does not
// compile here instead of giving a wrong count.
template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

}  // namespace

// The row count comes from the array, 13 here and 9 for the variant, so adding a row needs no
// change on this line.
const CtrlTable kFaxTable = {kFaxCtrls, rows_of(kFaxCtrls), kTabHelpId, kFaxHelp, nullptr, 0};
const CtrlTable kFaxTableVariant = {kFaxVariantCtrls, rows_of(kFaxVariantCtrls), kTabHelpId, kFaxVariantHelp,
                                    nullptr, 0};
