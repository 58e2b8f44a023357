// The entry dialog's table of entries and its help pairs.
#include "driver_ui/pages/entry/entry_fields.h"

#include "driver_ui/common/number_rules.h"
#include "driver_ui/pages/entry/entry_dialog.h"

namespace {

// Holds the rules of the dialog's five edits as one constant table, searched by edit id, and a
// flat list of help pairs, searched by control id. Both searches run front to back and give
// nullptr or 0 for an id that is not listed.
const UINT kTextSingles[] = {9235, 9220, 0};
const UINT kTextDoubles[] = {9233, 0};
const UINT kDigitSingles[] = {9219, 0};

}  // namespace

// The flags add up: 0x302 holds ENTRY_EMPTY_ALLOWED and ENTRY_NO_BLANKS_ONLY, so an empty text
// passes and one of blanks alone does not, while 0x202 lacks the second.
const EntryField kEntryFields[kEntryFieldCount] = {
    {kEntryFirst, 1299, 5174, 0, 0x302, 32, 425, kNameSingleByteRanges, kNameDoubleByteRanges},
    {kEntrySecret, 1300, 5175, 0, 0x2202, 12, 738, kTextSingles, kTextDoubles},
    {kEntryThird, 3522, 5176, 0, 0x202, 32, 738, kTextSingles, kTextDoubles},
    {kEntryGroup, 3529, 5184, 1, 0x302, 24, 425, kNameSingleByteRanges, kNameDoubleByteRanges},
    {kEntryGroupSecret, 3530, 5185, 1, 0x2602, 12, 743, kDigitSingles, kTextDoubles},
};

const EntryField* FindEntryField(int edit)
{
    for (const EntryField& field : kEntryFields)
        if (field.edit == edit)
            return &field;
    return nullptr;
}

// A label and its edit share one context, as 1299 and 1343 share 40080.
const DWORD kEntryHelpPairs[] = {3552, 42710, 3553, 42720, 1299, 40080, 1343, 40080, 1300, 40090, 1347, 40090,
                                 3522, 42530, 3523, 42530, 3529, 42580, 3531, 42580, 3530, 42590, 3532, 42590,
                                 1092, 1520,  1091, 1530,  1341, 7777,  0,    0};

DWORD EntryHelpContext(int ctrl_id)
{
    for (int i = 0; kEntryHelpPairs[i] != 0; i += 2)
        if (static_cast<int>(kEntryHelpPairs[i]) == ctrl_id)
            return kEntryHelpPairs[i + 1];
    return 0;
}
