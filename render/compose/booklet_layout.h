// The booklet's arithmetic: how many sheet sides a run of pages folds into, when a part of a
// manually divided booklet is complete, how a document splits into parts, which page each of the
// two slots of a sheet side carries, and the transform that puts a page into its half of the
// sheet. Page indices count from 0; a short first part (the front cover printed alone) is two
// pages short.
#pragma once

#include "platform/win32/types.h"
#include "render/base/transform.h"

// A slot left blank.
constexpr SHORT kBookletBlankSlot = -100;

// lay_BookletPartComplete answers.
constexpr int BOOKLET_PART_COMPLETE = 1;
constexpr int BOOKLET_PART_OPEN = 2;

struct BookletRange {
    WORD first, last;
};

// A booklet page and the sheet it lands on, in dots. Rectangles run with y upwards from the
// bottom-left corner: bottom is the top margin, top the top margin plus the printable height.
struct BookletSlotParams {
    float page_width, page_height;
    float page_left, page_top, page_right, page_bottom;
    DWORD landscape;
    float sheet_width, sheet_height;
    float sheet_left, sheet_top, sheet_right, sheet_bottom;
    DWORD scaling;           // 0
    DWORD nup_landscape;
    float margin_left, margin_right, margin_top, margin_bottom;
    DWORD alignment;         // 0 to 4
    WORD x_resolution, y_resolution;
    float option_value;      // the gap beside the fold
    DWORD slot;              // non-zero: the half beyond the fold
    DWORD turn;              // non-zero: an extra half turn
    BYTE class_a;
    DWORD option_flag;
    DWORD class_e;
    float class_e_values[2];
};

// BOOKLET_PART_COMPLETE when pages `first` to `last` fill a part of `sheets_per_part` sheets,
// else BOOKLET_PART_OPEN (always for 0 sheets a part).
int lay_BookletPartComplete(WORD first, WORD last, WORD sheets_per_part, int short_first_part);
// The parts of `pages` pages at most `largest` sheets each, as even as they go; with `ranges`
// their pages too (from the last part backwards when `reverse`), and the answer 0. -1 for no
// pages or a largest part of 0.
int lay_SplitBooklet(WORD pages, int reverse, WORD largest, BookletRange* ranges);
// The page slot `slot` (0 or 1) of sheet side `side` carries in the booklet of pages `first` to
// `last`, kBookletBlankSlot past the last page; `order` puts the pages in reading order (the
// outer sheet first), `binding` is the booklet's binding (1 or 2). -1 for a side beyond the
// booklet or a slot other than 0 and 1.
int lay_BookletSlotPage(WORD first, WORD last, WORD side, DWORD binding, int slot, int order, int short_first_part);
// The engine axis of a page in its half of the sheet: the sheet turned a quarter, the page
// placed in the half the slot names beside the fold, turned back as the sheet is fed.
int lay_BookletSlotTransform(const BookletSlotParams* params, Transform* axis);
