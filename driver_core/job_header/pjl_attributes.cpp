// The booklet attribute and the job-attribute block, with texts from the job-control string library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_core/job_header/pjl_header.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"

namespace {

// One row of a lookup table: a setting value and the code it stands for in the job attributes.
struct CodePair {
    LONG from;
    LONG to;
};

// Poster size (item 296) to layout code.
static const CodePair kPosterLayouts[] = {{258, 7}, {259, 13}, {260, 8}, {514, 8}, {771, 10}, {1028, 11}};
// Pages per sheet (item 295) to layout code.
static const CodePair kPagesLayouts[] = {{1, 0}, {2, 1}, {4, 2}, {8, 4}, {16, 6}, {32, 12}};
// Manual feed (item 388) to tray code; anything else 8.
static const CodePair kManualTrays[] = {{3, 9}, {1, 10}, {2, 10}, {7, 10}, {8, 10}};
// Paper source to tray code; anything else 11.
static const CodePair kSourceTrays[] = {{7, 0}, {1, 1}, {3, 2}, {265, 3}, {266, 4}, {267, 5}, {2, 6}, {257, 7}};

// Leaves `to` untouched when no row matches, so a caller can try another table or choose its own
// default.
template <size_t N>
bool map_code(const CodePair (&table)[N], LONG from, LONG* to)
{
    for (const CodePair& p : table) {
        if (p.from == from) {
            *to = p.to;
            return true;
        }
    }
    return false;
}

// Ends with an open quote, which put_attribute closes after the text.
const char kJobAttrOpen[] = "@PJL SET JOBATTR=\"";

using NupFunction = int (*)(int, char*, DWORD*, DWORD*);
using HostAddressFunction = int (*)(char*, DWORD*, DWORD*);
using HostNameFunction = int (*)(int, char*, DWORD*, int, DWORD*);
using OwnerFromUserHostFunction = int (*)(int, int, int, char*, DWORD*, DWORD*);
using OwnerFromInputFunction = int (*)(int, const char*, int, int, char*, DWORD*, DWORD*);

bool attribute_mode(const PjlHeaderContext* header)
{
    return (header->job_flags & PJL_JOB_ATTRIBUTE_MODE) != 0;
}

bool model_flag(const PjlHeaderContext* header, DWORD n)
{
    // The model flag's number is added to a fixed upper half, so 42 is asked for as 0xFFFF002A.
    return ddd_TestModelFlag(header->model_flags, 0xFFFF0000u + n) != 0;
}

// When true, a booklet is treated as if it had no code of its own: the booklet tag is left out,
// and the layout comes from the pages per sheet in both the layout and the owner attribute.
bool booklet_code_off(const PjlHeaderContext* header)
{
    return model_flag(header, 42) && pjl_Item(header->request, FUNC_JOB_TYPE) == 3;
}

// An attribute text, wrapped in attribute mode, and its line end; undone whole when it does not fit.
int put_attribute(PjlHeaderContext* header, const char* text)
{
    PjlOutput* out = header->out;
    if (!text[0])
        return 0;
    const DWORD start = out->position;
    int code = 0;
    if (attribute_mode(header))
        code = pjl_PutAnsi(out, kJobAttrOpen);
    if (code >= 0)
        code = pjl_PutAnsi(out, text);
    if (code >= 0 && attribute_mode(header))
        code = pjl_PutAnsi(out, "\"");
    if (code >= 0)
        code = pjl_WriteLineEnd(out);
    if (code < 0) {
        // Moving the position back and putting a terminator there removes a half-written line, so
        // the output never holds an open quote without its end.
        out->position = start;
        out->base[start] = 0;
        return code;
    }
    return static_cast<int>(out->position - start);
}

template <typename Function>
int bind(PjlHeaderContext* header, const char* name, Function* out)
{
    FARPROC proc = nullptr;
    if (!pjl_BindJobControlFunction(header, name, &proc))
        return PJL_E_JOB_CONTROL;
    *out = win32::proc_as<Function>(proc);
    return 0;
}

// One attribute text from the library, in a buffer of N bytes, written as an attribute line.
template <typename Function, size_t N, typename Call>
int library_attribute(PjlHeaderContext* header, const char* name, Call call)
{
    Function function = nullptr;
    if (int code = bind(header, name, &function); code < 0)
        return code;
    char text[N] = {};
    DWORD size = N;
    DWORD extra = 0;
    if (!call(function, text, &size, &extra))
        return PJL_E_JOB_CONTROL;
    // Ends the text inside the buffer even if the library used all N bytes.
    text[N - 1] = 0;
    return put_attribute(header, text);
}

bool host_attributes_allowed(const JobHeaderRequest* r)
{
    // The host attributes are held back in one case: the job storage setting is 1 and the owner
    // prompt is not 1.
    return pjl_Item(r, FUNC_OWNER_PROMPT) == 1 || pjl_Item(r, FUNC_JOB_STORAGE) != 1;
}

// The flag decides which of two source settings is read first. The value 15 in the first order and
// 258 in the second send the search on to the other setting.
LONG tray_code(PjlHeaderContext* header)
{
    const JobHeaderRequest* r = header->request;
    LONG source;
    if (header->job_flags & PJL_JOB_DEFAULT_SOURCE_FIRST) {
        source = pjl_Item(r, FUNC_DM_DEFAULT_SOURCE);
        if (source == 15)
            source = pjl_Item(r, FUNC_PAPER_SOURCE);
    } else {
        source = pjl_Item(r, FUNC_PAPER_SOURCE);
        if (source == 258)
            source = pjl_Item(r, FUNC_DM_DEFAULT_SOURCE);
    }
    LONG tray = 0;
    // These two sources are looked up by media type instead: type 3 gives tray code 9, a type not
    // in the table gives 8.
    if (source == 4 || source == 260)
        return map_code(kManualTrays, pjl_Item(r, FUNC_SOURCE_MEDIA_TYPE), &tray) ? tray : 8;
    // For example, source 265 gives 3, and a source not in the table gives 11.
    return map_code(kSourceTrays, source, &tray) ? tray : 11;
}

}  // namespace

