// The job-information comment: its value tables, the key lines in their order, the page list in
// blocks, and the writer that resumes at the line where it stopped.
#include "render/compose/job_info_comment.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/settings/dm_settings.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

constexpr char kKeyword[] = "@PJL COMMENT TQJOBINFO ";
constexpr char kLineEnd[] = "\n";
// A key is both the index into `enabled` and the case in key_text, and ascending keys give the
// order of the lines. Keys 12 and 14 to 16 have no text and are never enabled.
constexpr int kFirstKey = 1;
constexpr int kLastKey = 25;
constexpr DWORD kBlockBytes = 64000;
constexpr DWORD kEntryGrowth = 10;
constexpr int kSizeChars = 15;

// Value tables, by index.
static const char* const kLanguages[] = {"UNKNOWN", "VELMO", "POSTSCRIPT", "PCLXL", "QMPL"};
// The order must match the numbers that jic_FillJobValues stores: a form registration stores 3 and
// so prints FORMREGISTRATION. The other tables depend on their stored numbers in the same way.
static const char* const kJobTypes[] = {"PRINT", "DIRECTFAX", "INTERNETFAX", "FORMREGISTRATION"};
static const char* const kStoredJobTypes[] = {"IMMEDIATE", "SECURITY", "PROOF", "DELAY", "QUICKCOPY", "PERSONALBOX"};
static const char* const kDuplexTypes[] = {"SIMPLEX", "DUPLEX", "TUMBLE"};
static const char* const kBookletTypes[] = {"NOBOOKLET", "NONEDIVIDE", "AUTODIVIDE", "MANUALDIVIDE"};
static const char* const kPageOrders[] = {"1TON", "NTO1"};
static const char* const kSlipSheets[] = {"NOSLIPSHEET", "EMPTY", "COPY"};
static const char* const kTonerSave[] = {"OFF", "ON"};
static const char* const kPageModes[] = {"UNKNOWN", "COLOR", "MONOCHROME", "EMPTY"};

constexpr DWORD kLanguageQmpl = 4;
constexpr DWORD kModeUnknown = 0, kModeColour = 1, kModeMonochrome = 2, kModeEmpty = 3;
constexpr DWORD kSimplex = 0, kDuplex = 1, kTumble = 2;
constexpr DWORD kUnknownTray = 32768;

// The comment's tray numbers of the bins of dmDefaultSource and setting 265.
struct TrayRow {
    SHORT bin;
    DWORD tray;
};
// Several bins may share a tray number: bins 1 and 272 both give tray 1.
static const TrayRow kTrays[] = {
    // bin  tray
    {7, 0},     {1, 1},     {272, 1},   {3, 2},   {271, 2},   {2, 3},     {261, 3},   {257, 4},
    {262, 4},   {4, 5},     {260, 5},   {265, 201}, {266, 202}, {267, 203},
};

// An index past the table's end gives an empty text instead of reading beyond the array.
template <size_t N>
const char* table_text(const char* const (&table)[N], DWORD index)
{
    return index < N ? table[index] : "";
}

// One engine page of the list. It holds no pointers, so realloc may move entries and a whole block
// can be freed at once.
struct PageEntry {
    DWORD mode;
    DWORD colours;
    DWORD tray;
    DWORD duplex;
    char size[kSizeChars + 1];
    BYTE items;              // PAGE_ITEM_* enabled
};
constexpr BYTE PAGE_ITEM_SIZE = 0x1, PAGE_ITEM_MODE = 0x2, PAGE_ITEM_COLOURS = 0x4, PAGE_ITEM_TRAY = 0x8,
               PAGE_ITEM_DUPLEX = 0x10;
// With 4-byte DWORDs an entry takes 33 bytes, padded to 36, so a block holds 64000 / 36 = 1777
// entries.
constexpr DWORD kEntriesPerBlock = kBlockBytes / sizeof(PageEntry);

// The job-wide values. Some are indexes into the value tables above, the others are counts printed
// as numbers.
struct JobValues {
    DWORD language;
    char version[65];
    DWORD job_type, stored_job_type, job_copies, page_copies, duplex, pages_per_sheet, poster_sheets;
    DWORD booklet, threshold, page_order, slip_sheet, toner_save, logical_pages, estimated_sheets, physical_pages;
};

}  // namespace

