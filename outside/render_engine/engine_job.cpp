// The job and its pages: the header payload, the session, each shown page (a blank sheet side
// also when it ends unshown), the session's end and the trailer payload, in that order in the
// spool job.
#include <cstring>
#include <utility>

#include "outside/render_engine/engine_call.h"
#include "outside/render_engine/hb_engine.h"
#include "outside/render_engine/page_output.h"
#include "outside/render_engine/pclxl/pclxl_tags.h"
#include "outside/render_engine/spool_output.h"

using namespace hbre;

namespace {

// The payload of a job block, or null when its lengths do not add up.
const BYTE* block_payload(const BYTE* block, DWORD* length)
{
    if (!block)
        return nullptr;
    HbJobBlockHead head;
    std::memcpy(&head, block, sizeof head);
    // A payload of 100 bytes needs a total of 100 plus the head's own size. Where size_t has 32
    // bits, the sum wraps for a length near the top of the range and could match a small total;
    // the second test refuses that, as the total is then below the length.
    if (head.total != head.length + sizeof head || head.total < head.length)
        return nullptr;
    *length = head.length;
    // The result points into the caller's block, so it is good only while the block is. A length
    // of 0 passes and still gives a non-null pointer.
    return block + sizeof head;
}

std::string block_arguments(const BYTE* block)
{
    if (!block)
        return "null";
    HbJobBlockHead head;
    std::memcpy(&head, block, sizeof head);
    return args({num(head.total), num(head.length)});
}

// Whether the payload's last line is a PCL XL stream header (of any binding).
bool ends_with_stream_header(const BYTE* payload, DWORD length)
{
    // An empty payload must leave here, since length - 1 would wrap round. A last line without its
    // newline does not count as a stream header either.
    if (length == 0 || payload[length - 1] != '\n')
        return false;
    DWORD start = length - 1;
    while (start > 0 && payload[start - 1] != '\n')
        --start;
    static const char kName[] = " HP-PCL XL;";
    const DWORD name_length = sizeof kName - 1;
    const BYTE binding = payload[start];
    // The line's length counts its newline: one binding byte, 11 bytes of name and the newline
    // make 13, the least that passes the test for more than 12. So memcmp stays inside the
    // payload.
    return length - start > name_length + 1 && (binding == ')' || binding == '(' || binding == '\'') &&
           std::memcmp(payload + start + 1, kName, name_length) == 0;
}

// Opens the session; a job whose header brought no stream header line gets one first.
bool open_session(Engine& engine, bool stream_header)
{
    pclxl::Bytes out;
    if (stream_header)
        pclxl::write_stream_header(out);
    pclxl::write_session_start(out, engine.job_info.x_resolution, engine.job_info.y_resolution);
    if (!spool_write(engine.printer, out.data(), out.size()))
        return false;
    // Header line and session start go out in one write, and the flag is set only once it
    // succeeded; after a failure no session end is written.
    engine.session_open = true;
    return true;
}

bool close_session(Engine& engine)
{
    pclxl::Bytes out;
    pclxl::write_session_end(out);
    // Cleared before the write, so a failed session end is not written a second time by HB_EndJob.
    engine.session_open = false;
    return spool_write(engine.printer, out.data(), out.size());
}

// The largest sheet: the job information's page limits, else 64 inches.
constexpr int kLimitInches = 64;

int sheet_limit(WORD limit, WORD resolution)
{
    // A limit of 0 stands for none given: at 600 dots per inch the side may then be 64 * 600 =
    // 38400 dots long.
    return limit ? limit : kLimitInches * resolution;
}

// The open page written to the spool job (and its picture, when pictures are asked for).
int show_page(Engine& engine)
{
    // The number is stored only when picture and page data both went out, so a failed page leaves
    // it for the next try. The picture comes first: if it fails, page_write_pclxl does not run.
    const int number = engine.pages_shown + 1;
    if (!engine.picture_dir.empty() && !page_write_picture(engine, engine.picture_dir, number))
        return refuse("the page picture could not be written");
    if (!page_write_pclxl(engine))
        return refuse("the spooler took no data");
    // HB_StartJob and HB_EndJob leave this count alone, so numbering runs on over the jobs of one
    // instance.
    engine.pages_shown = number;
    engine.page->shown = true;
    return kOk;
}

}  // namespace

HB_EXPORT int HB_StartJob(void* h, WORD mode)
{
    return engine_call("HB_StartJob", num(mode), h, [&](Engine& engine) {
        if (engine.job_started)
            return refuse("the job has started already");
        engine.job_started = true;
        return kOk;
    });
}

HB_EXPORT int HB_SetRasterSmoothingMode(void* h, WORD first, WORD second)
{
    return engine_call("HB_SetRasterSmoothingMode", args({num(first), num(second)}), h,
                       [](Engine&) { return kOk; });
}

HB_EXPORT int HB_SendJobHeader(void* h, const BYTE* block)
{
    return engine_call("HB_SendJobHeader", block_arguments(block), h, [&](Engine& engine) {
        // session_open also bars a header that comes after a page: HB_StartPage has by then opened
        // the session itself.
        if (!engine.job_started || engine.header_written || engine.session_open || engine.trailer_written)
            return refuse("a job header belongs right after the job's start");
        DWORD length = 0;
        const BYTE* payload = block_payload(block, &length);
        if (!payload)
            return refuse("the block's lengths do not add up");
        if (!spool_write(engine.printer, payload, length))
            return refuse("the spooler took no data");
        // Set before the session opens: if that write fails, the header is out already and must
        // not be sent again.
        engine.header_written = true;
        const bool own_header = !ends_with_stream_header(payload, length);
        if (own_header)
            log_note("the header brought no stream header line; the engine writes one");
        return open_session(engine, own_header) ? kOk : refuse("the spooler took no data");
    });
}

