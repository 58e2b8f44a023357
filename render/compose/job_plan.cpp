// The job plan and the placement settings, read setting by setting in the order the plan is
// built; every list of valid values is checked where its setting is read.
#include "render/compose/job_plan.h"

#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "render/compose/job_versions.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

// Turns the settings of one document into the job plan, and then the plan and the settings into
// the placement of pages on a sheet. job_BuildPlan runs its steps in a fixed order, since later
// steps test fields set by earlier ones, such as the duplex sides and the pages per sheet.
// job_BuildPlacement needs the finished plan and overrides its own readings for a poster or
// booklet. Both return -1 at the first value outside its list, and the structure is then only
// partly filled and must not be used.
constexpr DWORD kFlagDriverCollates = 0x10000;
constexpr DWORD kFlagJobInformation = 0x40000;
constexpr DWORD kFlagBookletAttribute = 0x4000000;
// The three flags above are single-bit masks, while these three carry a small number under a high
// word of 0xFFFF. ddd_TestModelFlag takes both forms, so the constants go to it whole and are not
// to be ANDed with a flag word here.
constexpr DWORD kFlagCoversAndInserts = 0xFFFF0000u + 38;
constexpr DWORD kFlagStoredJobBinding = 0xFFFF0000u + 42;
constexpr DWORD kFlagManualDuplex = 0xFFFF0000u + 55;

constexpr LONG kLayoutPoster = 1;
constexpr LONG kLayoutBooklet = 2;
constexpr LONG kDivisionAutomatic = 1;
constexpr LONG kDivisionManual = 2;
constexpr LONG kJobKindStored = 3;  // the plan's job kind of a job kept on the printer
constexpr WORD kLowestScale = 25;
constexpr WORD kHighestScale = 400;
constexpr int kTextSelectors = 6;