// Loads the library on first use and keeps the handle in the header for later lookups, until
// pjl_ReleaseJobControl. A failed load leaves the handle null, so the next call tries again.
// Returns 1 with the function in `out`, or 0 with null.
int pjl_BindJobControlFunction(PjlHeaderContext* header, const char* name, FARPROC* out)
{
    *out = nullptr;
    if (!header->job_control) {
        WCHAR* file = nullptr;
        // The file name comes from the model in memory that is freed on both paths below; freeing
        // null does nothing.
        if (ddd_GetFileName(&header->model->primary, 3, &file) != DDD_OK || !file || !file[0]) {
            std::free(file);
            return 0;
        }
        WCHAR directory[MAX_PATH] = {};
        std::u16string path;
        if (GetModuleDirectory(directory, sizeof directory) == 1)
            path = std::u16string(directory) + file;
        std::free(file);
        if (path.empty())
            return 0;
        header->job_control = LoadLibraryW(path.c_str());
        if (!header->job_control)
            return 0;
    }
    *out = GetProcAddress(header->job_control, name);
    return *out ? 1 : 0;
}

// Functions bound earlier must not be called after this. Clearing the handle makes a second
// release harmless and lets a later lookup load the library again.
void pjl_ReleaseJobControl(PjlHeaderContext* header)
{
    if (header->job_control) {
        FreeLibrary(header->job_control);
        header->job_control = nullptr;
    }
}