// Builder and writer state in one block. It has to stay plain data, because jic_Reset makes it
// with calloc and jic_Destroy releases it with free.
struct JobInfoComment {
    JobValues values;
    bool enabled[kLastKey + 1];
    const char* line_end;
    // The page list: blocks of at most kEntriesPerBlock entries; only the last block grows.
    PageEntry** blocks;
    DWORD block_count;
    DWORD last_capacity;     // entries the last block has room for
    DWORD entries;
    // The writer.
    int key;                 // 0 before the first call
    DWORD page;              // from 1
    // The number of entries when writing began; the page lines run up to this count, not up to
    // `entries`.
    DWORD page_entries;
    DWORD physical_pages;
};

namespace {

// The index counts from 0 and must be below `entries`. Every block before the last is full, so
// plain division finds the place: index 1777 is slot 0 of the second block.
PageEntry* entry_at(JobInfoComment* c, DWORD index)
{
    return &c->blocks[index / kEntriesPerBlock][index % kEntriesPerBlock];
}

// Room for one more entry: the last block grows by ten, a full block is followed by a new one.
PageEntry* append_entry(JobInfoComment* c)
{
    // Entries used in the last block: with two blocks and 1780 entries, 1780 - 1777 = 3.
    const DWORD in_last = c->block_count ? c->entries - (c->block_count - 1) * kEntriesPerBlock : 0;
    if (c->block_count == 0 || (in_last == c->last_capacity && c->last_capacity == kEntriesPerBlock)) {
        auto** blocks = static_cast<PageEntry**>(std::realloc(c->blocks, (c->block_count + 1) * sizeof(PageEntry*)));
        if (!blocks)
            return nullptr;
        // The new array is stored at once, since realloc may have released the old one. If the
        // calloc below fails, block_count stays unchanged and the extra slot is never read or
        // freed.
        c->blocks = blocks;
        blocks[c->block_count] = static_cast<PageEntry*>(std::calloc(kEntryGrowth, sizeof(PageEntry)));
        if (!blocks[c->block_count])
            return nullptr;
        ++c->block_count;
        c->last_capacity = kEntryGrowth;
    } else if (in_last == c->last_capacity) {
        // Capacity goes 10, 20 and so on to 1770; the next step would be 1780 and is held to 1777,
        // so that the test for a full block can match.
        const DWORD capacity = std::min(c->last_capacity + kEntryGrowth, kEntriesPerBlock);
        auto* grown = static_cast<PageEntry*>(std::realloc(c->blocks[c->block_count - 1], capacity * sizeof(PageEntry)));
        if (!grown)
            return nullptr;
        c->blocks[c->block_count - 1] = grown;
        c->last_capacity = capacity;
    }
    // The count rises only once there is room, so a failed allocation leaves the list as it was.
    // The returned pointer holds only until the next append, which may move the block.
    PageEntry* e = entry_at(c, c->entries++);
    *e = PageEntry{};
    return e;
}

// Leaves an empty list that append_entry can fill again, so jic_Reset can reuse the builder.
void free_pages(JobInfoComment* c)
{
    for (DWORD i = 0; i < c->block_count; ++i)
        std::free(c->blocks[i]);
    std::free(c->blocks);
    c->blocks = nullptr;
    c->block_count = c->last_capacity = c->entries = 0;
}

// A booklet counts as TUMBLE whatever the placement says; otherwise kind 1 is TUMBLE, kind 2
// DUPLEX and any other kind SIMPLEX. Page entries and job values both use this mapping.
DWORD duplex_type(const PDEV* pdev)
{
    const DWORD kind = pdev->job.placement.duplex_kind;
    if (pdev->job.plan.booklet || kind == 1)
        return kTumble;
    return kind == 2 ? kDuplex : kSimplex;
}

DWORD comment_tray(SHORT bin)
{
    for (const TrayRow& row : kTrays)
        if (row.bin == bin)
            return row.tray;
    return kUnknownTray;
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 159 characters is cut. page_items formats each item separately, so the limit applies
// to an item and not to the whole line.
std::string format(const char* pattern, ...)
{
    char text[160];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Joins the enabled items with colons, as in
// SIZE[210.0X297.0]:MODE[COLOR]:COLORS[4]:INTRAY[2]:DUPLEX[SIMPLEX].
std::string page_items(const PageEntry& e)
{
    std::string items;
    auto add = [&](const std::string& item) {
        if (!items.empty())
            items += ':';
        items += item;
    };
    if (e.items & PAGE_ITEM_SIZE)
        add(format("SIZE[%s]", e.size));
    if (e.items & PAGE_ITEM_MODE)
        add(format("MODE[%s]", table_text(kPageModes, e.mode)));
    if ((e.items & PAGE_ITEM_COLOURS) && e.mode == kModeColour)
        add(format("COLORS[%d]", static_cast<int>(e.colours)));
    if (e.items & PAGE_ITEM_TRAY)
        add(format("INTRAY[%u]", static_cast<unsigned>(e.tray)));
    if (e.items & PAGE_ITEM_DUPLEX)
        add(format("DUPLEX[%s]", table_text(kDuplexTypes, e.duplex)));
    return items;
}

// The text after the keyword of one key's line.
std::string key_text(JobInfoComment* c, int key)
{
    const JobValues& v = c->values;
    // Zero gives an empty text. The writer goes by `enabled` alone, so such a line still appears,
    // with only the keyword.
    auto positive = [](const char* pattern, DWORD value) {
        return value > 0 ? format(pattern, static_cast<int>(value)) : std::string();
    };
    switch (key) {
    case 1: return "VERSION=1.1.0";
    case 2: return "BEGIN";
    case 3: return format("PDLTYPE=PDL[%s]:VERSION[%s]", table_text(kLanguages, v.language), v.version);
    case 4: return format("JOBTYPE=%s", table_text(kJobTypes, v.job_type));
    case 5: return format("STOREDJOBTYPE=%s", table_text(kStoredJobTypes, v.stored_job_type));
    case 6: return positive("JOBCOPIES=%d", v.job_copies);
    case 7: return positive("PAGECOPIES=%d", v.page_copies);
    case 8: return format("DUPLEXTYPE=%s", table_text(kDuplexTypes, v.duplex));
    case 9: return positive("NUP=%d", v.pages_per_sheet);
    case 10: return positive("POSTER=%d", v.poster_sheets);
    case 11:
        // Only the two dividing types print a threshold, and with a threshold of 0 their text is
        // empty.
        if (v.booklet == 2 || v.booklet == 3)
            return v.threshold > 0 ? format("BOOKLETTYPE=TYPE[%s]:THRESHOLD[%d]", table_text(kBookletTypes, v.booklet),
                                            static_cast<int>(v.threshold))
                                   : std::string();
        return format("BOOKLETTYPE=TYPE[%s]", table_text(kBookletTypes, v.booklet));
    case 13: return format("PAGEORDER=%s", table_text(kPageOrders, v.page_order));
    case 17: return format("SLIPSHEET=%s", table_text(kSlipSheets, v.slip_sheet));
    case 18: return format("TONERSAVE=%s", table_text(kTonerSave, v.toner_save));
    case 19: return format("PHYSICALPAGES=%lu", static_cast<unsigned long>(c->physical_pages));
    case 20: return format("LOGICALPAGES=%lu", static_cast<unsigned long>(v.logical_pages));
    case 21: return format("ESTIMATEDSHEETS=%lu", static_cast<unsigned long>(v.estimated_sheets));
    case 22: return "PAGEINFOBEGIN";
    // `page` counts from 1 and entry_at from 0. jic_Write skips this key once `page` passes
    // page_entries, so the index stays within the list.
    case 23: return "PAGEINFO=" + page_items(*entry_at(c, c->page - 1));
    case 24: return "PAGEINFOEND";
    case 25: return "END";
    default: return {};
    }
}

}  // namespace

int jic_Reset(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobInfoComment*& c = pdev->objects.job_info;
    if (!c) {
        c = static_cast<JobInfoComment*>(std::calloc(1, sizeof(JobInfoComment)));
        if (!c)
            return -1;
    } else {
        // The blocks must be freed before the assignment below, which clears the only pointers to
        // them.
        free_pages(c);
        *c = JobInfoComment{};
    }
    // Both ways of emptying the builder leave line_end null, and jic_Write appends it to each
    // line.
    c->line_end = kLineEnd;
    return 0;
}

void jic_Destroy(PDEV* pdev)
{
    if (!pdev || !pdev->objects.job_info)
        return;
    free_pages(pdev->objects.job_info);
    std::free(pdev->objects.job_info);
    // Clearing the pointer makes a second call harmless; the document's resources are released
    // both at its end and at its close.
    pdev->objects.job_info = nullptr;
}

int jic_AddPage(PDEV* pdev, int custom_paper)
{
    if (!pdev || !pdev->objects.job_info)
        return -1;
    JobInfoComment* c = pdev->objects.job_info;
    const JobPlan& plan = pdev->job.plan;
    const JobState& state = pdev->job.state;
    if (plan.form_registration && c->entries > 0)
        return 0;
    PageEntry* e = append_entry(c);
    if (!e)
        return -1;
    const OutputPaperRecord& paper = pdev->job.placement.output_paper;
    const int small = paper.width < paper.height ? paper.width : paper.height;
    const int large = paper.width < paper.height ? paper.height : paper.width;
    // The sides are held in tenths and the smaller one comes first, so orientation does not show:
    // 2970 by 2100 becomes 210.0X297.0.
    const std::string size =
        format("%s%d.%dX%d.%d", custom_paper ? "*" : "", small / 10, small % 10, large / 10, large % 10);
    // The entry was zeroed when appended and has one character more than is copied, so the text
    // stays terminated even when cut.
    std::strncpy(e->size, size.c_str(), kSizeChars);  // at most 15 characters are kept
    // An empty page wins over any colour setting. Next a nonzero plan mode decides for the whole
    // job, and only mode 0 looks at the page's own colour kind.
    if (state.page_start_kind == 0)
        e->mode = kModeEmpty;
    else if (plan.colour_mode != 0)
        e->mode = plan.colour_mode == 2 ? kModeColour : plan.colour_mode == 1 ? kModeMonochrome : kModeUnknown;
    else
        e->mode = state.page_colour_kind == 2 ? kModeColour : kModeMonochrome;
    // Without colour analysis the count is 0, and a colour page then prints COLORS[0].
    e->colours = plan.colour_analysis && e->mode == kModeColour ? static_cast<DWORD>(state.colour_count) : 0;
    e->tray = comment_tray(state.page_input_tray);
    e->duplex = duplex_type(pdev);
    e->items = PAGE_ITEM_SIZE | PAGE_ITEM_MODE | PAGE_ITEM_COLOURS | PAGE_ITEM_TRAY | PAGE_ITEM_DUPLEX;
    return 0;
}

int jic_FillJobValues(PDEV* pdev)
{
    if (!pdev || !pdev->objects.job_info)
        return -1;
    JobInfoComment* c = pdev->objects.job_info;
    const JobPlan& plan = pdev->job.plan;
    const SheetPlacement& placement = pdev->job.placement;
    const JobState& state = pdev->job.state;
    const FaxFields& fax = pdev->job.fax;
    JobValues& v = c->values;
    const DWORD protocol = plan.protocol_version;
    v.language = kLanguageQmpl;
    // One byte for each part: 0x00010203 gives 1.2.3, and the top byte is ignored.
    std::snprintf(v.version, sizeof v.version, "%u.%u.%u", (protocol >> 16) & 0xFF, (protocol >> 8) & 0xFF,
                  protocol & 0xFF);
    const bool faxed = fax.fax_model && !fax.cover_only;
    // Form registration is tested first. A fax that sends only its cover is not DIRECTFAX unless
    // the job kind is 4.
    v.job_type = plan.form_registration ? 3 : (faxed || plan.job_kind == 4) ? 1 : 0;
    if (fax.fax_model && dm_NumberOf(FUNC_FAX_SEND_AT, pdev->settings_image, pdev->settings_block) == 1)
        v.stored_job_type = 3;
    else
        v.stored_job_type = plan.job_kind == 1 ? 1 : plan.job_kind == 2 ? 2 : plan.job_kind == 3 ? 5 : 0;
    // A negative copy count becomes 0 here, before the conversion to unsigned could turn it into a
    // huge number.
    const DWORD copies = plan.copies > 0 ? static_cast<DWORD>(plan.copies) : 0;
    // The copy count goes to either the job or the page, with 1 for the other: 3 collated copies
    // give JOBCOPIES=3 and PAGECOPIES=1. When the driver collates, both are 1.
    if (plan.driver_collates) {
        v.job_copies = v.page_copies = 1;
    } else if (plan.collate || plan.job_kind == 2) {
        v.job_copies = copies;
        v.page_copies = 1;
    } else {
        v.job_copies = 1;
        v.page_copies = copies;
    }
    v.duplex = duplex_type(pdev);
    v.pages_per_sheet = placement.pages_per_sheet;
    const DWORD tiles = static_cast<DWORD>(placement.poster_columns * placement.poster_rows);
    v.poster_sheets = plan.poster ? tiles : 1;
    if (!plan.booklet) {
        v.booklet = 0;
        v.threshold = 0;
    } else {
        // Index 0 of the table means no booklet, so divisions start at 1: division 0 is
        // NONEDIVIDE, 1 AUTODIVIDE and 2 MANUALDIVIDE.
        v.booklet = static_cast<DWORD>(plan.booklet_division) + 1;
        v.threshold = plan.booklet_division == 0 ? 1 : static_cast<DWORD>(plan.division_size);
    }
    v.page_order = plan.reverse_order ? 1 : 0;
    v.slip_sheet = plan.slip_sheets == 1 || plan.slip_sheets == 2 ? static_cast<DWORD>(plan.slip_sheets) : 0;
    v.toner_save = plan.toner_save ? 1 : 0;
    v.logical_pages = state.pages_sent;
    // A booklet puts four sides on a sheet, rounded up: 10 sides in 2 copies give 2 * (13 / 4) =
    // 6. A poster multiplies by its tiles, so 3 sheets, 2 copies and 4 tiles give 24.
    const DWORD sheets = state.physical_sheets, sides = state.sheet_sides;
    if (plan.booklet)
        v.estimated_sheets = copies * ((sides + 3) / 4);
    else if (plan.poster)
        v.estimated_sheets = sheets * copies * tiles;
    else if (plan.form_registration)
        v.estimated_sheets = 0;
    else if (faxed && fax.cover_sheet)
        v.estimated_sheets = sheets + 1;
    else
        v.estimated_sheets = sheets * copies;
    // Keys 19 and 22 to 24 are left out because they depend on the page list; jic_Write enables
    // them when it has entries.
    for (int key : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 18, 20, 21, 25})
        c->enabled[key] = true;
    return 0;
}

int jic_Write(PDEV* pdev, BYTE* buffer, int* more)
{
    if (!pdev || !pdev->objects.job_info || !buffer || !more)
        return -1;
    JobInfoComment* c = pdev->objects.job_info;
    // Runs only on the first call after jic_Reset, as key never returns to 0 in between. Pages
    // added later therefore change neither the page lines nor PHYSICALPAGES, even when the text is
    // written again.
    if (c->key == 0) {
        c->page_entries = c->entries;
        c->physical_pages = 0;
        // PHYSICALPAGES leaves out empty pages, though they still get a PAGEINFO line of their
        // own.
        for (DWORD i = 0; i < c->entries; ++i)
            if (entry_at(c, i)->mode != kModeEmpty)
                ++c->physical_pages;
        if (c->page_entries > 0)
            c->enabled[19] = c->enabled[22] = c->enabled[23] = c->enabled[24] = true;
        c->key = kFirstKey;
        c->page = 1;
    }
    DWORD written = 0;
    *more = 0;
    while (c->key <= kLastKey) {
        if (!c->enabled[c->key] || (c->key == 23 && c->page > c->page_entries)) {
            ++c->key;
            continue;
        }
        const std::string line = kKeyword + key_text(c, c->key) + c->line_end;
        // A line that does not fit is left whole for the next call, which builds it again because
        // key and page have not moved. The buffer must hold jic_BufferSize bytes, as its size is
        // not passed in.
        if (written + line.size() > jic_BufferSize) {
            *more = 1;
            return static_cast<int>(written);
        }
        std::memcpy(buffer + written, line.data(), line.size());
        written += static_cast<DWORD>(line.size());
        // Key 23 repeats, once for each page entry; the writer moves on to PAGEINFOEND after the
        // last one.
        if (c->key == 23 && c->page < c->page_entries)
            ++c->page;
        else
            ++c->key;
    }
    // Back to key 1 and not 0, so a repeat of the text keeps the counts taken at the first call.
    c->key = kFirstKey;
    c->page = 1;
    return static_cast<int>(written);
}
