// The page's colour state.
#include "render/job/page_attributes.h"

int job_InitPageAttributes(PageAttributeRecord* record, int analyse, WORD colour_limit, DWORD option)
{
    // Both checks come before the first write, so a refused call leaves the record untouched: a
    // limit of 15 passes, 16 returns -1.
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
