// CollectTrueTypeFace, FreeFontNameList and MapModelFontFace.
#include "driver_ui/common/font_faces.h"

#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/ddd_types.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

// The model fonts with faces of their own, and the face of every other one.
constexpr UINT kFirstModelFont = 731;
constexpr UINT kFirstModelFontFace = 733;
constexpr UINT kSecondModelFont = 732;
constexpr UINT kSecondModelFontFace = 734;
constexpr UINT kOtherModelFontFace = 735;
constexpr WORD kFontRecordKind = 11;

// Also takes a half-built node: nodes come zero-filled, so a part that was not allocated is null,
// which GlobalFree ignores.
void free_node(FontFaceNode* node)
{
    GlobalFree(node->face_name);
    GlobalFree(node->font);
    GlobalFree(node);
}

// The model's font names after the list's faces: false when a record cannot be read.
bool add_model_names(DddContext* model, FontNameList* list)
{
    // A model without font records is no failure: model_names stays null and the count 0.
    const WORD count = ddd_GetRecordCount(&model->primary, kFontRecordKind);
    if (count == 0)
        return true;
    // One slot for each record, enough even when no name repeats.
    list->model_names = static_cast<WCHAR(*)[kModelFontNameChars]>(
        GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * kModelFontNameChars * sizeof(WCHAR)));
    if (list->model_names == nullptr)
        return false;
    // Position moves on with each record, model_count only with a name that is kept. For the names
    // A, A, B the second A is cleared from slot 1, B takes that slot, and position 4, past the
    // last record, ends the loop with a count of 2.
    for (WORD position = 1; list->model_count < count; ++position) {
        DddRecord* record = nullptr;
        const WORD code = ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kFontRecordKind, position,
                                               &record);
        if (code == DDD_ABSENT)
            break;
        if (code != DDD_OK || record == nullptr)
            return false;
        const WCHAR* name = reinterpret_cast<const DddFontRecord*>(record)->name.text;
        WCHAR* slot = list->model_names[list->model_count];
        lstrcpynW(slot, name != nullptr ? name : u"", kModelFontNameChars);
        // Compared after the cut to 31 characters, so names that differ only beyond that count as
        // repeats. Only the neighbour before is looked at: A, B, A keeps all three.
        const bool repeated = list->model_count > 0 && lstrcmpW(slot, list->model_names[list->model_count - 1]) == 0;
        if (!repeated)
            ++list->model_count;
        else
            slot[0] = 0;
        // The name is read out of the record, so the record is released only after the copy and
        // the comparison.
        ddd_FreeRecordByKind(&record, kFontRecordKind);
    }
    return true;
}

}  // namespace

FontNameList* BuildFontNameList(DddContext* model)
{
    if (model == nullptr)
        return nullptr;
    // The zero fill gives the empty chain and zero counts that the callback, add_model_names and
    // FreeFontNameList start from.
    auto* list = static_cast<FontNameList*>(GlobalAlloc(GPTR, sizeof(FontNameList)));
    if (list == nullptr)
        return nullptr;
    HDC desktop = GetDC(nullptr);
    // EnumFontFamiliesW returns the callback's last answer, so a 0 from CollectTrueTypeFace
    // arrives here as a failed enumeration.
    const bool enumerated = desktop != nullptr && EnumFontFamiliesW(desktop, nullptr, CollectTrueTypeFace,
                                                                    reinterpret_cast<LPARAM>(list)) != 0;
    if (desktop != nullptr)
        ReleaseDC(nullptr, desktop);
    if (!enumerated || !add_model_names(model, list)) {
        FreeFontNameList(list);
        return nullptr;
    }
    return list;
}

int CollectTrueTypeFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD font_type, LPARAM list_address)
{
    auto* list = reinterpret_cast<FontNameList*>(list_address);
    if (font == nullptr || list == nullptr)
        return 0;
    // Answering 1 skips this family and keeps the enumeration going; 0 would end it and fail the
    // whole list.
    if ((font_type & TRUETYPE_FONTTYPE) == 0)
        return 1;
    auto* node = static_cast<FontFaceNode*>(GlobalAlloc(GPTR, sizeof(FontFaceNode)));
    const int chars = lstrlenW(font->lfFaceName);
    if (node != nullptr) {
        node->face_name = static_cast<WCHAR*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(chars) + 1) * sizeof(WCHAR)));
        node->font = static_cast<LOGFONTW*>(GlobalAlloc(GPTR, sizeof(LOGFONTW)));
    }
    if (node == nullptr || node->face_name == nullptr || node->font == nullptr) {
        if (node != nullptr)
            free_node(node);
        return 0;
    }
    // The terminator is not copied: it is the zero left in the extra character of the zero-filled
    // block.
    std::memcpy(node->face_name, font->lfFaceName, static_cast<std::size_t>(chars) * sizeof(WCHAR));
    *node->font = *font;
    // With width 0 GDI picks the width that suits the height, so the copy can be used at another
    // size without distortion.
    node->font->lfWidth = 0;
    // Walks the links themselves, so an empty chain needs no case of its own and the new node
    // lands last, in enumeration order.
    FontFaceNode** end = &list->faces;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = node;
    ++list->face_count;
    return 1;
}

void FreeFontNameList(FontNameList* list)
{
    if (list == nullptr)
        return;
    for (FontFaceNode* node = list->faces; node != nullptr;) {
        // The link is read before its node is freed.
        FontFaceNode* next = node->next;
        free_node(node);
        node = next;
    }
    GlobalFree(list->model_names);
    GlobalFree(list);
}

int MapModelFontFace(HINSTANCE resources, WCHAR* face, const WCHAR* model_font_name, const WCHAR* override_face)
{
    if (face == nullptr)
        return 0;
    face[0] = 0;
    if (override_face != nullptr && override_face[0] != 0) {
        lstrcpynW(face, override_face, LF_FACESIZE);
        return 1;
    }
    WCHAR first[kModelFontNameChars + 1] = {}, second[kModelFontNameChars + 1] = {};
    LoadStringW(resources, kFirstModelFont, first, kModelFontNameChars + 1);
    LoadStringW(resources, kSecondModelFont, second, kModelFontNameChars + 1);
    UINT chosen = kOtherModelFontFace;
    // The check for an empty string keeps a name that could not be loaded from matching a font
    // with an empty name. A null font name falls through to string 735.
    if (model_font_name != nullptr && first[0] != 0 && lstrcmpW(model_font_name, first) == 0)
        chosen = kFirstModelFontFace;
    else if (model_font_name != nullptr && second[0] != 0 && lstrcmpW(model_font_name, second) == 0)
        chosen = kSecondModelFontFace;
    return LoadStringW(resources, chosen, face, LF_FACESIZE) > 0 ? 1 : 0;
}
