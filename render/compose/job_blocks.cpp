// Job header and trailer blocks: the PCL XL line, the prebuilt header of a destination with its
// patches or a header of the settings core's writer, the two trailers, their slots and their
// hand-over to the engine.
#include "render/compose/job_blocks.h"

#include <cstdio>
#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "driver_core/docmon/docmon.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/heap.h"
#include "render/compose/imposition.h"
#include "render/compose/job_info_comment.h"
#include "render/compose/job_pjl.h"
#include "render/compose/job_versions.h"
#include "render/compose/recorded_replay.h"
#include "render/device/device_channel.h"
#include "render/device/engine_binding.h"
#include "render/device/graphics_state.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

constexpr DWORD kBlockHead = 8;
constexpr int kPclXlLineBytes = 48;
constexpr DWORD kReplayPaperChanged = 0x100;
constexpr SHORT kSide2Cancelled = -1;
constexpr DWORD kDocMonIdBytes = 64;

HbEngineState* engine_of(PDEV* pdev)
{
    return pdev && pdev->channel ? pdev->channel->engine : nullptr;
}

// A counted block of `payload` bytes and one more for the zero the PJL writers put after their
// text; its head is filled by finish_block.
BYTE* new_block(PDEV* pdev, DWORD payload)
{
    return static_cast<BYTE*>(CD_MALLOC(pdev->channel, kBlockHead + payload + 1));
}

void finish_block(BYTE* block, DWORD payload)
{
    store32(block, kBlockHead + payload);
    store32(block + 4, payload);
}

// Keeps the block in its slot (giving back one an earlier job of the document left there) and
// hands it to the engine.
int keep_and_send(PDEV* pdev, int kind, BYTE* block)
{
    HbEngineState* engine = engine_of(pdev);
    BYTE*& slot = kind == JOB_BLOCK_HEADER ? engine->job_header : engine->job_trailer;
    if (slot && slot != block)
        CD_FREE(pdev->channel, slot);
    slot = block;
    return gs_SendJobBlock(pdev->objects.graphics_state, load32(block), block, kind) == 0 ? 0 : -1;
}

// The booklet attribute's value: the sheet sides of the pages recorded so far, none before the
// first page is recorded.
WORD booklet_value(const PDEV* pdev)
{
    const JobState& state = pdev->job.state;
    if (state.recorded_pages == 0)
        return 0;
    const WORD first = state.first_recorded_page;
    return lay_BookletSideCount(first, static_cast<WORD>(first + state.recorded_pages - 1),
                                pdev->job.plan.short_first_part);
}

// The side-2 start the header carries: -1 once manual duplex was cancelled, else the counted
// sheet plus 1 (1 without manual duplex).
SHORT side2_start(PDEV* pdev)
{
    if (pdev->job.state.replay_passes & kReplayPaperChanged)
        return kSide2Cancelled;
    return static_cast<SHORT>((pdev->job.plan.manual_duplex ? job_CountSide2Start(pdev) : 0) + 1);
}

// The prebuilt header of destination d from the table of the private escape: the entries, then
// the booklet offsets at P + 4i and the side-2 offsets at P + 4n + 4i.
int prebuilt_header(PDEV* pdev, WORD d, BYTE** out)
{
    const JobHeaderCopy& table = pdev->escapes.job_headers;
    const DWORD n = table.count, stride = table.entry_size;
    const unsigned long long entries = static_cast<unsigned long long>(n) * stride;
    if (d >= n || stride < 4 || entries + 8ull * n > table.entries.length)
        return -1;
    const BYTE* entry = table.entries.data + static_cast<size_t>(d) * stride;
    const LONG length = static_cast<LONG>(load32(entry));
    if (length < 0 || static_cast<DWORD>(length) > stride - 4)
        return -1;
    const int line = job_BuildPclXlHeader(pdev, nullptr);
    const DWORD payload = static_cast<DWORD>(length) + static_cast<DWORD>(line);
    BYTE* block = new_block(pdev, payload);
    if (!block)
        return -1;
    BYTE* text = block + kBlockHead;
    std::memcpy(text, entry + 4, static_cast<size_t>(length));
    const BYTE* offsets = table.entries.data + entries;
    const DWORD booklet_at = load32(offsets + 4 * d), side2_at = load32(offsets + 4 * n + 4 * d);
    const JobPlan& plan = pdev->job.plan;
    if (plan.manual_duplex || (pdev->job.state.replay_passes & kReplayPaperChanged))
        pjl_PatchSide2Start(side2_start(pdev), side2_at, text, static_cast<DWORD>(length));
    if (plan.booklet_attribute)
        pjl_PatchBookletAttribute(pdev->model, booklet_value(pdev), booklet_at, text, static_cast<DWORD>(length));
    job_BuildPclXlHeader(pdev, text + length);
    finish_block(block, payload);
    *out = block;
    return 0;
}

