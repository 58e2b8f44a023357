// The page's colour state.
#include "render/device/page_attributes.h"

// Holds a page's colour analysis in a caller-owned record: set up before the page, perhaps
// switched off midway, and turned into the page's starting colour byte at replay.
int job_InitPageAttributes(PageAttributeRecord* record, int analyse, WORD colour_limit, DWORD option)
{
    if (!record || colour_limit > kMostPageColours)
        return -1;
    record->analyse_colours = analyse ? 1 : 0;
    record->colours_found = 0;
    record->colour_limit = colour_limit;
    record->option = option;
    for (DWORD& slot : record->slots)
        slot = kUnusedColourSlot;
    return 0;
}

int job_ResetMarkRecord(PageAttributeRecord* record)
{
    if (!record)
        return -1;
    record->analyse_colours = 0;
    return 0;
}

// With analysis on, class 2 and 3 colours found give 3 * 16 + 2 = 50; with it off, the byte is
// plain 2.
int job_PageColourByte(const PageAttributeRecord* record, BYTE colour_class, BYTE* out)
{
    if (!record || !out)
        return -1;
    *out = colour_class == 2 && record->analyse_colours ? static_cast<BYTE>(record->colours_found * 16 + 2)
                                                         : colour_class;
    return 0;
}
