// Paper frames. Frame A follows the first rule that applies: the form named in the DEVMODE,
// an explicit size, dmPaperSize, the model's default paper. Frame B is the output paper the
// settings ask for, else the model's paper of frame A, else the model's default paper. Frames
// made from a model paper put its top margin at the top, as forms and GDIINFO do.
#include "render/frontend/paper_frames.h"

#include <cstdlib>
#include <string_view>

#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "platform/win32/devmode.h"
#include "platform/win32/global_memory.h"
#include "render/base/printer_forms.h"
#include "render/base/units.h"
#include "render/frontend/pdev_access.h"
#include "render/setting_ids.h"

namespace {

constexpr WORD kPaperKind = 10;
// The model's custom paper: its margins and printable range serve every paper of no model size.
constexpr WORD kCustomPaperIds[] = {262, 256};
constexpr WORD kInfoAlignment = 10;  // 16-bit
constexpr LONG kNearTenths = 10;     // 1 mm

struct Margins {
    LONG left, right, top, bottom;  // tenths of a millimetre
};

const DddPaperRecord* as_paper(const DddRecord* record)
{
    return record && record->kind == kPaperKind ? reinterpret_cast<const DddPaperRecord*>(record) : nullptr;
}

bool is_fixed_size(const DddPaperRecord* paper)
{
    return paper->pair_a.width == paper->pair_b.width && paper->pair_a.height == paper->pair_b.height;
}

DddRecord* paper_by_id(const PDEV* pdev, WORD id)
{
    DddRecord* record = nullptr;
    if (id == 0 ||
        ddd_GetRecordById(DDD_SHORT, pdev->model_primary, pdev->model_base, kPaperKind, id, 0, &record) != DDD_OK)
        return nullptr;
    return record;
}

// The first model paper for which `match` holds.
template <typename Match>
DddRecord* find_paper(const PDEV* pdev, Match match)
{
    const WORD count = ddd_GetRecordCount(pdev->model_primary, kPaperKind);
    for (WORD position = 1; position <= count; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_SHORT, pdev->model_primary, pdev->model_base, kPaperKind, position, &record) !=
            DDD_OK)
            continue;
        if (as_paper(record) && match(*as_paper(record)))
            return record;
        ddd_FreeRecordByKind(&record, kPaperKind);
    }
    return nullptr;
}

DddRecord* paper_by_name(const PDEV* pdev, const WCHAR* name)
{
    if (!name || !name[0])
        return nullptr;
    return find_paper(pdev, [&](const DddPaperRecord& p) {
        return p.name.text && std::u16string_view(p.name.text) == std::u16string_view(name);
    });
}

// The model paper of a printer's form: by the form's paper id, then by its name.
DddRecord* paper_of_form(const PDEV* pdev, const WCHAR* form_name)
{
    DddRecord* paper = paper_by_id(pdev, static_cast<WORD>(prn_FindFormIndex(pdev->printer, form_name)));
    return paper ? paper : paper_by_name(pdev, form_name);
}

void set_name(PaperFrame* frame, const WCHAR* name)
{
    int i = 0;
    for (; name && name[i] != 0 && i < kFormNameChars - 1; ++i)
        frame->form_name[i] = name[i];
    for (; i < kFormNameChars; ++i)
        frame->form_name[i] = 0;
}

Margins paper_margins(const DddPaperRecord* paper, bool none)
{
    if (none)
        return Margins{0, 0, 0, 0};
    return Margins{paper->margin_lb.width, paper->margin_rt.width, paper->margin_rt.height, paper->margin_lb.height};
}

void set_geometry(PaperFrame* frame, LONG width, LONG height, const Margins& m)
{
    frame->width = width;
    frame->height = height;
    frame->left = TenthsToUnits(m.left);
    frame->right = width - TenthsToUnits(m.right);
    frame->top = TenthsToUnits(m.top);
    frame->bottom = height - TenthsToUnits(m.bottom);
}