// The grids of pages per sheet: columns by rows.
struct GridRow {
    WORD pages;
    SHORT columns;
    SHORT rows;
};
// In each row columns times rows gives the pages. The grids of 2, 8 and 32 pages are twice as high
// as wide, which job_BuildPlacement uses to decide whether the slots turn.
static const GridRow kGrids[] = {
    // pages  columns  rows
    {1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {8, 2, 4}, {16, 4, 4}, {32, 4, 8},
};

// The binding classes of setting 267 (0 to 8).
static const DWORD kBindingClass[] = {0, 1, 2, 1, 4, 3, 3, 2, 4};

// The settings of one document and their two readers.
struct Settings {
    const void* devmode;
    const void* block;
    // The value as the item is stored, 0 when it cannot be read.
    LONG number(WORD id) const { return dm_NumberOf(id, devmode, block); }
    // The value when the item applies under the current settings, a neutral value when it does
    // not, -1 when it cannot be read.
    LONG effective(WORD id) const { return static_cast<LONG>(dm_GetEffectiveValue(devmode, block, id, 0)); }
};

const GridRow* grid_of(LONG pages)
{
    for (const GridRow& row : kGrids)
        if (row.pages == pages)
            return &row;
    // Any other count, such as 6 or 9, has no grid, and both callers that pass a setting refuse
    // the job for it.
    return nullptr;
}

// Poster grids of setting 296: two, three or four sheets a side.
SHORT poster_grid(LONG value)
{
    // The side count stands in both low bytes of the setting: 771 is 3 * 256 + 3 and gives 3. The
    // 0 for other values makes plan_layout fail.
    switch (value) {
    case 514: return 2;
    case 771: return 3;
    case 1028: return 4;
    default: return 0;
    }
}

bool plan_colour(JobPlan* plan, const Settings& s)
{
    const bool table = s.number(FUNC_COLOR_TABLE) != 0;
    switch (s.number(FUNC_COLOR_MODE)) {
    case 0: plan->colour_mode = 0; break;
    case 1: plan->colour_mode = 1; break;
    case 2: plan->colour_mode = 2; break;
    // Mode 3 becomes automatic (0) only with a colour table, otherwise it is plain mode 2.
    case 3: plan->colour_mode = table ? 0 : 2; break;
    default: return false;
    }
    plan->colour_table = table ? 1 : 0;
    // The last test looks at the plan's mode and not at the setting, so setting 3 with a colour
    // table can be analysed too.
    plan->colour_analysis = s.effective(FUNC_COLOUR_ANALYSIS_OPTION) == 1 && s.effective(FUNC_COLOUR_ANALYSIS) == 1 &&
                            plan->colour_mode == 0;
    plan->colour_limit = 0;
    plan->analysis_option = 0;
    if (plan->colour_analysis) {
        const LONG limit = s.number(FUNC_COLOUR_LIMIT);
        // One number carries two values: 0x0132 gives option 1 from bits 8 to 11 and limit 50 from
        // the low byte. 0x0232 gives option 2 and is refused.
        const LONG option = (limit >> 8) & 0xF;
        if (option > 1)
            return false;
        plan->colour_limit = static_cast<SHORT>(limit & 0xFF);
        plan->analysis_option = option;
    }
    return true;
}

bool plan_layout(JobPlan* plan, const Settings& s, const DWORD flags[3])
{
    // The groups are cleared first because the branches below set only what applies, and the same
    // plan is built again at the job start.
    plan->poster = plan->poster_columns = plan->poster_rows = plan->poster_marks = 0;
    plan->booklet = plan->booklet_division = plan->division_size = plan->booklet_attribute = 0;
    plan->overlay_first_kind = plan->overlay_second_kind = plan->overlay_value = plan->overlay_option = 0;
    const LONG layout = s.number(FUNC_SPECIAL_LAYOUT);
    if (layout < 0 || layout > kLayoutBooklet)
        return false;
    if (layout == kLayoutPoster) {
        const SHORT grid = poster_grid(s.number(FUNC_POSTER_SIZE));
        if (grid == 0)
            return false;
        plan->poster = 1;
        plan->poster_columns = plan->poster_rows = grid;
        plan->poster_marks = s.number(FUNC_POSTER_MARKS) != 0;
    } else if (layout == kLayoutBooklet) {
        const LONG division = s.number(FUNC_BOOKLET_ALLOWED);
        // Division 0 is valid and leaves the division size at 0; only 1 and 2 read a size, each
        // from its own setting.
        if (division < 0 || division > kDivisionManual)
            return false;
        plan->booklet = 1;
        plan->booklet_division = division;
        if (division == kDivisionAutomatic)
            plan->division_size = static_cast<SHORT>(s.number(FUNC_BOOKLET_AUTO_SIZE));
        else if (division == kDivisionManual)
            plan->division_size = static_cast<SHORT>(s.number(FUNC_BOOKLET_DIVISION));
        plan->booklet_attribute = ddd_TestModelFlag(flags, kFlagBookletAttribute) &&
                                  division == kDivisionAutomatic && s.number(FUNC_BOOKLET) == 1;
    }
    // A poster or booklet records its pages one to a sheet side; the placement does the same.
    if (plan->poster || plan->booklet)
        plan->pages_per_sheet = 1;
    if (job_StampIsSet(s.devmode, s.block)) {
        // Exactly one of the two kinds is set for a stamp. With neither set, job_SetOverlay
        // refuses to switch the overlay on.
        if (s.number(FUNC_STAMP_REPEAT) != 0)
            plan->overlay_first_kind = 1;
        else
            plan->overlay_second_kind = 1;
        plan->overlay_value = s.number(FUNC_STAMP_SWITCH);
        plan->overlay_option = s.number(FUNC_OVERLAY_OPTION);
    }
    return true;
}

bool plan_sheets(JobPlan* plan, const Settings& s, const DWORD flags[3])
{
    plan->follow_document_paper = s.number(FUNC_OUTPUT_PAPER) == kOutputPaperOfDocument;
    plan->tray_per_page = 1;
    plan->skip_blank_pages = s.number(FUNC_SKIP_BLANK_PAGES) != 0;
    // Where one sheet side carries several document pages, no single page can decide the paper or
    // the tray. A poster keeps both settings, as plan_layout has already set its page count to 1.
    if (plan->pages_per_sheet > 1 || plan->booklet)
        plan->follow_document_paper = plan->tray_per_page = 0;
    plan->graphics_mode[0] = s.number(FUNC_GRAPHICS_MODE_A) == 1;
    plan->graphics_mode[1] = s.number(FUNC_GRAPHICS_MODE_B) == 1;
    plan->form_registration = s.number(FUNC_STORED_JOB) == 1;
    plan->reset_graphics_every_page = s.number(FUNC_RESET_GRAPHICS) == 1;

    const bool covers_and_inserts = ddd_TestModelFlag(flags, kFlagCoversAndInserts) != 0;
    if (covers_and_inserts && s.effective(FUNC_FRONT_COVER) == 1) {
        // Mode 2 is the blank cover, which begin_job sends from the cover tray; mode 1 is the
        // printed one. The front cover setting wins over the older style of cover setting read in
        // the other branch.
        plan->cover_mode = s.effective(FUNC_FRONT_COVER_PRINTED) != 0 ? 1 : 2;
        plan->cover_tray = static_cast<SHORT>(s.effective(FUNC_FRONT_COVER_TRAY));
    } else {
        const LONG cover = s.effective(FUNC_COVER_SHEET);
        // An unreadable setting comes back as -1 and is refused here as well.
        if (cover < 0 || cover > 2)
            return false;
        plan->cover_mode = cover;
        plan->cover_tray = static_cast<SHORT>(s.effective(FUNC_COVER_TRAY));
    }
    plan->back_sheet = plan->insert_sheets = 0;
    plan->back_sheet_tray = plan->insert_tray = 0;
    // The list is emptied even without inserts, since an entry of 0 is what emit_insert_sheets
    // skips.
    for (SHORT& number : plan->insert_sheet_numbers)
        number = 0;
    if (covers_and_inserts) {
        if (s.effective(FUNC_BACK_COVER) == 1) {
            plan->back_sheet = 1;
            plan->back_sheet_tray = static_cast<SHORT>(s.effective(FUNC_BACK_COVER_TRAY));
        }
        if (s.effective(FUNC_INSERT_SHEETS) == 1) {
            plan->insert_sheets = 1;
            plan->insert_tray = static_cast<SHORT>(s.effective(FUNC_INSERT_TRAY));
            // An entry is the number of the physical sheet the insert goes before: 3 is due once
            // two sheets are counted. emit_insert_sheets zeroes an entry after use, so only a new
            // plan brings it back.
            for (int i = 0; i < kInsertSheets; ++i)
                plan->insert_sheet_numbers[i] = static_cast<SHORT>(s.effective(FUNC_PAGE_LIST_FIRST + i));
        }
    }
    plan->header_footer_texts = 0;
    for (int i = 0; i < kTextSelectors; ++i) {
        // The on/off settings and the text selectors are two runs of consecutive ids in the same
        // order, so one index serves both. A text that is off gets -1, and one that is on is
        // enough to set header_footer_texts.
        const bool on = s.effective(FUNC_ON_OFF_GROUP_FIRST + i) == 1;
        if (on)
            plan->header_footer_texts = 1;
        plan->text_selectors[i] = on ? static_cast<SHORT>(s.number(FUNC_TEXT_SELECTOR_FIRST + i)) : SHORT{-1};
    }
    plan->no_margins = s.effective(FUNC_NO_MARGINS) == 1;
    plan->margins_from_page_frame = s.effective(FUNC_USER_MARGINS) == 1;
    return true;
}

void plan_copies_and_order(JobPlan* plan, const Settings& s, const DWORD flags[3])
{
    plan->copies = static_cast<SHORT>(s.effective(FUNC_DM_COPIES));
    const bool printer_may_collate = s.effective(FUNC_PRINTER_COLLATES) != 0;
    const bool no_collate_memory =
        s.effective(FUNC_OPTION_COLLATE_MEMORY) == 0 && s.effective(FUNC_OPTION_HARD_DISK) == 0;
    // The driver collates when the printer cannot, or could but has neither collate memory nor a
    // hard disk. With 3 copies, collate on and the model flag present, a collating printer without
    // both still leaves the work to the driver.
    plan->driver_collates = plan->copies != 1 && ddd_TestModelFlag(flags, kFlagDriverCollates) &&
                            s.effective(FUNC_DM_COLLATE) == 1 && (!printer_may_collate || no_collate_memory);
    plan->reverse_order = s.effective(FUNC_REVERSE_ORDER) == 1;
    // Reads duplex_sides, so job_BuildPlan must have set it before this step.
    plan->manual_duplex = plan->duplex_sides == 2 && ddd_TestModelFlag(flags, kFlagManualDuplex);
    // These three need the pages in another order or more than once, so each page is stored until
    // the document's end. begin_job raises the same flag later for a form registration and for a
    // job per destination.
    plan->record_every_page = plan->driver_collates || plan->reverse_order || plan->manual_duplex;
    plan->trailer_with_job_info = ddd_TestModelFlag(flags, kFlagJobInformation) != 0;
    plan->collate = s.effective(FUNC_DM_COLLATE) == 1;
    plan->toner_save = s.effective(FUNC_TONER_SAVE) == 1;
    switch (s.effective(FUNC_JOB_TYPE)) {
    case 1: plan->job_kind = 1; break;
    case 2: plan->job_kind = 2; break;
    // This value must stay equal to kJobKindStored, which job_BuildPlacement compares with.
    case 3: plan->job_kind = 3; break;
    // Setting 5 becomes kind 4, while a setting of 4 falls to the default 0.
    case 5: plan->job_kind = 4; break;
    default: plan->job_kind = 0; break;
    }
    plan->slip_sheets = 0;
    if (s.effective(FUNC_SLIP_SHEETS) != 0)
        plan->slip_sheets = s.effective(FUNC_SLIP_SHEET_COPY) != 0 ? 2 : 1;
}

}  // namespace

