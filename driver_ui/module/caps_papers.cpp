// The paper queries of DrvDeviceCapabilities: the printer's papers from the model's form
// database when it has one, else from the model's paper options and the printer's forms.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_ui/module/device_caps.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "platform/win32/wsprintf.h"

namespace {

constexpr UINT kCustomPaperText = 5174;  // a custom slot's name with its size in millimetres
constexpr LONG kThousandthsPerTenth = 100;

// The form database's queries by what they answer.
constexpr int kFormsAll = 3;      // model and user forms
constexpr int kFormsNoCustom = 4;  // the same without the custom-size slot

// The printer's forms for one list; freed with it.
struct PrinterForms {
    FORM_INFO_1W* forms = nullptr;
    DWORD count = 0;
    ~PrinterForms() { GlobalFree(forms); }

    bool is_builtin(int n) const { return n >= 1 && static_cast<DWORD>(n) <= count && (forms[n - 1].Flags & FORM_BUILTIN); }
    // 1-based number of the form of that name, 0 when none.
    WORD number_of(const WCHAR* name) const
    {
        for (DWORD i = 0; name != nullptr && i < count; ++i)
            if (forms[i].pName != nullptr && lstrcmpiW(forms[i].pName, name) == 0)
                return static_cast<WORD>(i + 1);
        return 0;
    }
};

bool read_number(const void* devmode, const void* settings, WORD func_id, LONG* out)
{
    return dm_ReadNumber(func_id, devmode, settings, out);
}

// The free size is offered only while this bit is on.
bool custom_paper_listed(const CapsQuery& query)
{
    LONG on = 0;
    return read_number(query.devmode, query.settings, FUNC_FREE_SIZE_AS_GIVEN, &on) && on != 0;
}

// The size the caller's DEVMODE gives the free paper, when it asks for it within the model's
// custom range.
bool asked_custom_size(const CapsQuery& query, DWORD* width, DWORD* length)
{
    LONG paper = 0, w = 0, l = 0;
    DddPair low{}, high{};
    if (!read_number(query.devmode, nullptr, FUNC_DM_PAPER_SIZE, &paper) || paper != DMPAPER_USER ||
        !read_number(query.devmode, nullptr, FUNC_DM_PAPER_WIDTH, &w) ||
        !read_number(query.devmode, nullptr, FUNC_DM_PAPER_LENGTH, &l) ||
        !dme_GetCustomSizeRange(query.context, &low, &high))
        return false;
    if (w < low.width || w > high.width || l < low.height || l > high.height)
        return false;
    *width = static_cast<DWORD>(w);
    *length = static_cast<DWORD>(l);
    return true;
}

void copy_name(WCHAR* slot, const WCHAR* name)
{
    lstrcpynW(slot, name != nullptr ? name : u"", CCH_PAPER_NAME);
}

// A custom slot's entry: its name and the size of the printer form of that name. False when
// the slot has no form (the entry is left out); `failed` when the slot cannot be read.
bool custom_slot_entry(const PrinterForms& forms, const void* devmode, const void* settings, WORD code,
                       PaperListEntry& entry, bool& failed)
{
    const int slot = dm_CustomPaperSlot(code);
    WORD type = 0;
    LONG length = 0;
    const WCHAR* name = nullptr;
    if (slot < 0 || dm_GetValue(static_cast<WORD>(FUNC_SLOT_NAME_FIRST + slot), devmode, settings, &type, &length,
                                &name) != 0 ||
        name == nullptr) {
        failed = true;
        return false;
    }
    WCHAR slot_name[CCH_PAPER_NAME];
    copy_name(slot_name, name);
    const WORD number = forms.number_of(slot_name);
    if (number == 0)
        return false;
    const FORM_INFO_1W& form = forms.forms[number - 1];
    entry.number = number;
    entry.width = static_cast<DWORD>(form.Size.cx / kThousandthsPerTenth);
    entry.length = static_cast<DWORD>(form.Size.cy / kThousandthsPerTenth);
    HINSTANCE resources = GetResourceInstance();
    if (resources == nullptr) {
        failed = true;
        return false;
    }
    WCHAR format[CCH_PAPER_NAME] = {};
    if (LoadStringW(resources, kCustomPaperText, format, CCH_PAPER_NAME) <= 0) {
        copy_name(entry.name, slot_name);
        return true;
    }
    // The formatter writes at most 1024 characters; the slot keeps what fits.
    WCHAR text[1025];
    wsprintfW(text, format, slot_name, static_cast<int>(entry.width / 10), static_cast<int>(entry.length / 10));
    copy_name(entry.name, text);
    return true;
}

// Any other paper: the paper record's size (the free size: the model's default size when it
// has one) and the option's text; the number of a built-in form, of the free size, or of the
// printer form with the paper's name.
void model_paper_entry(const PrinterForms& forms, DddContext* context, const DddOptionRecord* option,
                       const DddPaperRecord* paper, PaperListEntry& entry)
{
    const WORD code = paper->head.id;
    DddPair size{};
    ddd_GetPaperSize(&paper->head, &size);
    if (code == DMPAPER_USER) {
        DddPair defaults{};
        WORD status = 0;
        if (ddd_GetDefaultPaperSizes(context, FUNC_DM_PAPER_SIZE, &defaults, &status))
            size = defaults;
    }
    entry.width = static_cast<WORD>(size.width);
    entry.length = static_cast<WORD>(size.height);
    copy_name(entry.name, option->name.text);
    if (forms.is_builtin(code) || code == DMPAPER_USER)
        entry.number = code;
    else
        entry.number = forms.number_of(paper->name.text);
}

// The answer of the form database.
LONG form_list_answer(const CapsQuery& query, bool with_custom)
{
    WORD count = 0;
    if (dme_GetFormCount(query.context, &count, with_custom ? kFormsAll : kFormsNoCustom) != 1 || count == 0)
        return CAPS_FAILED;
    if (query.output == nullptr)
        return count;
    const int what = query.index == DC_PAPERS ? DME_FORM_INDEX : query.index == DC_PAPERSIZE ? DME_FORM_SIZE
                                                                                          : DME_FORM_NAME;
    void* array = nullptr;
    DWORD bytes = 0;
    WORD custom = 0xFFFF;
    if (dme_GetFormNames(query.context, what, &array, &bytes, with_custom, &custom) != 1)
        return CAPS_FAILED;
    const DWORD each = what == DME_FORM_INDEX ? sizeof(WORD) : what == DME_FORM_SIZE ? 2 * sizeof(DWORD)
                                                                                   : CCH_PAPER_NAME * sizeof(WCHAR);
    const DWORD written = std::min<DWORD>(bytes / each, count);
    if (custom < written && what == DME_FORM_INDEX)
        static_cast<WORD*>(array)[custom] = DMPAPER_USER;
    DWORD width = 0, length = 0;
    if (custom < written && what == DME_FORM_SIZE && asked_custom_size(query, &width, &length)) {
        DWORD* pair = static_cast<DWORD*>(array) + 2 * custom;
        pair[0] = width;
        pair[1] = length;
    }
    std::memcpy(query.output, array, written * each);
    std::free(array);
    return static_cast<LONG>(written);
}

// The answer of the model's paper list.
LONG paper_list_answer(const CapsQuery& query, bool with_custom)
{
    std::vector<PaperListEntry> papers;
    if (BuildPaperList(query.printer, query.devmode, query.settings, query.context, with_custom, papers) <= 0)
        return CAPS_FAILED;
    const LONG count = static_cast<LONG>(papers.size());
    if (query.output == nullptr)
        return count;
    DWORD width = 0, length = 0;
    const bool asked = query.index == DC_PAPERSIZE && asked_custom_size(query, &width, &length);
    for (std::size_t i = 0; i < papers.size(); ++i) {
        const PaperListEntry& paper = papers[i];
        if (query.index == DC_PAPERS) {
            static_cast<WORD*>(query.output)[i] = paper.number;
        } else if (query.index == DC_PAPERSIZE) {
            const bool custom = asked && paper.number == DMPAPER_USER;
            const LONG pair[2] = {static_cast<LONG>(custom ? width : paper.width),
                                  static_cast<LONG>(custom ? length : paper.length)};
            std::memcpy(static_cast<BYTE*>(query.output) + i * sizeof pair, pair, sizeof pair);
        } else {
            std::memcpy(static_cast<WCHAR*>(query.output) + i * CCH_PAPER_NAME, paper.name, sizeof paper.name);
        }
    }
    return count;
}

}  // namespace

