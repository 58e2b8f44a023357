// The booklet's arithmetic and its slot transform.
#include "render/compose/booklet_layout.h"

#include "render/compose/imposition.h"

// Works out which pages share a booklet part and a sheet side, and where each lands on the sheet.
// Page indexes start at 0 and ranges include their last page; a sheet carries four pages. A short
// first part, recognised by its first page being 0, is complete two pages early: with 5 sheets at
// 18 pages instead of 20.
int lay_BookletPartComplete(WORD first, WORD last, WORD sheets_per_part, int short_first_part)
{
    if (sheets_per_part == 0)
        return BOOKLET_PART_OPEN;
    const int part_pages = 4 * sheets_per_part;
    if (short_first_part && first == 0)
        return last + 1 >= part_pages - 2 ? BOOKLET_PART_COMPLETE : BOOKLET_PART_OPEN;
    return last - first + 1 >= part_pages ? BOOKLET_PART_COMPLETE : BOOKLET_PART_OPEN;
}

// Call it with null ranges first to learn how many entries the array needs. 26 pages with at most
// 4 sheets a part make 7 sheets in 2 parts: pages 0 to 15 on 4 sheets and 16 to 25 on 3.
int lay_SplitBooklet(WORD pages, int reverse, WORD largest, BookletRange* ranges)
{
    if (pages == 0 || largest == 0)
        return -1;
    const int sheets = (pages + 3) / 4;
    const int parts = (sheets + largest - 1) / largest;
    if (!ranges)
        return parts;
    const int base = sheets / parts, extra = sheets % parts;
    int first = 0;
    for (int i = 0; i < parts; ++i) {
        const int part_sheets = i < extra ? base + 1 : base;
        int last = first + 4 * part_sheets - 1;
        if (last > pages - 1)
            last = pages - 1;
        BookletRange& range = ranges[reverse ? parts - 1 - i : i];
        range.first = static_cast<WORD>(first);
        range.last = static_cast<WORD>(last);
        first = last + 1;
    }
    return 0;
}

int lay_BookletSlotPage(WORD first, WORD last, WORD side, DWORD binding, int slot, int order, int short_first_part)
{
    if (last < first || (slot != 0 && slot != 1))
        return -1;
    const int f = first, e = side;
    const int g = lay_BookletSideCount(first, last, short_first_part);
    if (e >= g)
        return -1;
    const bool shifted = short_first_part && f == 0;
    int u = e;
    // u feeds only the parity below, so the shift swaps the two slots of a side and leaves the
    // page numbers alone.
    if (order ? shifted && e != 0 : shifted && e == g - 1)
        u = e + 1;
    const bool outer = ((u & 1) != 0) ^ (binding == 1) ^ (slot == 1);
    // For f = 0, g = 4, binding 0 and no shift, side 0 holds pages 0 and 7 in slots 0 and 1 when
    // `order` is set, else 4 and 3; side 1 then holds 6 and 1, or 2 and 5.
    const int page = order ? (outer ? f + 2 * g - e - 1 : f + e) : (outer ? f + g - e - 1 : f + g + e);
    return page > last ? kBookletBlankSlot : page;
}

int lay_BookletSlotTransform(const BookletSlotParams* s, Transform* axis)
{
    if (!s || !axis)
        return -1;
    ImpositionParams q{};
    // A landscape page swaps its width and height, and its four edges move round with them.
    if (s->landscape) {
        q.page_width = s->page_height;
        q.page_height = s->page_width;
        q.page_left = s->page_bottom;
        q.page_top = s->page_right;
        q.page_right = s->page_top;
        q.page_bottom = s->page_left;
    } else {
        q.page_width = s->page_width;
        q.page_height = s->page_height;
        q.page_left = s->page_left;
        q.page_top = s->page_top;
        q.page_right = s->page_right;
        q.page_bottom = s->page_bottom;
    }
    // The sheet turned a quarter: its height runs along x, split at the fold.
    q.sheet_width = s->sheet_height;
    q.sheet_height = s->sheet_width;
    // With sheet_top 10000 and sheet_bottom 200 the fold is 5100; each slot gets the stretch on
    // its own side.
    const float fold = (s->sheet_top + s->sheet_bottom) / 2;
    if (s->slot) {
        q.class_b = 1;
        q.sheet_left = fold;
        q.sheet_right = s->sheet_top;
    } else {
        q.class_b = 2;
        q.sheet_left = s->sheet_bottom;
        q.sheet_right = fold;
    }
    q.sheet_top = s->sheet_right;
    q.sheet_bottom = s->sheet_left;
    q.class_b_values[0] = q.class_b_values[1] = s->sheet_height / 2 + s->option_value;
    q.class_a = s->class_a;
    q.scaling = 0;
    q.scale = 100;
    q.landscape = s->landscape;
    q.nup_landscape = s->nup_landscape;
    q.rotate_slots = s->nup_landscape != 0;
    q.duplex_kind = 0;
    q.class_c = 0;
    // Each slot is placed as if it were a sheet with a single page.
    q.pages_per_sheet = 1;
    q.columns = q.rows = 1;
    q.not_square = 0;
    q.placement_option = s->option_flag;
    q.class_d = s->alignment;
    q.class_e = s->class_e;
    q.class_e_values[0] = s->class_e_values[0];
    q.class_e_values[1] = s->class_e_values[1];
    q.margin_left = s->margin_left;
    q.margin_right = s->margin_right;
    q.margin_top = s->margin_top;
    q.margin_bottom = s->margin_bottom;
    Transform m{};
    if (lay_BuildPlacementTransform(&m, q, 1, 1, nullptr) != 0)
        return -1;
    // The half turn maps (x, y) to (width - x, height - y) in the turned sheet's measures, so it
    // must come before the quarter turn below.
    if (s->turn)
        geo_Multiply(&m, Transform{{-1, 0, 0, -1, q.sheet_width, q.sheet_height}});
    // Turns the sheet back upright: (x, y) becomes (sheet_height - y, x).
    geo_Multiply(&m, Transform{{0, 1, -1, 0, q.sheet_height, 0}});
    *axis = lay_ToEngineAxisExplicit(m, q.page_height, q.page_left, q.page_bottom, q.sheet_width);
    return 0;
}
