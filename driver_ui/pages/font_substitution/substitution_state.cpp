// The font substitution editor's state: the faces, the printer fonts and the table being edited.
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/pages/font_substitution/font_substitution.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide_string.h"

namespace {

// A table without any pair: the final zero alone (with the zero of an empty first text).
WCHAR* empty_table()
{
    // The memory comes from calloc because the table is released with std::free, like the tables
    // that replace it.
    return static_cast<WCHAR*>(std::calloc(2, sizeof(WCHAR)));
}

// The faces form a linked list, so each lookup walks from its head. A number past the end gives
// null, which FaceName passes on.
const FontFaceNode* face_node(const FontSubstitutionState* state, int face)
{
    if (state == nullptr || state->fonts == nullptr || face < 0)
        return nullptr;
    const FontFaceNode* node = state->fonts->faces;
    for (int i = 0; node != nullptr && i < face; ++i)
        node = node->next;
    return node;
}

// This also takes a state that is only partly built. The state goes last, because its members are
// read from it.
void free_state(FontSubstitutionState* state)
{
    if (state == nullptr)
        return;
    FreeFontNameList(state->fonts);
    std::free(state->face_index);
    std::free(state->table);
    std::free(state);
}

}  // namespace

int FaceCount(const FontSubstitutionState* state)
{
    return state != nullptr && state->fonts != nullptr ? state->fonts->face_count : 0;
}

int PrinterFontCount(const FontSubstitutionState* state)
{
    return state != nullptr && state->fonts != nullptr ? state->fonts->model_count : 0;
}

const WCHAR* FaceName(const FontSubstitutionState* state, int face)
{
    const FontFaceNode* node = face_node(state, face);
    return node != nullptr ? node->face_name : nullptr;
}

const WCHAR* PrinterFontName(const FontSubstitutionState* state, int index)
{
    // Index 1 is model_names[0]. Index 0, the TrueType choice, has no name here and gives null.
    if (index < 1 || index > PrinterFontCount(state))
        return nullptr;
    return state->fonts->model_names[index - 1];
}

int NextFontIndex(int index, int printer_font_count)
{
    // Of three fonts, 2 leads to 3 and 3 to 0. Without printer fonts the answer is always 0.
    return index >= printer_font_count || index < 0 ? 0 : index + 1;
}

void MatchFontSubstitutions(FontSubstitutionState* state)
{
    const int faces = FaceCount(state);
    for (int face = 0; face < faces; ++face) {
        // The index is cleared first because the defaults button matches again over old values. It
        // stays 0 when the table has no entry for the face or names a font the model lacks; the
        // table itself is not altered.
        state->face_index[face] = 0;
        const WCHAR* font = FindInStringList(state->table, FaceName(state, face));
        for (int index = 1; font != nullptr && index <= PrinterFontCount(state); ++index)
            if (lstrcmpW(font, PrinterFontName(state, index)) == 0) {
                state->face_index[face] = static_cast<WORD>(index);
                break;
            }
    }
}

int SetFaceFontIndex(FontSubstitutionState* state, int face, int index)
{
    const WCHAR* name = FaceName(state, face);
    if (name == nullptr || index < 0 || index > PrinterFontCount(state))
        return 0;
    // The merged list is a new block. The old one is freed only once the merge has succeeded, so a
    // failure leaves table and index as they were.
    WCHAR* merged = MergeStringLists(state->table, name, index == 0 ? nullptr : PrinterFontName(state, index));
    if (merged == nullptr)
        return 0;
    std::free(state->table);
    state->table = merged;
    state->face_index[face] = static_cast<WORD>(index);
    return 1;
}

int CreateFontSubstitutionState(HANDLE printer, DddContext* model, FontSubstitutionState** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    // Zeroed memory leaves the members null, so free_state can be called before all of them are
    // made.
    auto* state = static_cast<FontSubstitutionState*>(std::calloc(1, sizeof(FontSubstitutionState)));
    if (state == nullptr)
        return 0;
    state->fonts = BuildFontNameList(model);
    // The stored table, else the model's; a printer with neither starts from an empty one.
    state->table = GetFontSubTable(printer, model);
    if (state->table == nullptr)
        state->table = empty_table();
    const int faces = FaceCount(state);
    // The extra element keeps the request above zero. For a size of zero calloc may return null,
    // which would look like a failure on a desktop without faces.
    state->face_index = static_cast<WORD*>(std::calloc(static_cast<std::size_t>(faces) + 1, sizeof(WORD)));
    if (state->fonts == nullptr || state->table == nullptr || state->face_index == nullptr) {
        free_state(state);
        return 0;
    }
    MatchFontSubstitutions(state);
    *out = state;
    return 1;
}

void FreeFontSubstitutionState(SheetState* sheet)
{
    if (sheet == nullptr)
        return;
    free_state(sheet->font_substitution);
    // The cleared pointer lets the init slot and the destroy slot both call this without freeing
    // twice.
    sheet->font_substitution = nullptr;
}
