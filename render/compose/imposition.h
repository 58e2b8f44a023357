// The imposition: where each page of a document lands on its sheet side. The sheet placement
// becomes the imposition parameters in dots, and those a placement transform per page slot
// (pages per sheet, scaling, binding margins, image shift, alignment, half turns, back sides)
// and its slot rectangle; the transform becomes the engine's axis, so that a page drawn in
// device pixels of its printable area lands in its slot.
//
// The placement transform and its rectangles work with the y axis upwards and the origin at the
// bottom-left corner of the page or the sheet: N-up row 0 is the sheet's bottom row.
#pragma once

#include "platform/win32/types.h"
#include "render/base/transform.h"
#include "render/job_records.h"

struct PDEV;

// The sheet placement in dots, as one page is placed.
struct ImpositionParams {
    float page_width, page_height;  // the document paper, turned when the page is landscape
    float page_left, page_top, page_right, page_bottom;  // its printable rectangle
    float sheet_width, sheet_height;                     // the output paper
    float sheet_left, sheet_top, sheet_right, sheet_bottom;
    BYTE class_a;            // half turn
    DWORD scaling;
    DWORD scale;             // per cent
    DWORD landscape;         // of the document paper
    DWORD zero;
    DWORD nup_landscape;
    DWORD duplex_kind;       // 0 simplex, 1 short edge, 2 long edge
    DWORD class_c;           // order of the pages in the grid
    SHORT pages_per_sheet;
    DWORD not_square;
    WORD columns, rows;
    DWORD rotate_slots;
    DWORD class_b;           // binding edge 1 to 4
    float class_b_values[2]; // front and back binding margin
    DWORD placement_option;  // 0: move the whole printable rectangle; else only one edge
    DWORD class_d;           // alignment 0 to 4
    float margin_left, margin_right, margin_top, margin_bottom;  // the document's margins
    DWORD class_e;           // image shift
    float class_e_values[2];
};

// The grid of pages per sheet as one page is placed in it.
struct GridRecord {
    WORD pages_per_sheet;
    DWORD class_c;
    DWORD nup_landscape;
    WORD columns, rows;
    DWORD rotate_slots;
    int order_state;         // 0 to 7
};

// A rectangle of the imposition, four whole dots.
struct CellRectangle {
    LONG left, top, right, bottom;
};

// Tenths of a millimetre to dots with the placement's resolution: axis 1 horizontal, axis 0
// vertical. lay_ToDots leaves `out` alone and answers -1 for a resolution of 0.
int lay_ToDots(const SheetPlacement* placement, LONG value, int axis, float* out);
float lay_ToDotsF(const SheetPlacement* placement, LONG value, int axis);
LONG lay_ToDotsInt(const SheetPlacement* placement, LONG value, int axis);

// 0, or -1 for a missing argument.
int lay_BuildImpositionParams(ImpositionParams* out, const SheetPlacement* placement);
// The transform of page n (from 1) on side s (1 front, 2 back) and, when asked for, its cell
// in y-down dots of the sheet. `params` is taken as a copy. 0.
int lay_BuildPlacementTransform(Transform* out, const ImpositionParams& params, int page, int side,
                                CellRectangle* cell);
// Whether class A turns a page of this orientation half round.
bool lay_ClassARotates(BYTE class_a, DWORD landscape);
// The engine axis of a placement transform: the page's device pixels moved onto the page, flipped
// upwards, placed, and flipped back down within the sheet.
Transform lay_ToEngineAxis(const ImpositionParams& params, const Transform& placement);
Transform lay_ToEngineAxisExplicit(const Transform& placement, float page_height, float printable_left,
                                   float printable_bottom, float sheet_height);
// The axis turned half round on the output paper.
Transform lay_Rotate180OnSheet(const SheetPlacement* placement, const Transform& axis);
// Whether the paper comes turned from its tray: by the tray's paper feed and setting 438, or
// setting 1352 for any tray but manual feed.
int lay_PaperFeedFlag(PDEV* pdev, const SheetPlacement* placement);

// The engine axis of slot 0 to 31 on side 0 or 1, a back side turned half round where the
// paper comes back turned. 0; -1 for a missing argument, a slot of 32 or more or another side.
int lay_PageTransform(Transform* axis, const SheetPlacement* placement, int slot, int side, PDEV* pdev);
// The same for the page about to be drawn: its slot is the count of pages already on the side.
int job_PageTransform(PDEV* pdev, Transform* axis);
// The cell of a slot in y-down dots of the sheet, truncated. 0 or -1 as lay_PageTransform.
int lay_SlotRectangle(CellRectangle* out, const SheetPlacement* placement, int slot, int side);
int job_SlotRectangle(PDEV* pdev, CellRectangle* out, int slot);

// A 1:1 page on the output paper, for the page frames of a sheet side.
int lay_UnitPageTransform(PDEV* pdev, Transform* axis);
// The current slot on the output paper moved by (x, y) dots; `landscape` as the page runs.
int lay_OffsetPageTransform(PDEV* pdev, Transform* axis, LONG x, LONG y, DWORD landscape);
// The axis of the marks the user-interface module draws at an origin of its own (the watermark
// and stamp placements), half turned where the sheet is.
int lay_SetMarkOrigin(PDEV* pdev, Transform* axis, LONG x, LONG y, DWORD landscape);
// 1 when the current page runs across its sheet side.
int job_IsFlippedSide(PDEV* pdev);
// The sheet sides of a booklet of pages `first` to `last` (from 0); a short first part (the
// front cover printed alone) is two pages short.
WORD lay_BookletSideCount(WORD first, WORD last, int short_first_part);
