// The tray table: each paper source code and the five tray settings linked to it.
#include "driver_core/settings/tray_links.h"

namespace {

// Each row has two keys: rule_GetLinkedItems searches by source, tray_GetLinkedPair by items[0].
struct TrayRow {
    WORD source;
    WORD items[5];
};

// Both keys must stay unique, as the first match wins. Within a row the ids step by 15; the first
// fifteen rows fill 6145 to 6219, so the last row starts at 6220.
const TrayRow kTrayRows[] = {
    {1, {6145, 6160, 6175, 6190, 6205}},   {3, {6146, 6161, 6176, 6191, 6206}},
    {2, {6147, 6162, 6177, 6192, 6207}},   {257, {6148, 6163, 6178, 6193, 6208}},
    {261, {6149, 6164, 6179, 6194, 6209}}, {262, {6150, 6165, 6180, 6195, 6210}},
    {11, {6151, 6166, 6181, 6196, 6211}},  {265, {6152, 6167, 6182, 6197, 6212}},
    {266, {6153, 6168, 6183, 6198, 6213}}, {267, {6154, 6169, 6184, 6199, 6214}},
    {268, {6155, 6170, 6185, 6200, 6215}}, {269, {6156, 6171, 6186, 6201, 6216}},
    {270, {6157, 6172, 6187, 6202, 6217}}, {272, {6158, 6173, 6188, 6203, 6218}},
    {271, {6159, 6174, 6189, 6204, 6219}}, {273, {6220, 6235, 6250, 6265, 6280}},
};

}  // namespace

// A null out merely asks whether the source has a tray; on 0 the array is left untouched.
int rule_GetLinkedItems(WORD source, WORD out[5])
{
    for (const TrayRow& row : kTrayRows) {
        if (row.source != source)
            continue;
        if (out)
            for (int i = 0; i < 5; ++i)
                out[i] = row.items[i];
        return 1;
    }
    return 0;
}

// For example, 6147 gives 6192 and 6207. Either output may be null.
int tray_GetLinkedPair(WORD first, WORD* fourth, WORD* fifth)
{
    for (const TrayRow& row : kTrayRows) {
        if (row.items[0] != first)
            continue;
        if (fourth)
            *fourth = row.items[3];
        if (fifth)
            *fifth = row.items[4];
        return 1;
    }
    return 0;
}
