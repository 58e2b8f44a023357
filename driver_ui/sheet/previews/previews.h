// The pictures that follow the current settings: the printer with its options from the model
// data, the colour mode, the page layout (pages per sheet, poster, booklet), the colour
// adjustment over a sample picture, the output and the small icons beside some settings. Each
// preview is a layer list (bitmap_toolkit.h) built afresh on every paint from the page's
// current copy of the settings; nothing is cached but the colour sample.
//
// Results are the picture codes: PICTURE_OK, PICTURE_BAD_ARGUMENT, PICTURE_NO_MEMORY,
// PICTURE_NO_SETTING, PICTURE_MODEL_DATA, PICTURE_NO_RESOURCE or PICTURE_FAILED; a failed
// preview leaves its control empty.
#pragma once

#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"
#include "driver_ui/sheet/msg_context.h"

constexpr WORD PICTURE_MODEL_DATA = 4;

// The fixed preview controls and the controls of the layout preview.
constexpr int kPrinterPictureCtrl = 1187;
constexpr int kOptionsPictureCtrl = 1310;  // the device options only
constexpr int kModelPictureCtrl = 1217;
constexpr int kColorAdjustCtrl = 1282;
constexpr int kColorModeCtrl = 1285;
constexpr int kLayoutPlaceholderCtrl = 3620;
constexpr int kSampleBitmap = 373;

// One layer appended at (x, y), the list grown as needed (room for 10, then 5 more whenever
// fewer than two slots are free): PICTURE_OK or PICTURE_NO_MEMORY (the bitmap then deleted).
WORD AddPreviewLayer(BitmapLayer** layers, int* room, HBITMAP bitmap, LONG x, LONG y);

// ---- The model data's picture of the printer (controls 1187 and 1310) -----------------------------

// One condition of a picture record against the page's settings: 0 holds, 1 does not, -1 the
// setting cannot be read, -2 a missing argument.
struct DddElement;
int EvalPreviewCondition(DddContext* model, const void* devmode, const void* settings, DddElement* condition);
// Whether the record's conditions show it (walked group by group); -1 and -2 as above.
int EvalPictureConditions(DddContext* model, int ctrl_id, const void* devmode, const void* settings,
                          DddElement* conditions, WORD count);
WORD BuildModelPreviewLayers(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);

// ---- The colour mode (control 1285) ----------------------------------------------------------------

// The bitmap of the settings' colour mode, or 0 for none; `offers_two` whether the sheet's
// option list of the colour mode offers the value 2.
int ColorModeBitmap(LONG color_mode, LONG quality, LONG halftone, LONG matching, bool offers_two);
WORD BuildColorModePreview(HINSTANCE module, HWND control, int ctrl_id, void* devmode, BitmapLayer** layers,
                           HPALETTE* palette);

// ---- The layout (the placeholder 3620 and the controls over it) -----------------------------------

struct LayoutPreviewState;
// The bitmap of the layout preview for the state, or 0 for none.
int LayoutBitmap(const LayoutPreviewState& state);
WORD LayoutPreviewLoader(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);
// The handler of the layout preview controls (1186, 1212, 1534, 1556).
LONG_PTR LayoutPreviewItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);

// ---- The colour adjustment (control 1282) ---------------------------------------------------------

// The sample (bitmap 373) kept by the sheet while the page with the control is active.
struct ColorSample {
    HGLOBAL resource;
    const BITMAPINFOHEADER* picture;  // the locked resource
    BITMAPINFOHEADER* adjusted;       // header and colour table, written by each preview
    DWORD colours;
};
WORD LoadColorSample(HINSTANCE module, HWND page);
void FreeColorSample(HWND page);
// The same by the sheet, when it ends while the page is still active.
void FreeSheetColorSample(SheetState* state);
// The sample's colours 2 to 127 through the adjustments of the settings into `sample->adjusted`.
WORD AdjustColorSample(const void* devmode, const void* settings, ColorSample* sample);
WORD BuildColorAdjustPreview(HINSTANCE module, HWND control, HWND page, int ctrl_id, void* devmode,
                             BitmapLayer** layers, HPALETTE* palette);

// ---- The output (bitmap controls whose descriptor names the loader) -------------------------------

struct OutputState {
    WORD f, g, o, t, s, b, k, p, q;
};
struct OutputIndices {
    WORD i[5];
};
constexpr WORD kNoOutputLayer = 0x7FFF;
// Paper size, orientation and the output settings mapped to the state, and the five indices.
OutputState MapOutputState(LONG orientation, LONG feed, LONG paper, LONG staple, LONG punch, LONG edge, LONG shift,
                           LONG punch_edge);
OutputIndices ComputeOutputIndices(const OutputState& state);
// An entry of the output tables: a bitmap at (x, y) inside the control.
struct OutputEntry {
    DWORD bitmap_id;
    BYTE x;
    BYTE y;
    BYTE source;
    BYTE reserved;
};
static_assert(sizeof(OutputEntry) == 8);
// The entry of table n (0 to 7) at the index, or null past the table.
const OutputEntry* OutputTableEntry(int table, WORD index);
WORD OutputPreviewLoader(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);

// ---- The setting icons (controls 1199, 1205, 1508 and 1531) ---------------------------------------

// The icon of the control for the settings, or 0 for none.
int SettingIconFor(int ctrl_id, LONG first, LONG second);
// 0 shown, 1 no icon for the value, 3 a setting unreadable, 5 the icon missing.
int ShowSettingIcon(HINSTANCE module, HWND page, void* devmode, int ctrl_id);

// ---- The controls ----------------------------------------------------------------------------------

// The handler of the fixed preview controls and the setting icons; answers 0.
LONG_PTR PreviewItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
// The subclassed fixed preview controls (those without a CtrlInfo property): WM_PAINT draws the
// preview of the control's id, WM_ERASEBKGND captures its background as the id says and answers
// 1; every other message goes on to the previous procedure. Other ids paint nothing.
LRESULT FixedPreviewCtrlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