// Writes the booklet attribute if its value is known, or reserves its place if not. Returns the
// bytes added, 0 when the job is no booklet or the tag is off, or a negative code.
int pjl_WriteBookletTag(PjlHeaderContext* header)
{
    JobHeaderRequest* r = header->request;
    // Model flag 45 decides which setting tells whether the booklet is on, and the two use
    // different values for it: 2 in the alternate one, 1 in the usual one.
    const bool booklet_on =
        model_flag(header, 45) ? pjl_Item(r, FUNC_BOOKLET_ALTERNATE) == 2 : pjl_Item(r, FUNC_BOOKLET) == 1;
    if (pjl_Item(r, FUNC_SPECIAL_LAYOUT) != 2 || !(header->job_flags & PJL_JOB_BOOKLET) ||
        pjl_Item(r, FUNC_BOOKLET_ALLOWED) != 1 || !booklet_on || booklet_code_off(header))
        return 0;
    if (r->booklet_value != 0) {
        int n = put_attribute(header, pjl_BookletAttributeText(r->booklet_value, false).c_str());
        // Offset 0 records that no placeholder is waiting; after a failed write the old offset
        // stays.
        if (n >= 0)
            r->booklet_offset = 0;
        return n;
    }
    // A fixed-width placeholder that the rendering side overwrites once the value is known.
    const DWORD start = header->out->position;
    // The space has to hold the finished attribute, so it is wider in attribute mode, where the
    // text is wrapped.
    const int width = attribute_mode(header) ? 38 : 20;
    std::string blanks(static_cast<size_t>(width), ' ');
    int n = pjl_PutBytes(header->out, blanks.data(), width);
    if (n < 0)
        return n;
    int e = pjl_WriteLineEnd(header->out);
    if (e < 0) {
        // Takes the blanks back as well, so a placeholder without its line end is not left behind.
        header->out->position = start;
        header->out->base[start] = 0;
        return e;
    }
    // Set only after the blanks and the line end are both written, so the offset always points at
    // a complete placeholder.
    r->booklet_offset = start;
    return n + e;
}

// Chooses the layout in order: booklet, then poster, then pages per sheet. A booklet whose code is
// off or a poster size not in the table falls through to the pages.
int pjl_WriteNupAttr(PjlHeaderContext* header)
{
    const JobHeaderRequest* r = header->request;
    LONG layout = -1;
    const LONG kind = pjl_Item(r, FUNC_SPECIAL_LAYOUT);
    if (kind == 2 && !booklet_code_off(header))
        layout = 1;
    else if (kind == 1 && map_code(kPosterLayouts, pjl_Item(r, FUNC_POSTER_SIZE), &layout))
        ;
    else if (!map_code(kPagesLayouts, pjl_Item(r, FUNC_PAGES_PER_SHEET), &layout))
        return 0;
    return library_attribute<NupFunction, 18>(header, "DHGetQJCLStringOfNup",
                                              [layout](NupFunction f, char* text, DWORD* size, DWORD* extra) {
                                                  return f(static_cast<int>(layout), text, size, extra);
                                              });
}

// Returns the bytes written, or 0 without touching the library when host attributes are held back.
int pjl_WriteHostAddressAttr(PjlHeaderContext* header)
{
    if (!host_attributes_allowed(header->request))
        return 0;
    return library_attribute<HostAddressFunction, 48>(
        header, "DHGetQJCLStringOfHostAddress",
        [](HostAddressFunction f, char* text, DWORD* size, DWORD* extra) { return f(text, size, extra); });
}

int pjl_WriteHostNameAttr(PjlHeaderContext* header)
{
    if (!host_attributes_allowed(header->request))
        return 0;
    return library_attribute<HostNameFunction, 47>(
        header, "DHGetQJCLStringOfHostNameEx",
        [](HostNameFunction f, char* text, DWORD* size, DWORD* extra) { return f(32, text, size, 0, extra); });
}

