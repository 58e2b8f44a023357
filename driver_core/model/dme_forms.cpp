// The context's form list: the model's papers matched to the spooler's forms, then the
// printer's user forms that fit the model's custom size range; queries answer in 0.1 mm.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/setting_access.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/setting_ids.h"
#include "platform/spooler/drivers_forms.h"

namespace {

constexpr WORD DME_CUSTOM_PAPER = 256;
constexpr WORD DME_CUSTOM_RANGE_PAPER = 262;
// User forms are numbered from here in the order they are accepted: the first becomes paper 512,
// the second 513.
constexpr WORD DME_USER_PAPER_BASE = 512;
constexpr LONG DME_UNITS = 100;  // 0.1 mm to 0.001 mm

// Copies at most 63 characters, so the terminator still fits into the 64 of the entry; a null name
// gives an empty one.
void set_name(FormListEntry* entry, const WCHAR* name)
{
    size_t n = 0;
    for (; name && name[n] && n < 63; ++n)
        entry->name[n] = name[n];
    entry->name[n] = 0;
}

// The returned records point at names that lie in the buffer, so the caller must keep the buffer
// for as long as it uses them.
std::vector<FORM_INFO_1W> enum_forms(HANDLE printer, std::vector<BYTE>* buffer)
{
    DWORD needed = 0, count = 0;
    // This call passes no buffer and is expected to fail; it is made for the needed size alone.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    // At least one byte, so that data() is a real pointer even when no size was reported.
    buffer->assign(needed ? needed : 1, 0);
    if (!EnumFormsW(printer, 1, buffer->data(), static_cast<DWORD>(buffer->size()), &needed, &count))
        return {};
    auto* forms = reinterpret_cast<FORM_INFO_1W*>(buffer->data());
    return std::vector<FORM_INFO_1W>(forms, forms + count);
}

// The default custom size: the model's defaults of the custom width and length settings,
// else the smallest size of the custom paper.
void default_custom_size(DddContext* context, const DddPaperRecord* custom, LONG* width, LONG* height)
{
    *width = custom->pair_a.width;
    *height = custom->pair_a.height;
    // The order matches outs below: the first setting replaces the width, the second the height.
    const WORD items[2] = {FUNC_FREE_WIDTH, FUNC_FREE_LENGTH};
    LONG* outs[2] = {width, height};
    for (int i = 0; i < 2; ++i) {
        void* value = nullptr;
        WORD type = 0;
        DWORD length = 0;
        // Each side is decided on its own: if the width has a default and the length has none, the
        // width comes from the setting and the height stays that of pair_a.
        if (ddd_GetSettingDefault(&context->primary, &context->base, items[i], &value, &type, &length) == DDD_OK) {
            WORD v = 0;
            // v starts at zero, so a one-byte value fills just its low byte; a longer value is cut
            // to its first two bytes.
            std::memcpy(&v, value, length < 2 ? length : 2);
            if (v)
                *outs[i] = v;
        }
        // Runs on every turn, also after a failed query, where value may still be null and free
        // does nothing.
        std::free(value);
    }
}

// Reads context->forms without a test, so callers check for the list first.
const FormListEntry* entries_of(const DddContext* context, WORD* total)
{
    *total = static_cast<WORD>(context->forms->model_count + context->forms->user_count);
    return context->forms->entries;
}

// Writes the asked value of an entry: paper number or index (WORD), name (64 WCHARs), or
// size (width in the low, height in the high 32 bits, 0.1 mm).
void answer(const FormListEntry& e, int what, void* out)
{
    // The caller's buffer must hold what answer_size gives for the same value of what, since
    // nothing here checks its length.
    switch (what) {
    case DME_FORM_PAPER: *static_cast<WORD*>(out) = e.paper; break;
    case DME_FORM_INDEX: *static_cast<WORD*>(out) = e.index; break;
    case DME_FORM_NAME: std::memcpy(out, e.name, sizeof(e.name)); break;
    default: {
        // Entries are kept in 0.001 mm. A form of 210000 by 297000 is answered as 2100 in the low
        // half and 2970 in the high half.
        ULONGLONG size = static_cast<DWORD>(e.width / DME_UNITS) |
                         (static_cast<ULONGLONG>(static_cast<DWORD>(e.height / DME_UNITS)) << 32);
        std::memcpy(out, &size, sizeof size);
    }
    }
}

// Must agree with the bytes that answer writes, because dme_GetFormNames uses it as the step
// between values in its array.
DWORD answer_size(int what)
{
    return what == DME_FORM_NAME ? 128 : what == DME_FORM_SIZE ? 8 : 2;
}

}  // namespace