// The document monitor's job record for this job, when the settings and the client ask for it.
void report_to_document_monitor(PDEV* pdev, JobHeaderRequest* request)
{
    if (dm_NumberOf(FUNC_DOCMON_SUPPORT, pdev->job.job_image, pdev->settings_block) == 0 ||
        dm_NumberOf(FUNC_DOCUMENT_MONITOR, pdev->job.job_image, pdev->settings_block) == 0 || !docmon_IsAvailable())
        return;
    const FaxFields& fax = pdev->job.fax;
    DocMonJobContext context{};
    context.resource_module = GetResourceModule();
    context.printer = pdev->printer;
    context.model = pdev->model;
    context.devmode_buffer = pdev->job.job_image;
    context.settings_block = pdev->settings_block;
    context.fax_job = fax.fax_model ? 1 : 0;
    context.document_name = pdev->job.plan.document_name;
    context.fax_block = fax.send_list;
    context.destination_count = static_cast<SHORT>(fax.destinations);
    char id[kDocMonIdBytes] = {};
    const INT_PTR client = docmon_BuildJobRecord(&context, id);
    if (!client)
        return;
    pdev->job.record.document_monitor = client;
    request->monitor_flag = 1;
    std::memcpy(request->monitor_job_id, id, sizeof id);
}

// A header of the settings core's writer, for a document without prebuilt headers.
int written_header(PDEV* pdev, WORD d, BYTE** out)
{
    const int allowance = pjl_GetHeaderSize(pdev->model);
    if (allowance < 0)
        return allowance;
    const int line = job_BuildPclXlHeader(pdev, nullptr);
    const DWORD room = static_cast<DWORD>(allowance) + static_cast<DWORD>(line);
    BYTE* block = new_block(pdev, room);
    if (!block)
        return -1;
    const JobPlan& plan = pdev->job.plan;
    const FaxFields& fax = pdev->job.fax;
    JobHeaderRequest request{};
    request.devmode = pdev->job.job_image;
    request.settings_block = pdev->settings_block;
    request.document_name = plan.document_name;
    request.attributes_wanted = 1;
    request.printer = pdev->printer;
    request.booklet_value = plan.booklet_attribute ? booklet_value(pdev) : 0;
    FaxCursor cursor{};
    // A fax model's document without a send list names no destinations: it prints as it would
    // on a printer.
    if (fax.fax_model && fax.send_list && !fax.cover_only) {
        cursor = fax.job_per_destination ? FaxCursor{d, d, fax.send_list}
                                         : FaxCursor{0, static_cast<WORD>(fax.destinations ? fax.destinations - 1 : 0),
                                                     fax.send_list};
        request.fax_cursor = &cursor;
    }
    request.side2_start = side2_start(pdev);
    report_to_document_monitor(pdev, &request);
    const int length = pjl_WriteJobHeader(pdev->model, &request, block + kBlockHead, room + 1);
    if (length < 0) {
        CD_FREE(pdev->channel, block);
        return length;
    }
    const DWORD payload = static_cast<DWORD>(length) + static_cast<DWORD>(line);
    job_BuildPclXlHeader(pdev, block + kBlockHead + length);
    finish_block(block, payload);
    *out = block;
    return 0;
}