// A frame of a model paper's margins, in a size given in units; the frame keeps the record.
void frame_of_paper(const PDEV* pdev, DddRecord* record, LONG width, LONG height, PaperFrame* frame)
{
    const DddPaperRecord* paper = as_paper(record);
    set_geometry(frame, width, height, paper_margins(paper, pdev_Number(pdev, FUNC_NO_MARGINS) == 1));
    // The name is the printer's form of the paper, or the paper's own.
    FormBlock* form = nullptr;
    if (prn_GetFormByIndex(pdev->printer, record->id, &form) == PRN_DONE) {
        set_name(frame, form->name);
        GlobalFree(form);
    } else {
        set_name(frame, paper->name.text);
    }
    frame->paper = record;
}

void frame_of_fixed_paper(const PDEV* pdev, DddRecord* record, PaperFrame* frame)
{
    const DddPaperRecord* paper = as_paper(record);
    frame_of_paper(pdev, record, TenthsToUnits(paper->pair_a.width), TenthsToUnits(paper->pair_a.height), frame);
}

// A paper of no model size, given in micrometres: a form of that index, name or size when the
// form database is on, else the margins of the model's custom paper.
bool custom_frame(const PDEV* pdev, LONG width_um, LONG height_um, const WCHAR* name, PaperFrame* frame)
{
    const LONG width = MicronsToUnits(width_um), height = MicronsToUnits(height_um);
    if (pdev->trailer.formDb != 0) {
        FORM_INFO_1W* forms = nullptr;
        DWORD needed = 0, count = 0;
        if (EnumPrinterForms(pdev->printer, &forms, &needed, &count) == 1) {
            // dmPaperSize names a form of the database only when it is one of the user's: the
            // built-in forms are the model's papers.
            const WORD index = static_cast<WORD>(pdev_Number(pdev, FUNC_DM_PAPER_SIZE));
            const FORM_INFO_1W* hit =
                index >= 1 && index <= count && forms[index - 1].Flags == FORM_USER ? &forms[index - 1] : nullptr;
            for (DWORD i = 0; !hit && name && name[0] && i < count; ++i)
                if (forms[i].pName && std::u16string_view(forms[i].pName) == std::u16string_view(name))
                    hit = &forms[i];
            for (DWORD i = 0; !hit && i < count; ++i)
                if (forms[i].Size.cx == width_um && forms[i].Size.cy == height_um)
                    hit = &forms[i];
            if (hit) {
                const RECTL& area = hit->ImageableArea;
                frame->width = width;
                frame->height = height;
                frame->left = MicronsToUnits(area.left);
                frame->right = MicronsToUnits(area.right);
                frame->top = MicronsToUnits(area.top < area.bottom ? area.top : area.bottom);
                frame->bottom = MicronsToUnits(area.top < area.bottom ? area.bottom : area.top);
                set_name(frame, hit->pName);
                frame->paper = nullptr;
            }
            GlobalFree(forms);
            if (hit)
                return true;
        }
    }
    DddRecord* record = nullptr;
    for (WORD id : kCustomPaperIds)
        if (!record)
            record = paper_by_id(pdev, id);
    if (!record)
        return false;
    const DddPaperRecord* custom = as_paper(record);
    Margins m = paper_margins(custom, pdev_Number(pdev, FUNC_NO_MARGINS) == 1);
    const LONG w = width_um / 100, h = height_um / 100;
    // A paper beyond the largest printable size keeps exactly that size; the left and bottom
    // margins take the odd tenth.
    const LONG grow_x = w - (custom->pair_d.width + m.left + m.right);
    if (grow_x > 0) {
        m.left += (grow_x + 1) / 2;
        m.right += grow_x / 2;
    }
    const LONG grow_y = h - (custom->pair_d.height + m.bottom + m.top);
    if (grow_y > 0) {
        m.bottom += (grow_y + 1) / 2;
        m.top += grow_y / 2;
    }
    const LONG alignment = static_cast<SHORT>(ddd_GetInfoValue(pdev->model_primary, kInfoAlignment, 2, 0));
    if (alignment > 1) {
        m.right += w % alignment;
        m.top += h % alignment;
    }
    set_geometry(frame, width, height, m);
    set_name(frame, name);
    frame->paper = nullptr;
    ddd_FreeRecordByKind(&record, kPaperKind);
    return true;
}

