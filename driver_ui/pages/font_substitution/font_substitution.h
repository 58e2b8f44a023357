// The font substitution table (dialog 23, template 513): each TrueType face of the desktop with
// the printer font printed in its place, kept as the printer's "FontSubTable" data.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_tables.h"

struct FontNameList;

// The controls.
constexpr int kSubstitutionList = 1223;
constexpr int kPrinterFontCombo = 1268;
constexpr int kSubstitutionOk = 1307;
constexpr int kSubstitutionCancel = 1308;
constexpr int kSubstitutionDefaults = 1309;
// The list's second column, in dialog units.
constexpr int kSubstitutionTabStop = 135;
// Strings: the entry that keeps a face as TrueType; the failed write.
constexpr int kKeepTrueTypeString = 81;
constexpr int kTableNotSavedMessage = 495;

// The editor's state, kept in the sheet state while the editor is open.
struct FontSubstitutionState {
    FontNameList* fonts;  // the desktop's TrueType faces and the model's printer fonts
    WORD* face_index;     // one per face: 0 none, 1 to n the printer font
    WCHAR* table;         // pairs (face, printer font) ended by one more zero; std::free
};

// The state for the sheet's printer: the faces, the stored table (else the model's, else an
// empty one) and the printer fonts, each face matched to its printer font. 1, or 0 with nothing
// made.
int CreateFontSubstitutionState(HANDLE printer, DddContext* model, FontSubstitutionState** out);
// Frees the sheet's editor state, if any.
void FreeFontSubstitutionState(SheetState* state);
// Each face's index: the position of its table entry's printer font among the printer fonts.
void MatchFontSubstitutions(FontSubstitutionState* state);
// The face takes the printer font `index` (0 none); the table follows. 1, or 0.
int SetFaceFontIndex(FontSubstitutionState* state, int face, int index);
// The index after `index` among n printer fonts, 0 after the last.
int NextFontIndex(int index, int printer_font_count);
int PrinterFontCount(const FontSubstitutionState* state);
int FaceCount(const FontSubstitutionState* state);
const WCHAR* FaceName(const FontSubstitutionState* state, int face);
const WCHAR* PrinterFontName(const FontSubstitutionState* state, int index);  // 1 to n

// The dialog procedure, its slots and item handlers.
INT_PTR FontSubstitutionDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR FontSubstitutionInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR SubstitutionListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
LONG_PTR PrinterFontComboHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
LONG_PTR SubstitutionOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor);
LONG_PTR SubstitutionCancelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                   const CtrlInfo* ctrl, void* descriptor);
LONG_PTR SubstitutionDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor);

extern const CtrlTable kFontSubstitutionTable;