int BuildPaperList(HANDLE printer, const void* devmode, const void* settings, DddContext* context, bool with_custom,
                   std::vector<PaperListEntry>& papers)
{
    papers.clear();
    if (context == nullptr)
        return 0;
    PrinterForms forms;
    DWORD needed = 0;
    if (EnumPrinterForms(printer, &forms.forms, &needed, &forms.count) != 1)
        return -1;
    for (WORD position = 1;; ++position) {
        DddRecord* option = nullptr;
        const WORD code =
            ddd_GetSettingItem(DDD_SHORT, &context->primary, &context->base, FUNC_DM_PAPER_SIZE, position, nullptr, &option);
        if (code == DDD_ABSENT)
            break;
        DddRecord* target = nullptr;
        if (code != DDD_OK ||
            ddd_GetItemTarget(DDD_SHORT, &context->primary, &context->base, option, &target, nullptr) != DDD_OK ||
            target->kind != 10) {
            ddd_FreeRecordByKind(&target, -1);
            ddd_FreeRecordByKind(&option, -1);
            papers.clear();
            return 0;
        }
        const auto* paper = reinterpret_cast<const DddPaperRecord*>(target);
        PaperListEntry entry{};
        bool listed = true, failed = false;
        if (paper->head.id == DMPAPER_USER && !with_custom)
            listed = false;
        else if (dm_IsCustomPaper(paper->head.id))
            listed = custom_slot_entry(forms, devmode, settings, paper->head.id, entry, failed);
        else
            model_paper_entry(forms, context, reinterpret_cast<const DddOptionRecord*>(option), paper, entry);
        ddd_FreeRecordByKind(&target, -1);
        ddd_FreeRecordByKind(&option, -1);
        if (failed) {
            papers.clear();
            return 0;
        }
        // A paper without a number is one no application could choose.
        if (listed && entry.number != 0)
            papers.push_back(entry);
    }
    return static_cast<int>(papers.size());
}