// Gives the range in 0.1 mm. The caller's pairs keep their contents when neither paper is found.
bool dme_GetCustomSizeRange(DddContext* context, DddPair* low, DddPair* high)
{
    if (!context || !low || !high)
        return false;
    // The order is the preference: the custom paper is asked only if the model has no range paper,
    // and the first one found ends the search.
    for (WORD id : {DME_CUSTOM_RANGE_PAPER, DME_CUSTOM_PAPER}) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordById(DDD_SHORT, &context->primary, &context->base, 10, id, 0, &record) == DDD_OK) {
            ddd_GetPaperSize(record, low);
            ddd_GetPaperPairB(record, high);
            ddd_FreeRecordByKind(&record, 10);
            return true;
        }
    }
    return false;
}

// Reads the setting from the settings block alone, without a DEVMODE. Any obstacle gives 0, which
// dme_BuildFormList takes as "no form list wanted".
LONG dme_GetFormDbSetting(DddContext* context, const void* settings_block)
{
    if (!context || !dme_IsFormDbMode(context->dme) || !settings_block)
        return 0;
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    if (dm_GetValue(FUNC_FORM_DATABASE, nullptr, settings_block, &type, &length, &value) != 0)
        return 0;
    return static_cast<LONG>(value);
}

// Builds the list in local vectors and hands it to the context as the last step, so a failure on
// the way leaves the context without a list, not with half of one.
int dme_BuildFormList(HANDLE printer, DddContext* context, const void* settings_block)
{
    if (!context)
        return DME_FAILED;
    // The old list goes first, before any test, so after a failed or unwanted build the queries
    // answer DME_NO_LIST and not old data.
    dme_FreeFormList(context);
    // Success without a list: callers that need one must ask dme_HasFormList, not rely on the
    // result 1.
    if (dme_GetFormDbSetting(context, settings_block) == 0)
        return 1;
    // The capacity limits model papers and user forms together; the model papers must all fit,
    // user forms take what is left.
    WORD capacity = static_cast<WORD>(ddd_GetInfoValue(&context->primary, 41, 2, 0));
    WORD papers = ddd_GetRecordCount(&context->primary, 10);
    if (capacity < papers || capacity == 0)
        return DME_FAILED;
    // Lives until the end of the function because the names in forms point into it.
    std::vector<BYTE> buffer;
    std::vector<FORM_INFO_1W> forms = enum_forms(printer, &buffer);

    std::vector<FormListEntry> model;
    // Record positions count from 1.
    for (WORD position = 1; position <= papers; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_SHORT, &context->primary, &context->base, 10, position, &record) != DDD_OK)
            return DME_FAILED;
        // The same record seen as a paper; its name belongs to the record, so it must be copied
        // before the record is freed below.
        auto* paper = reinterpret_cast<DddPaperRecord*>(record);
        FormListEntry e{};
        e.paper = record->id;
        bool ok = true;
        // The custom paper has no spooler form. Its index stays 0, and that zero is how
        // dme_GetFormCount and dme_GetFormNames recognise it later.
        if (record->id == DME_CUSTOM_PAPER) {
            LONG width = 0, height = 0;
            default_custom_size(context, paper, &width, &height);
            set_name(&e, paper->name.text);
            e.width = width * DME_UNITS;
            e.height = height * DME_UNITS;
            // The order is left, top, right, bottom, measured from the top left corner. With
            // margins of 50 on a size of 2100 by 2970 this gives 5000, 5000, 205000, 292000.
            e.imageable = {paper->margin_lb.width * DME_UNITS, paper->margin_rt.height * DME_UNITS,
                           (width - paper->margin_rt.width) * DME_UNITS,
                           (height - paper->margin_lb.height) * DME_UNITS};
        } else if (record->id >= FUNC_DM_DEVICE_NAME && record->id <= forms.size() &&
                   forms[record->id - 1].Flags == FORM_BUILTIN) {
            // Built-in forms are found by position: paper 9 is read from forms[8], and its index
            // is 9 again. Sizes are taken over unscaled, as the spooler already gives 0.001 mm.
            const FORM_INFO_1W& f = forms[record->id - 1];
            e.index = record->id;
            set_name(&e, f.pName);
            e.width = f.Size.cx;
            e.height = f.Size.cy;
            e.imageable = f.ImageableArea;
        } else {
            // The remaining papers are matched by exact name, upper and lower case being
            // different; the first form with the name ends the search.
            ok = false;
            for (size_t i = 0; i < forms.size() && !ok; ++i) {
                if (paper->name.text && std::u16string(forms[i].pName) == paper->name.text) {
                    // The index counts from 1, which keeps 0 free for the custom paper.
                    e.index = static_cast<WORD>(i + 1);
                    set_name(&e, paper->name.text);
                    e.width = forms[i].Size.cx;
                    e.height = forms[i].Size.cy;
                    e.imageable = forms[i].ImageableArea;
                    ok = true;
                }
            }
        }
        // Freed before ok is tested, so the failure return below does not leak the record; e holds
        // copies by now.
        ddd_FreeRecordByKind(&record, 10);
        if (!ok)
            return DME_FAILED;  // a model paper without its spooler form
        model.push_back(e);
    }

    std::vector<FormListEntry> user;
    DddPair low{}, high{};
    // Without a custom size range no user form can be judged, so the list then holds the model's
    // papers alone.
    bool have_range = dme_GetCustomSizeRange(context, &low, &high);
    for (size_t i = 0; have_range && i < forms.size() && model.size() + user.size() < capacity; ++i) {
        const FORM_INFO_1W& f = forms[i];
        // A form whose name a model paper already carries is left out, so that it is not listed
        // twice.
        bool known = false;
        for (const FormListEntry& m : model)
            known = known || std::u16string(m.name) == f.pName;
        // Compared in 0.1 mm, the unit of the range, with both limits included. The division drops
        // the rest: a width of 210090 counts as 2100 and passes a limit of 2100.
        LONG w = f.Size.cx / DME_UNITS, h = f.Size.cy / DME_UNITS;
        if (known || w < low.width || w > high.width || h < low.height || h > high.height)
            continue;
        FormListEntry e{};
        e.index = static_cast<WORD>(i + 1);
        // Counts accepted forms, not spooler positions, so skipped forms leave no gap in the
        // numbers; index keeps the position.
        e.paper = static_cast<WORD>(DME_USER_PAPER_BASE + user.size());
        set_name(&e, f.pName);
        e.width = f.Size.cx;
        e.height = f.Size.cy;
        e.imageable = f.ImageableArea;
        user.push_back(e);
    }

    // Plain C allocation, because dme_FreeFormList releases both blocks with free.
    auto* list = static_cast<FormList*>(std::calloc(1, sizeof(FormList)));
    size_t total = model.size() + user.size();
    if (list)
        list->entries = static_cast<FormListEntry*>(std::calloc(total ? total : 1, sizeof(FormListEntry)));
    if (!list || !list->entries) {
        std::free(list);
        return DME_FAILED;
    }
    // Model papers come first, then user forms. Positions given to dme_GetFormByIndex follow this
    // order, and searches meet a model paper before a user form.
    std::copy(model.begin(), model.end(), list->entries);
    std::copy(user.begin(), user.end(), list->entries + model.size());
    list->model_count = static_cast<WORD>(model.size());
    list->user_count = static_cast<WORD>(user.size());
    context->forms = list;
    return 1;
}