// A picture stamp has a name and an empty text: it is an overlay as much as a text stamp is.
bool job_StampIsSet(const void* devmode, const void* settings_block)
{
    // A text or a picture without a name does not count, nor does a name alone.
    if (dm_TextOf(FUNC_STAMP_NAME, devmode, settings_block).empty())
        return false;
    return !dm_TextOf(FUNC_STAMP_TEXT, devmode, settings_block).empty() ||
           !dm_TextOf(FUNC_STAMP_BITMAP_FILE, devmode, settings_block).empty();
}

int job_BuildPlan(JobPlan* plan, DWORD protocol_version, const void* devmode, const void* settings_block,
                  const DWORD model_flags[3])
{
    // Bad arguments are refused before the plan is touched; the failures further down leave it
    // half written.
    if (!plan || !devmode || !settings_block || !model_flags || protocol_version < kProtocolVersionFirst ||
        protocol_version > kProtocolVersionLast)
        return -1;
    const Settings s{devmode, settings_block};
    plan->protocol_version = protocol_version;
    if (!plan_colour(plan, s))
        return -1;
    switch (s.number(FUNC_DM_DUPLEX)) {
    case 1: plan->duplex_sides = 1; break;
    // Both two-sided settings look alike in the plan. Which of them was chosen is kept only in the
    // placement's duplex_kind.
    case 2:
    case 3: plan->duplex_sides = 2; break;
    default: return -1;
    }
    const LONG pages = s.number(FUNC_PAGES_PER_SHEET);
    if (!grid_of(pages))
        return -1;
    plan->pages_per_sheet = static_cast<WORD>(pages);
    // The layout goes first because it may bring pages_per_sheet down to 1, and plan_sheets tests
    // that count and the booklet flag.
    if (!plan_layout(plan, s, model_flags) || !plan_sheets(plan, s, model_flags))
        return -1;
    plan_copies_and_order(plan, s, model_flags);
    return 0;
}