bool frame_a_by_form_name(const PDEV* pdev, PaperFrame* frame)
{
    FORM_INFO_1W* form = nullptr;
    if (prn_GetFormByName(pdev->printer, pdev_Text(pdev, FUNC_DM_FORM_NAME), &form) != PRN_DONE)
        return false;
    bool made = false;
    DddRecord* record = paper_of_form(pdev, form->pName);
    if (record && is_fixed_size(as_paper(record))) {
        frame_of_paper(pdev, record, MicronsToUnits(form->Size.cx), MicronsToUnits(form->Size.cy), frame);
        set_name(frame, form->pName);
        made = true;
    } else {
        ddd_FreeRecordByKind(&record, kPaperKind);
        made = custom_frame(pdev, form->Size.cx, form->Size.cy, form->pName, frame);
    }
    GlobalFree(form);
    return made;
}

bool frame_a_by_size(const PDEV* pdev, PaperFrame* frame)
{
    const LONG width = pdev_Short(pdev, FUNC_DM_PAPER_WIDTH), height = pdev_Short(pdev, FUNC_DM_PAPER_LENGTH);
    DddRecord* record = find_paper(pdev, [&](const DddPaperRecord& p) {
        return std::abs(p.pair_a.width - width) <= kNearTenths && std::abs(p.pair_a.height - height) <= kNearTenths;
    });
    if (record && is_fixed_size(as_paper(record))) {
        frame_of_fixed_paper(pdev, record, frame);
        return true;
    }
    ddd_FreeRecordByKind(&record, kPaperKind);
    return custom_frame(pdev, width * 100, height * 100, u"", frame);
}

bool frame_a_by_paper_size(const PDEV* pdev, PaperFrame* frame)
{
    const WORD id = static_cast<WORD>(pdev_Short(pdev, FUNC_DM_PAPER_SIZE));
    DddRecord* record = paper_by_id(pdev, id);
    if (record && is_fixed_size(as_paper(record))) {
        frame_of_fixed_paper(pdev, record, frame);
        return true;
    }
    ddd_FreeRecordByKind(&record, kPaperKind);
    FormBlock* form = nullptr;
    if (prn_GetFormByIndex(pdev->printer, id, &form) != PRN_DONE)
        return false;
    const bool made = custom_frame(pdev, form->form.Size.cx, form->form.Size.cy, form->name, frame);
    GlobalFree(form);
    return made;
}

bool frame_of_default(const PDEV* pdev, PaperFrame* frame)
{
    DddRecord* record = pf_DefaultPaper(pdev);
    if (!record)
        return false;
    frame_of_fixed_paper(pdev, record, frame);
    return true;
}

bool resolve_frame_a(PDEV* pdev)
{
    PaperFrame& a = pdev->frame_a;
    a = PaperFrame{};
    const DWORD fields = static_cast<DWORD>(pdev_Number(pdev, FUNC_DM_FIELDS));
    if ((fields & DM_FORMNAME) && frame_a_by_form_name(pdev, &a))
        return true;
    if ((fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) && frame_a_by_size(pdev, &a))
        return true;
    if ((fields & DM_PAPERSIZE) && frame_a_by_paper_size(pdev, &a))
        return true;
    return frame_of_default(pdev, &a);
}

// Frame B from the output paper the settings name: the printer's form of it gives the size, the
// paper its margins and name.
bool frame_b_by_output_paper(const PDEV* pdev, PaperFrame* frame)
{
    const WORD id = static_cast<WORD>(pdev_Number(pdev, FUNC_OUTPUT_PAPER));
    if (id == kOutputPaperOfDocument)
        return false;
    DddRecord* record = paper_by_id(pdev, id);
    if (!record)
        return false;
    const DddPaperRecord* paper = as_paper(record);
    LONG width_um = 0, height_um = 0;
    FormBlock* by_id = nullptr;
    FORM_INFO_1W* by_name = nullptr;
    if (prn_GetFormByIndex(pdev->printer, id, &by_id) == PRN_DONE) {
        width_um = by_id->form.Size.cx;
        height_um = by_id->form.Size.cy;
        GlobalFree(by_id);
    } else if (prn_GetFormByName(pdev->printer, paper->name.text, &by_name) == PRN_DONE) {
        width_um = by_name->Size.cx;
        height_um = by_name->Size.cy;
        GlobalFree(by_name);
    } else if (is_fixed_size(paper)) {
        frame_of_fixed_paper(pdev, record, frame);
        set_name(frame, paper->name.text);
        return true;
    } else {
        ddd_FreeRecordByKind(&record, kPaperKind);
        return false;
    }
    frame_of_paper(pdev, record, MicronsToUnits(width_um), MicronsToUnits(height_um), frame);
    set_name(frame, paper->name.text);
    return true;
}

