// The bitmap toolkit of the pages: resource bitmaps and packed DIBs made into bitmaps of the
// display (8-bit pictures through a palette that every layer of one picture shares), the
// layer lists that composed pictures are made of, and mirrored copies for right-to-left pages.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/module.h"

// Result codes of the picture functions.
constexpr WORD PICTURE_OK = 0;
constexpr WORD PICTURE_BAD_ARGUMENT = 1;
constexpr WORD PICTURE_NO_MEMORY = 2;  // also: no palette
constexpr WORD PICTURE_NO_SETTING = 3;
constexpr WORD PICTURE_NO_RESOURCE = 5;
constexpr WORD PICTURE_FAILED = 6;

// One picture of a composed picture, at its top-left corner inside the control. A list ends
// with a layer whose bitmap is null.
struct BitmapLayer {
    HBITMAP bitmap;
    LONG x;
    LONG y;
};
static_assert(sizeof(BitmapLayer) == 16);

// Deletes every bitmap of the list and frees the list (GlobalAlloc'd).
void FreeGdiObjectArray(BitmapLayer* layers);

// The packed bitmap (header, colour table, bits) of resource bitmap `id` with its size, or null;
// the handle is given back with FreeBitmapResource.
const BITMAPINFOHEADER* FindBitmapResource(HINSTANCE module, int id, HGLOBAL* handle, DWORD* size);
void FreeBitmapResource(HGLOBAL handle);

// A palette of the picture's colours (biClrUsed entries, else 2^biBitCount), version 0x300;
// null for pictures of more than 8 bits or a failure.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header);
// A bitmap compatible with the window's DC holding the packed picture, made through the
// palette: null on any failure. The bits lie after the header and its colour table.
HBITMAP CreatePaletteBitmap(HWND window, const BITMAPINFOHEADER* header, const void* packed, HPALETTE palette);

// Resource bitmap `id`: an 8-bit picture through the palette (made when *palette is still
// null, so every layer of one picture shares the first), any other through LoadBitmapW.
// PICTURE_OK, PICTURE_NO_MEMORY (no palette), PICTURE_NO_RESOURCE or PICTURE_FAILED.
WORD LoadResourceBitmap(HINSTANCE module, HWND window, int id, HPALETTE* palette, HBITMAP* bitmap);
// The same for a packed picture of `size` bytes in memory; one whose header, colour table or
// bits do not lie inside it gives PICTURE_FAILED.
WORD CreateBitmapFromDib(HINSTANCE module, HWND window, const void* packed, DWORD size, HPALETTE* palette,
                         HBITMAP* bitmap);

// One-layer lists at (0, 0). PICTURE_OK, PICTURE_NO_MEMORY or PICTURE_FAILED (no control, no
// bitmap id, a picture that cannot be made).
WORD LoadCtrlBitmap(HINSTANCE module, HWND page, int ctrl_id, int bitmap_id, BitmapLayer** layers,
                    HPALETTE* palette);
// The bitmap id of the control's BitmapCtrlDesc in the page's tab (asked with UIM_GETTABID): a
// page that does not answer gives PICTURE_FAILED.
WORD LoadTabCtrlBitmap(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);
// The packed picture that the model data's info text `info_item` holds, made for the control.
// Info text 1 is the model's own picture.
constexpr WORD kModelPictureInfoText = 1;
WORD LoadModelInfoBitmap(HINSTANCE module, HWND ctrl, const SheetState* state, WORD info_item, BitmapLayer** layers,
                         HPALETTE* palette);

// A new bitmap of the same size with the picture mirrored left to right; null on failure.
HBITMAP MirrorBitmap(HBITMAP bitmap);