int job_BuildPlacement(SheetPlacement* placement, const JobPlan* plan, const void* devmode,
                       const DWORD model_flags[3])
{
    if (!placement || !plan || !devmode || !model_flags)
        return -1;
    // No settings block is handed in, so the readings here have only the devmode image to go by.
    // The paper, tray and resolution fields are not touched; refresh_plan fills them before this
    // call.
    const Settings s{devmode, nullptr};
    SheetPlacement& p = *placement;
    const bool poster_or_booklet = plan->poster || plan->booklet;

    const LONG turn = s.effective(FUNC_TURN_PAGE);
    if (turn < 0 || turn > 3)
        return -1;
    p.class_a = static_cast<BYTE>(turn);
    switch (s.number(FUNC_DM_DUPLEX)) {
    case 1: p.duplex_kind = 0; break;
    case 2: p.duplex_kind = 2; break;
    case 3: p.duplex_kind = 1; break;
    default: return -1;
    }
    // The duplex setting is still checked for a poster or booklet, and only then dropped.
    if (poster_or_booklet)
        p.duplex_kind = 0;

    const LONG binding = s.number(FUNC_LAYOUT_KIND);
    // The bound follows the table's length: with nine entries 8 passes and 9 is refused, so the
    // index below stays inside the table.
    if (binding < 0 || binding >= static_cast<LONG>(sizeof kBindingClass / sizeof kBindingClass[0]))
        return -1;
    p.class_b = kBindingClass[binding];
    if (poster_or_booklet ||
        (ddd_TestModelFlag(model_flags, kFlagStoredJobBinding) && plan->job_kind == kJobKindStored))
        p.class_b = 0;
    // The shifts are read only for a class other than 0, so leftover values in the settings cannot
    // move a page that has no binding.
    p.class_b_values[0] = p.class_b ? static_cast<SHORT>(s.number(FUNC_SHIFT_HORIZONTAL)) : SHORT{0};
    p.class_b_values[1] = p.class_b ? static_cast<SHORT>(s.number(FUNC_SHIFT_VERTICAL)) : SHORT{0};

    const LONG shift = s.effective(FUNC_IMAGE_SHIFT);
    // Unlike the settings checked above, a value outside 1 and 2 is taken as 0 and does not fail.
    // Only 1 has shift values of its own.
    p.class_e = shift == 1 || shift == 2 ? static_cast<DWORD>(shift) : 0;
    p.class_e_values[0] = p.class_e == 1 ? static_cast<SHORT>(s.number(FUNC_IMAGE_SHIFT_FIRST)) : SHORT{0};
    p.class_e_values[1] = p.class_e == 1 ? static_cast<SHORT>(s.number(FUNC_IMAGE_SHIFT_SECOND)) : SHORT{0};

    p.scaling = s.number(FUNC_MANUAL_ZOOM) != 0;
    const LONG scale = p.scaling ? s.number(FUNC_ZOOM_PERCENT) : 100;
    // The range is checked before several pages per sheet cancel the zoom, so a zoom of 500 fails
    // the job even with 4 pages on a sheet.
    if (scale < kLowestScale || scale > kHighestScale)
        return -1;
    p.scale = static_cast<WORD>(scale);
    p.placement_option = static_cast<DWORD>(s.number(FUNC_SCALE_ONE_EDGE));

    const LONG order = s.number(FUNC_PAGE_ORDER);
    if (order < 0 || order > 6)
        return -1;
    p.class_c = static_cast<DWORD>(order);
    const GridRow* grid = grid_of(s.number(FUNC_PAGES_PER_SHEET));
    if (!grid)
        return -1;
    // An orientation of 0 means the sheet follows the document's own.
    LONG orientation = s.number(FUNC_NUP_ORIENTATION);
    if (orientation == 0)
        orientation = s.number(FUNC_DM_ORIENTATION);
    if (orientation != 1 && orientation != 2)
        return -1;
    p.nup_landscape = orientation == 2;
    const LONG alignment = s.effective(FUNC_ALIGNMENT);
    p.class_d = alignment >= 1 && alignment <= 4 ? static_cast<DWORD>(alignment) : 0;

    // A poster or booklet page takes a sheet side of its own: a grid of one cell.
    if (poster_or_booklet) {
        // The first row of the table has one page, so this lookup cannot return null.
        grid = grid_of(1);
        p.class_c = 0;
    }
    p.pages_per_sheet = grid->pages;
    p.grid_columns = grid->columns;
    p.grid_rows = grid->rows;
    p.grid_not_square = grid->columns != grid->rows;
    // The slots turn when exactly one of the two holds. Two pages on a portrait sheet (grid 1 by
    // 2) turn and on a landscape sheet do not; four pages (2 by 2) turn only on a landscape sheet.
    p.rotate_slots = p.grid_not_square != p.nup_landscape;
    // The grid decides the size of the pages here, so a manual zoom is dropped. This must come
    // before the next test: with 4 pages the zoom is already off and placement_option survives,
    // with 1 page and a zoom it is cleared.
    if (p.pages_per_sheet > 1) {
        p.scaling = 0;
        p.scale = 100;
    }
    if (p.scaling)
        p.placement_option = 0;

    if (!plan->poster) {
        p.poster_columns = p.poster_rows = 1;
    } else {
        // The plan comes from the caller, so its grid is checked again before use.
        if (plan->poster_columns < 1 || plan->poster_columns > 4 || plan->poster_rows < 1 || plan->poster_rows > 4)
            return -1;
        p.poster_columns = plan->poster_columns;
        p.poster_rows = plan->poster_rows;
        // A poster ignores the alignment read above.
        p.class_d = 0;
    }

    p.booklet_option = p.booklet_option_flag = 0;
    p.booklet_option_value = 0;
    p.binding = 0;
    if (plan->booklet) {
        p.booklet_option = s.number(FUNC_BOOKLET_OPTION) != 0;
        // The margin and the flag stay 0 unless the option is on.
        if (p.booklet_option) {
            p.booklet_option_value = static_cast<SHORT>(s.number(FUNC_BOOKLET_MARGIN));
            p.booklet_option_flag = static_cast<DWORD>(s.number(FUNC_BOOKLET_OPTION_FLAG));
        }
        // The setting is moved up by one, which leaves 0 to mean that there is no booklet.
        switch (s.number(FUNC_BOOKLET_BINDING)) {
        case 0: p.binding = 1; break;
        case 1: p.binding = 2; break;
        default: return -1;
        }
    }
    return 0;
}

int job_SetColourKind(PDEV* pdev, DWORD kind)
{
    // The kind is unsigned, so a negative number passed in becomes large and is refused too.
    if (!pdev || kind > 3)
        return -1;
    // begin_sheet writes the same field for each sheet side it starts, so a kind set here lasts no
    // longer than that.
    pdev->job.state.page_colour_kind = kind;
    return 0;
}