// The trailer: universal exit and "@EOJO", or the universal exit, the job-information comment
// (measured in one pass of the writer, written in the next) and "@PJL EOJ".
int trailer(PDEV* pdev, BYTE** out)
{
    if (!pdev->job.plan.trailer_with_job_info) {
        const DWORD payload = static_cast<DWORD>(pjl_GetTrailerSize());
        BYTE* block = new_block(pdev, payload);
        if (!block)
            return -1;
        PjlOutput text{block + kBlockHead, payload + 1, 0};
        const int n = pjl_WriteTrailer(&text);
        if (n < 0) {
            CD_FREE(pdev->channel, block);
            return n;
        }
        finish_block(block, payload);
        *out = block;
        return 0;
    }
    auto* piece = static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, jic_BufferSize));
    if (!piece)
        return -1;
    DWORD comment = 0;
    int more = 1;
    while (more) {
        const int n = jic_Write(pdev, piece, &more);
        if (n < 0) {
            HeapFree(pdev->heap, 0, piece);
            return -1;
        }
        comment += static_cast<DWORD>(n);
    }
    const DWORD payload = static_cast<DWORD>(pjl_GetUelSize()) + comment + static_cast<DWORD>(pjl_GetEndSize());
    BYTE* block = new_block(pdev, payload);
    int result = block ? 0 : -1;
    PjlOutput text{block ? block + kBlockHead : nullptr, payload + 1, 0};
    if (result == 0 && pjl_WriteTrailerStart(&text) < 0)
        result = -1;
    for (more = 1; result == 0 && more;) {
        const int n = jic_Write(pdev, piece, &more);
        if (n < 0 || pjl_PutBytes(&text, reinterpret_cast<const char*>(piece), n) < 0)
            result = -1;
    }
    if (result == 0 && pjl_WriteTrailerEnd(&text) < 0)
        result = -1;
    HeapFree(pdev->heap, 0, piece);
    if (result != 0) {
        CD_FREE(pdev->channel, block);
        return -1;
    }
    finish_block(block, payload);
    *out = block;
    return 0;
}

}  // namespace

int job_BuildPclXlHeader(PDEV* pdev, BYTE* buffer)
{
    const HbEngineState* engine = engine_of(pdev);
    if (!engine || !engine->int_block || engine->int_block->words[HB_OUTPUT_KIND_WORD] != HB_OUTPUT_KIND_PCLXL)
        return 0;
    auto version = static_cast<DWORD>(dm_GetEffectiveValue(pdev->settings_image, pdev->settings_block,
                                                           FUNC_PROTOCOL_VERSION, VALUE_UINT32));
    version = version < kProtocolVersionFirst ? kProtocolVersionFirst
              : version > kProtocolVersionLast ? kProtocolVersionLast
                                               : version;
    char line[kPclXlLineBytes];
    const int length = std::snprintf(line, sizeof line, ") HP-PCL XL;2;0;TQVGL2-%u.%u.%u\n", (version >> 16) & 0xFF,
                                     (version >> 8) & 0xFF, version & 0xFF);
    if (buffer)
        std::memcpy(buffer, line, static_cast<size_t>(length));
    return length;
}

int job_BuildJobBlock(PDEV* pdev, int kind, WORD destination)
{
    if (!engine_of(pdev) || (kind != JOB_BLOCK_HEADER && kind != JOB_BLOCK_TRAILER))
        return -1;
    BYTE* block = nullptr;
    int result;
    if (kind == JOB_BLOCK_TRAILER)
        result = trailer(pdev, &block);
    else if (pdev->escapes.job_headers.count > 0 && pdev->escapes.job_headers.entries.data)
        result = prebuilt_header(pdev, destination, &block);
    else
        result = written_header(pdev, destination, &block);
    if (result != 0)
        return result;
    return keep_and_send(pdev, kind, block);
}