// Writes the owner either alone or together with layout and tray, depending on which other
// attributes the job has. The text comes from the settings or is composed by the library. Returns
// 0 when the owner prompt is not 1 or the owner kind has no attribute.
int pjl_WriteOwnerAttr(PjlHeaderContext* header)
{
    const JobHeaderRequest* r = header->request;
    if (pjl_Item(r, FUNC_OWNER_PROMPT) != 1)
        return 0;
    // Chooses between two sets of settings: the item that allows the owner text, the owner kind
    // and, for kind 7, the name.
    const bool s = pjl_Item(r, FUNC_ACCOUNT_MODE) != 0;
    bool has_owner = false;
    std::string owner;
    // An owner fixed here takes the place of the names that `k` would choose below, though `k` can
    // still decide the kind of attribute.
    if ((header->job_flags & PJL_JOB_OWNER_FROM_SETTINGS) && pjl_Item(r, s ? 5165 : 5164) == 1) {
        has_owner = true;
        owner = pjl_Item(r, FUNC_OWNER_UNKNOWN) == 1 ? std::string("UnknownUser")
                                                     : pjl_ToAnsi(pjl_ItemText(r, FUNC_OWNER_TEXT).c_str());
    }
    const LONG k = pjl_Item(r, s ? FUNC_ACCOUNT_OWNER_KIND : FUNC_OWNER_KIND);
    int owner_kind;
    LONG layout = 0;
    LONG tray = 0;
    // With a layout or host address attribute of its own, the job does not need these in the owner
    // attribute, so layout and tray stay 0 and the kind depends on the host name flag alone.
    if (header->job_flags & (PJL_JOB_NUP_ATTR | PJL_JOB_HOST_ADDRESS)) {
        owner_kind = (header->job_flags & PJL_JOB_HOST_NAME) ? 5 : 1;
    } else {
        // Here layout and tray travel with the owner, and `k` picks between the two kinds. The
        // value 2 and values outside 0 to 7 write nothing, even when the owner came from the
        // settings.
        if (k == 0 || k == 1 || k == 5 || k == 7)
            owner_kind = 3;
        else if (k == 3 || k == 4 || k == 6)
            owner_kind = 4;
        else
            return 0;
        layout = pjl_Item(r, FUNC_PAGES_PER_SHEET);
        // One page per sheet may still be a poster, passed as 100, or a booklet, passed as 2.
        // Other page counts are passed as they are, so 4 stays 4.
        if (layout == 1) {
            const LONG kind = pjl_Item(r, FUNC_SPECIAL_LAYOUT);
            if (kind == 1)
                layout = 100;
            else if (kind == 2 && !booklet_code_off(header))
                layout = 2;
        }
        tray = tray_code(header);
    }
    if (!has_owner) {
        // Checked again because the branch for separate attributes has not looked at `k`.
        if (k == 2 || k > 7 || k < 0)
            return 0;
        // For these two kinds no owner text is passed; the library supplies it, and its result
        // goes straight to put_attribute.
        if (k == 0 || k == 3) {
            return library_attribute<OwnerFromUserHostFunction, 47>(
                header, "DHGetQJCLStringOfJobOwnerStringFromUserHostName",
                [&](OwnerFromUserHostFunction f, char* text, DWORD* size, DWORD* extra) {
                    return f(owner_kind, static_cast<int>(layout), static_cast<int>(tray), text, size, extra);
                });
        }
        // The values left are 1, 4, 5, 6 and 7, and only 7 depends on the account mode.
        const WORD item = (k == 1 || k == 4)   ? FUNC_OWNER_NAME
                          : (k == 5 || k == 6) ? FUNC_ACCOUNT_NAME
                          : s                  ? FUNC_ACCOUNT_NAME
                                               : FUNC_OWNER_NAME;
        owner = pjl_ToAnsi(pjl_ItemText(r, item).c_str());
    }
    // The owner is text of the user's choosing: nothing in it may end the attribute early.
    owner = pjl_CleanAnsi(owner, true);
    return library_attribute<OwnerFromInputFunction, 47>(
        header, "DHGetQJCLStringOfJobOwnerFromInputA",
        [&](OwnerFromInputFunction f, char* text, DWORD* size, DWORD* extra) {
            return f(owner_kind, owner.c_str(), static_cast<int>(layout), static_cast<int>(tray), text, size, extra);
        });
}

// Writes the attributes in a fixed order: layout, host address, owner, host name. The first
// failure ends the run with its code; lines already written stay in the output. Otherwise the
// result is the total number of bytes.
int pjl_WriteAttributes(PjlHeaderContext* header)
{
    int total = 0;
    if (header->job_flags & PJL_JOB_NUP_ATTR) {
        int n = pjl_WriteNupAttr(header);
        if (n < 0)
            return n;
        total += n;
    }
    if (header->job_flags & PJL_JOB_HOST_ADDRESS) {
        int n = pjl_WriteHostAddressAttr(header);
        if (n < 0)
            return n;
        total += n;
    }
    // Called without a flag test, since the function decides for itself from the settings. It
    // reads the same flags as the calls around it, so a change to those conditions must be made in
    // both places.
    int n = pjl_WriteOwnerAttr(header);
    if (n < 0)
        return n;
    total += n;
    if (header->job_flags & PJL_JOB_HOST_NAME) {
        n = pjl_WriteHostNameAttr(header);
        if (n < 0)
            return n;
        total += n;
    }
    return total;
}