HB_EXPORT int HB_SendJobTrailer(void* h, const BYTE* block)
{
    return engine_call("HB_SendJobTrailer", block_arguments(block), h, [&](Engine& engine) {
        if (!engine.job_started || engine.trailer_written)
            return refuse("a job trailer belongs once before the job's end");
        DWORD length = 0;
        const BYTE* payload = block_payload(block, &length);
        if (!payload)
            return refuse("the block's lengths do not add up");
        // Without header and pages no session is open, and the trailer payload goes out alone.
        // Otherwise the session end has to precede it.
        if (engine.session_open && !close_session(engine))
            return refuse("the spooler took no data");
        // Set before the payload is written, so even a failed trailer bars a second one and
        // further pages of this job.
        engine.trailer_written = true;
        return spool_write(engine.printer, payload, length) ? kOk : refuse("the spooler took no data");
    });
}

HB_EXPORT int HB_EndJob(void* h)
{
    return engine_call("HB_EndJob", "", h, [](Engine& engine) {
        if (!engine.job_started)
            return refuse("no job was started");
        // A page still open is dropped here without being shown, a blank side too; only HB_EndPage
        // shows that one.
        engine.page.reset();
        // The job flags are set back before the session end is written, so a failing spooler still
        // leaves the instance ready for HB_StartJob.
        engine.job_started = false;
        // The next job on this instance has its own header and trailer.
        engine.header_written = false;
        engine.trailer_written = false;
        // A job ended without its trailer still leaves a whole session behind.
        if (engine.session_open && !close_session(engine))
            return refuse("the spooler took no data");
        return kOk;
    });
}

HB_EXPORT int HB_StartPage(void* h, const HbPageExtension* extension, const HbEnginePath* engine_path,
                           const HbPageRecord* page_record)
{
    std::string arguments = "null";
    if (extension && page_record)
        arguments = args({num(extension->colour), num(extension->paper_width), num(extension->paper_height),
                          num(page_record->paper_kind), num(page_record->media), num(page_record->duplex_side)});
    return engine_call("HB_StartPage", arguments, h, [&](Engine& engine) {
        if (!engine.job_started || engine.trailer_written || engine.page)
            return refuse("a page starts inside a job, after the last page ended and before the trailer");
        if (!extension || !engine_path || !page_record || extension->size != HB_PAGE_EXTENSION_SIZE ||
            engine_path->size != HB_ENGINE_PATH_SIZE || page_record->size != HB_PAGE_RECORD_SIZE)
            return refuse("a page record is missing or has a wrong size word");
        const int width = extension->paper_width, height = extension->paper_height;
        if (width <= 0 || height <= 0 ||
            width > sheet_limit(engine.job_info.widest_page, engine.job_info.x_resolution) ||
            height > sheet_limit(engine.job_info.longest_page, engine.job_info.y_resolution))
            return refuse("the paper size is outside the job's page limits");
        // A job without a header gets its session with the first page, and then the stream header
        // line too, as no payload brought one.
        if (!engine.session_open && !open_session(engine, !engine.header_written))
            return refuse("the spooler took no data");
        // Built apart from the engine and moved in once sheet and canvas are both open; after a
        // failure no page is open and HB_StartPage can be called again.
        auto page = std::make_unique<Page>();
        page->record = *page_record;
        page->extension = *extension;
        if (!sheet_open(&page->sheet, width, height, extension->colour == HB_PAGE_MONOCHROME, &engine.spare_sheet) ||
            !canvas_open(&page->canvas, width, height, &engine.spare_canvas))
            return refuse("no memory for the sheet");
        // The axis belongs to the engine and outlives a page, so each new canvas has to be given
        // it.
        cairo_set_matrix(page->canvas.cr, &engine.axis);
        engine.page = std::move(page);
        return kOk;
    });
}

HB_EXPORT int HB_SetColorParameter(void* h, const HbColorBlock* color_block)
{
    return engine_call("HB_SetColorParameter", color_block ? num(color_block->colour_kind) : "null", h,
                       [&](Engine& engine) {
                           if (!color_block)
                               return refuse("no colour block");
                           return open_page(engine) ? kOk : kFailed;
                       });
}

HB_EXPORT int HB_ShowPage(void* h)
{
    return engine_call("HB_ShowPage", "", h, [](Engine& engine) {
        if (!open_page(engine))
            return kFailed;
        return show_page(engine);
    });
}

// A blank sheet side takes its side of the sheet: ended without being shown, it is shown now.
HB_EXPORT int HB_EndPage(void* h, void* reserved)
{
    return engine_call("HB_EndPage", "", h, [](Engine& engine) {
        if (!open_page(engine))
            return kFailed;
        // An unshown page that is not a blank side is dropped. If showing the blank side fails,
        // the page stays open.
        if (engine.page->record.blank_side == 1 && !engine.page->shown && show_page(engine) != kOk)
            return kFailed;
        // The old spares are closed before the swap and then take over the page's buffers, which
        // thus outlive page.reset() and are offered to the next page by HB_StartPage.
        sheet_close(&engine.spare_sheet);
        std::swap(engine.spare_sheet, engine.page->sheet);
        canvas_close(&engine.spare_canvas);
        std::swap(engine.spare_canvas, engine.page->canvas);
        engine.page.reset();
        return kOk;
    });
}