BOOL dme_HasFormList(const DddContext* context)
{
    return context && context->forms ? TRUE : FALSE;
}

// Clears the pointer after freeing, so a second call does nothing.
void dme_FreeFormList(DddContext* context)
{
    if (!context || !context->forms)
        return;
    std::free(context->forms->entries);
    std::free(context->forms);
    context->forms = nullptr;
}

// Kind 1 counts model papers, 2 user forms, 3 both, and 4 both without the custom paper. Three
// model papers, one of them custom, and two user forms give 3, 2, 5 and 4.
int dme_GetFormCount(const DddContext* context, WORD* count, int kind)
{
    if (!context)
        return DME_NO_CONTEXT;
    if (!context->forms)
        return DME_NO_LIST;
    if (!count || kind < 1 || kind > 4)
        return DME_FAILED;
    const FormList& list = *context->forms;
    if (kind == 1)
        *count = list.model_count;
    else if (kind == 2)
        *count = list.user_count;
    else {
        WORD n = static_cast<WORD>(list.model_count + list.user_count);
        if (kind == 4)
            for (WORD i = 0; i < list.model_count + list.user_count; ++i)
                n = static_cast<WORD>(n - (list.entries[i].index == 0 ? 1 : 0));
        *count = n;
    }
    return 1;
}

