// The control table of the device options tab.
#include "driver_ui/pages/device_options/device_options.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/previews/previews.h"

namespace {

// Describes the device options tab as static data: each row ties a control to the settings linked
// to it, to a kind or handler, and to a descriptor where it has a list or an edit. The link arrays
// come first, then the descriptors, then the rows that point at both; kDeviceOptionsTable gathers
// the rows, the help pairs and the extra controls. The parts refer to each other by address, so
// they must keep static storage.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
// Gives a link the same two passes everywhere; it is undefined after the last link array so that
// the short name does not reach later code.
#define L(id) {id, kBothPasses}

// The installed options, in the order the selector lists them.
const CtrlLink kOptionLinks[] = {
    L(4355), L(4097), L(4362), L(4098), L(4359), L(4099), L(4100), L(4101), L(4102), L(4103), L(4105),
    L(4106), L(4107), L(4108), L(4109), L(4110), L(4111), L(4112), L(4113), L(4114), L(4115), L(4116),
    L(4117), L(4118), L(4119), L(4120), L(4363), L(4121), L(4122), L(4364), L(4356), L(4358), L(4123),
    L(4124), L(4125), L(4126), L(4127), L(4128), L(4360), L(4361), L(4353), L(4354), L(4357), L(4365),
};
const CtrlLink kTrayModelLink[] = {L(FUNC_TRAY_MODEL)};
// Each tray's paper, feed and media settings, the first fifteen trays and the next fifteen.
#define RUN15(a) L(a), L(a + 1), L(a + 2), L(a + 3), L(a + 4), L(a + 5), L(a + 6), L(a + 7), L(a + 8), L(a + 9), \
                 L(a + 10), L(a + 11), L(a + 12), L(a + 13), L(a + 14)
// The two runs are not adjacent: the second starts 75 above the first, here and in the feed and
// media arrays. The twentieth entry is therefore 6220 + 4 = 6224 here, 6239 for feed and 6254 for
// media. Keep the three arrays in the same order, so that one position means the same tray in
// each.
const CtrlLink kTrayPaperLinks[] = {RUN15(6145), RUN15(6220)};
const CtrlLink kTrayFeedLinks[] = {RUN15(6160), RUN15(6235)};
const CtrlLink kTrayMediaLinks[] = {RUN15(6175), RUN15(6250)};
#undef RUN15
const CtrlLink kMediaNameLinks[] = {L(FUNC_NO_SETTING_LINK), L(6401), L(6402), L(6403), L(6404), L(6405)};
// Used by two rows, the button and control 1738.
const CtrlLink kGetInfoLink[] = {L(FUNC_GET_INFO_BUTTON)};
const CtrlLink kAddressLink[] = {L(FUNC_DEVICE_ADDRESS)};
const CtrlLink kAskPrinterLink[] = {L(FUNC_ASK_PRINTER)};
const CtrlLink kPageLink[] = {L(8210)};
const CtrlLink kColorLink[] = {L(4129)};
// The order is deliberate data, not a plain count: 4613 comes after 4619, and 4620 is not linked.
const CtrlLink kPrinterMemoryLinks[] = {L(4609), L(4610), L(4611), L(4612), L(4614), L(4615), L(4616),
                                        L(4617), L(4618), L(4619), L(4613), L(4621), L(4622)};
#undef L

// Takes the array by reference, so the count comes from its type and a pointer or null does not
// compile. A row's count then follows when a link is added; kOptionLinks gives 44.
template <std::size_t N>
constexpr int links_of(const CtrlLink (&)[N])
{
    return static_cast<int>(N);
}

// The selector and the value list use the same kOptionLinks, so an option added there reaches both
// rows.
ListDesc kSelector = {LIST_MODE_SUMMARY, LIST_ENTRY_LABEL | LIST_ENTRY_VALUE, 90, 0, nullptr, nullptr, nullptr};
// Shared by the value list, the tray model list and the three tray lists; a change here affects
// all five rows.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
EditDesc kMediaNameText = {EDIT_TEXT, 24, nullptr, nullptr, 0, nullptr};
EditDesc kAddressText = {EDIT_TEXT, 39, nullptr, nullptr, 0, nullptr};
// Edit rows point at an EditRef, which points at the EditDesc, while list rows point at their
// ListDesc directly. Mixing the two up would hand over the wrong structure.
EditRef kMediaNameRef = {&kMediaNameText};
EditRef kAddressRef = {&kAddressText};
// A row holds a pointer to its flags, so the value needs an object of its own; rows without flags
// pass null.
const DWORD kAsHandlerSets = CTRL_FLAG_TEXT_FOLLOWS_STATE;

// control, links, kind, handler (null: the kind's), descriptor, label beside it, its access key, flags
const CtrlInfo kDeviceOptionsCtrls[] = {
    {kOptionSelector, links_of(kOptionLinks), kOptionLinks, CTRL_KIND_ICON_LIST, nullptr, &kSelector, kNoControl,
     kNoControl, nullptr},
    {kOptionValueList, links_of(kOptionLinks), kOptionLinks, CTRL_KIND_ICON_COMBO, DeviceOptionValueHandler,
     &kOptionList, 3741, 9088, nullptr},
    {kOptionsPicture, 0, nullptr, CTRL_KIND_NONE, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kTrayModelList, 1, kTrayModelLink, CTRL_KIND_ICON_LIST, TrayModelHandler, &kOptionList, 1740, 9089, nullptr},
    {kTrayPaperList, links_of(kTrayPaperLinks), kTrayPaperLinks, CTRL_KIND_ICON_COMBO, TrayListHandler, &kOptionList,
     1745, 9090, nullptr},
    {kTrayFeedList, links_of(kTrayFeedLinks), kTrayFeedLinks, CTRL_KIND_ICON_COMBO, TrayListHandler, &kOptionList,
     1746, 9091, nullptr},
    {kTrayMediaList, links_of(kTrayMediaLinks), kTrayMediaLinks, CTRL_KIND_ICON_COMBO, TrayListHandler, &kOptionList,
     1747, 9092, nullptr},
    {kTrayMediaName, links_of(kMediaNameLinks), kMediaNameLinks, CTRL_KIND_EDIT, TrayValueHandler, &kMediaNameRef,
     kNoControl, kNoControl, &kAsHandlerSets},
    {kGetInfoButton, 1, kGetInfoLink, CTRL_KIND_PUSH_BUTTON, GetPrinterInfoButtonHandler, nullptr, kNoControl,
     kNoControl, nullptr},
    {1738, 1, kGetInfoLink, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {kAddressEdit, 1, kAddressLink, CTRL_KIND_EDIT, InfoTextHandler, &kAddressRef, 1751, kNoControl, nullptr},
    {kAutoInfoCheck, 1, kAskPrinterLink, CTRL_KIND_CHECK, AutoInfoCheckHandler, nullptr, kAutoInfoCheck, 9312,
     nullptr},
    {kNoControl, 1, kPageLink, CTRL_KIND_NONE, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1013, 1, kColorLink, CTRL_KIND_NONE, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1189, links_of(kPrinterMemoryLinks), kPrinterMemoryLinks, CTRL_KIND_NONE, nullptr, nullptr, kNoControl,
     kNoControl, nullptr},
};

// Pairs of a control id and its help number, ended by 0, 0. Neighbouring controls may share a
// number, as 1740 and 1739 both have 50010.
const int kDeviceOptionsHelp[] = {1050, 5000,  1046, 5000,  3740, 50080, 3741, 50080, 3742, 50080, 1310, 5010,
                                  1330, 5010,  1740, 50010, 1739, 50010, 1749, 50020, 1745, 50030, 1743, 50030,
                                  1746, 50040, 1744, 50040, 1747, 50050, 1741, 50050, 1748, 50060, 1752, 50060,
                                  1751, 50070, 1750, 50070, 1753, 50090, 1090, 1190,  0,    0};
// The controls without a row, shown disabled on a read-only sheet.
const int kDeviceOptionsExtras[] = {1050, 3740, 1748, kNoControl};

}  // namespace

// The row count is computed from the array, so it follows when rows are added or removed.
const CtrlTable kDeviceOptionsTable = {kDeviceOptionsCtrls,
                                       static_cast<DWORD>(sizeof kDeviceOptionsCtrls / sizeof kDeviceOptionsCtrls[0]),
                                       kTabHelpId,
                                       kDeviceOptionsHelp,
                                       kDeviceOptionsExtras,
                                       0};