LONG CapsPapers(const CapsQuery& query)
{
    const bool with_custom = custom_paper_listed(query);
    if ((query.flags & (CAPS_MODEL | CAPS_DEVMODE | CAPS_SETTINGS)) != (CAPS_MODEL | CAPS_DEVMODE | CAPS_SETTINGS) ||
        dme_BuildFormList(query.printer, query.context, query.settings) != 1)
        return CAPS_FAILED;
    const LONG result = dme_HasFormList(query.context) ? form_list_answer(query, with_custom)
                                                       : paper_list_answer(query, with_custom);
    dme_FreeFormList(query.context);
    return result;
}

LONG CapsExtent(const CapsQuery& query)
{
    if ((query.flags & (CAPS_MODEL | CAPS_DEVMODE | CAPS_SETTINGS)) != (CAPS_MODEL | CAPS_DEVMODE | CAPS_SETTINGS))
        return CAPS_FAILED;
    std::vector<PaperListEntry> papers;
    if (BuildPaperList(query.printer, query.devmode, query.settings, query.context, false, papers) <= 0)
        return CAPS_FAILED;
    const bool smallest = query.index == DC_MINEXTENT;
    DWORD width = papers[0].width, length = papers[0].length;
    for (const PaperListEntry& paper : papers) {
        width = smallest ? std::min(width, paper.width) : std::max(width, paper.width);
        length = smallest ? std::min(length, paper.length) : std::max(length, paper.length);
    }
    return static_cast<LONG>(((length & 0xFFFF) << 16) | (width & 0xFFFF));
}
