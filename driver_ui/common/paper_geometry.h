// The geometry of papers as the pages show it (tenths of a millimetre): a paper's size, its
// printable area and margins, and the zoom that fits one paper's content onto another.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/types.h"

struct DddContext;
struct DddPaperRecord;

// The printable area of the paper of its model record: a user-defined paper's size less the
// record's margins, held between its third and fourth size pairs; any other the third pair.
// 1, or 0 when a size cannot be read.
int GetPrintableArea(const void* devmode, const void* settings, const DddPaperRecord* record, WORD paper,
                     LONG* width, LONG* height);
// A paper's size, printable size and margins (left and bottom, right and top); each output may
// be null. The free size's own size, the form database's forms (codes of 512 and above, on
// models with a form list), else the model's paper record. 1, or 0.
int GetPaperGeometry(DddContext* model, const void* devmode, const void* settings, WORD paper, SIZEL* size,
                     SIZEL* printable, POINTL* left_bottom, POINTL* right_top);
// The percentage that fits the source paper's content (its printable area, or the whole paper
// with FuncID 383) onto the target, less a binding gutter and grown by a poster's pages,
// rounded: 1 with the percentage, or 0 when a setting or size cannot be read.
int FitZoomPercent(DddContext* model, const void* devmode, const void* settings, WORD source, WORD target,
                   LONG* percent);