// The key is read as a WORD for a paper number or an index and as a terminated string for a name.
// The first match answers; without one, out is not written.
int dme_FindForm(const DddContext* context, int by, const void* key, int what, void* out)
{
    if (!context)
        return DME_NO_CONTEXT;
    if (!context->forms)
        return DME_NO_LIST;
    if (!key || !out || by < 1 || by > 3 || what < 1 || what > 4)
        return DME_FAILED;
    WORD total = 0;
    const FormListEntry* entries = entries_of(context, &total);
    for (WORD i = 0; i < total; ++i) {
        const FormListEntry& e = entries[i];
        bool match = (by == DME_FORM_PAPER && e.paper == *static_cast<const WORD*>(key)) ||
                     (by == DME_FORM_INDEX && e.index == *static_cast<const WORD*>(key)) ||
                     (by == DME_FORM_NAME && std::u16string(e.name) == static_cast<const WCHAR*>(key));
        if (match) {
            answer(e, what, out);
            return 1;
        }
    }
    return DME_NOT_FOUND;
}

// The position counts from 0 within this list and is not the spooler index that an entry carries.
int dme_GetFormByIndex(const DddContext* context, WORD position, int what, void* out)
{
    if (!context)
        return DME_NO_CONTEXT;
    if (!context->forms)
        return DME_NO_LIST;
    WORD total = 0;
    const FormListEntry* entries = entries_of(context, &total);
    if (!out || what < 1 || what > 4)
        return DME_FAILED;
    if (position >= total)
        return DME_NOT_FOUND;
    answer(entries[position], what, out);
    return 1;
}

// Collects one kind of value, names or any other, for the whole list. The caller receives the
// array and releases it with free; bytes tells how much of it is filled.
int dme_GetFormNames(const DddContext* context, int what, void** array, DWORD* bytes, BOOL with_custom,
                     WORD* custom_position)
{
    if (!context)
        return DME_NO_CONTEXT;
    if (!context->forms)
        return DME_NO_LIST;
    if (!array || !bytes || what < 1 || what > 4)
        return DME_FAILED;
    *array = nullptr;
    *bytes = 0;
    WORD total = 0;
    const FormListEntry* entries = entries_of(context, &total);
    DWORD each = answer_size(what);
    // Sized for all entries, even if the custom paper is then left out; at least one element, so
    // null means a failed allocation.
    auto* out = static_cast<BYTE*>(std::calloc(total ? total : 1, each));
    if (!out)
        return DME_FAILED;
    WORD written = 0;
    for (WORD i = 0; i < total; ++i) {
        if (entries[i].index == 0) {
            if (!with_custom)
                continue;
            // The position within the returned array. The variable is not written when the list
            // has no custom paper or it was not asked for, so the caller should preset it.
            if (custom_position)
                *custom_position = written;
        }
        // Written as width, then height, in two DWORDs, so the caller can read the array as pairs.
        if (what == DME_FORM_SIZE) {
            DWORD pair[2] = {static_cast<DWORD>(entries[i].width / DME_UNITS),
                             static_cast<DWORD>(entries[i].height / DME_UNITS)};
            std::memcpy(out + static_cast<size_t>(written) * each, pair, sizeof pair);
        } else {
            answer(entries[i], what, out + static_cast<size_t>(written) * each);
        }
        ++written;
    }
    *array = out;
    *bytes = written * each;
    return 1;
}

// Looks the entry up by paper number. Each output may be null and is then skipped.
int dme_GetFormGeometry(const DddContext* context, WORD paper, SIZEL* size, SIZEL* printable, POINTL* left_bottom,
                        POINTL* right_top)
{
    if (!context)
        return DME_NO_CONTEXT;
    if (!context->forms)
        return DME_NO_LIST;
    WORD total = 0;
    const FormListEntry* entries = entries_of(context, &total);
    for (WORD i = 0; i < total; ++i) {
        const FormListEntry& e = entries[i];
        if (e.paper != paper)
            continue;
        const RECTL& a = e.imageable;
        if (size)
            *size = {e.width / DME_UNITS, e.height / DME_UNITS};
        // The imageable area counts down from the top edge, so the bottom margin is the height
        // less a.bottom. With a height of 297000, top 3000 and bottom 292000, the printable height
        // is 2890, the lower margin 50 and the upper 30.
        if (printable)
            *printable = {(a.right - a.left) / DME_UNITS, (a.bottom - a.top) / DME_UNITS};
        if (left_bottom)
            *left_bottom = {a.left / DME_UNITS, (e.height - a.bottom) / DME_UNITS};
        if (right_top)
            *right_top = {(e.width - a.right) / DME_UNITS, a.top / DME_UNITS};
        return 1;
    }
    return DME_NOT_FOUND;
}
