// Font faces of the pages: the list of the desktop's TrueType families and the model's font
// names, and the face a model (device) font is shown with.
#pragma once

struct DddContext;

#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/module.h"

// One TrueType family of the desktop.
struct FontFaceNode {
    FontFaceNode* next;
    WCHAR* face_name;  // owned
    LOGFONTW* font;    // owned copy, lfWidth 0
};

constexpr int kModelFontNameChars = 32;

// The families of the desktop (in the order the enumeration gives them) and the model's font
// names in 32-character slots. Everything is the list's own.
struct FontNameList {
    WORD face_count;
    FontFaceNode* faces;
    WORD model_count;
    WCHAR (*model_names)[kModelFontNameChars];
};
static_assert(sizeof(FontNameList) == 32);

// The EnumFontFamiliesW callback that fills a FontNameList (the LPARAM): TrueType families are
// appended to the face chain, others skipped. 0 (ending the enumeration) when memory runs out.
int CollectTrueTypeFace(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD font_type, LPARAM list);
// The desktop's TrueType families, then the names of the model's font records in their order
// (at most 31 characters each, a name like the one before it left out). Null on failure.
FontNameList* BuildFontNameList(DddContext* model);
// Frees the list with everything it holds.
void FreeFontNameList(FontNameList* list);

// The face a model font is shown with, into `face` (LF_FACESIZE characters with the
// terminator): the model's override
// when it gives one, else string 733 for the font named by string 731, 734 for that of 732,
// and 735 for any other. 1, or 0 when the face cannot be had.
int MapModelFontFace(HINSTANCE resources, WCHAR* face, const WCHAR* model_font_name, const WCHAR* override_face);