// Frame B as a copy of frame A, when the model's paper of frame A takes frame A's size.
bool frame_b_as_frame_a(const PDEV* pdev, PaperFrame* frame)
{
    const PaperFrame& a = pdev->frame_a;
    DddRecord* record = paper_of_form(pdev, a.form_name);
    const DddPaperRecord* paper = as_paper(record);
    const LONG width = UnitsToTenths(a.width), height = UnitsToTenths(a.height);
    const bool fits = paper && (is_fixed_size(paper) ||
                                (width >= paper->pair_a.width && width <= paper->pair_b.width &&
                                 height >= paper->pair_a.height && height <= paper->pair_b.height));
    if (!fits) {
        ddd_FreeRecordByKind(&record, kPaperKind);
        return false;
    }
    *frame = a;
    frame->paper = record;
    frame->default_paper = 0;
    return true;
}

bool resolve_frame_b(PDEV* pdev)
{
    PaperFrame& b = pdev->frame_b;
    b = PaperFrame{};
    if (frame_b_by_output_paper(pdev, &b) || frame_b_as_frame_a(pdev, &b))
        return true;
    if (!frame_of_default(pdev, &b))
        return false;
    b.default_paper = 1;
    return true;
}

// Landscape turns frame A a quarter turn: its top edge becomes the left one.
void apply_orientation(PDEV* pdev)
{
    const DWORD fields = static_cast<DWORD>(pdev_Number(pdev, FUNC_DM_FIELDS));
    if (!(fields & DM_ORIENTATION) || pdev_Short(pdev, FUNC_DM_ORIENTATION) != DMORIENT_LANDSCAPE)
        return;
    PaperFrame& a = pdev->frame_a;
    const PaperFrame was = a;
    a.left = was.top;
    a.top = was.width - was.right;
    a.right = was.bottom;
    a.bottom = was.width - was.left;
    a.width = was.height;
    a.height = was.width;
    a.landscape = 1;
}

}  // namespace

DddRecord* pf_DefaultPaper(const PDEV* pdev)
{
    if (!pdev || !pdev->model)
        return nullptr;
    ULONG_PTR value = 0;
    WORD type = 0, status = 0;
    if (!ddd_GetDefaultValue(pdev->model, FUNC_DM_PAPER_SIZE, &value, &type, &status))
        return nullptr;
    WORD kind = 0;
    DddRecord* record = ddd_FindValueRecord(pdev->model, FUNC_DM_PAPER_SIZE, &value, &kind, &status);
    ddd_FreeDefaultValue(value, type);
    if (record && kind != kPaperKind)
        ddd_FreeRecordByKind(&record, -1);
    return record;
}

int pf_FrameFromPaper(DddRecord* paper, PaperFrame* frame, int no_margins)
{
    const DddPaperRecord* p = as_paper(paper);
    if (!p || !frame)
        return 0;
    *frame = PaperFrame{};
    set_geometry(frame, TenthsToUnits(p->pair_a.width), TenthsToUnits(p->pair_a.height), paper_margins(p, no_margins));
    set_name(frame, p->name.text);
    frame->paper = paper;
    return 1;
}

int pf_ResolveFrames(PDEV* pdev)
{
    if (!pdev || !pdev->model)
        return 0;
    if (!resolve_frame_a(pdev) || !resolve_frame_b(pdev))
        return 0;
    apply_orientation(pdev);
    return 1;
}
