// Replay of one stored page and the automatic-colour probe.
#include "render/compose/page_replay.h"

#include <cstring>

#include "render/compose/page_start.h"
#include "render/device/colour_set.h"
#include "render/device/device_channel.h"
#include "render/device/graphics_state.h"
#include "render/device/page_attributes.h"
#include "render/device/page_store.h"
#include "render/pdev.h"
#include "render/replay/command_replay.h"

namespace {

// Replays a recorded page to the engine and works out the colour it starts with. A stored page is
// a stream of commands interrupted by blocks: the command replayer handles the commands up to the
// next block, and the block is then acted on or just consumed, as the flags ask. The colour comes
// first, from the stored attributes of one or two pages, because the page start needs it. The
// automatic-colour probe takes the same path to end its recording once the colour is settled.
constexpr DWORD kReplayBufferBytes = 1024;
constexpr DWORD kAxisBytes = 24;
constexpr DWORD kJobOpenPage = JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN | JOB_PAGE_SET_UP;

bool real_page(WORD page)
{
    // kNoStoredPage is tested as a bit mask, so a number that has those bits set is no page
    // either.
    return (page & kNoStoredPage) == 0;
}

int replay_page_start(PDEV* pdev, const StoredBlockHeader& header, DWORD flags, BYTE colour, SHORT media)
{
    if (header.length != kPageStartPayloadBytes)
        return -1;
    BYTE payload[kPageStartPayloadBytes];
    if (chan_ReadRaw(pdev->channel, sizeof payload, payload) != static_cast<int>(sizeof payload))
        return -1;
    // The payload is read before the flag is tested: an unwanted block must still be consumed, or
    // its bytes would be taken for what follows.
    if (!(flags & REPLAY_PAGE_START))
        return 0;
    PageStartValues v{};
    job_DecodePageStart(payload, &v);
    const BYTE medium = media != kNoMediaOverride ? static_cast<BYTE>(media) : v.media;
    JobState& state = pdev->job.state;
    pdev->job.placement.output_paper = v.output_paper;
    state.page_input_tray = v.input_tray;
    state.page_start_kind = v.start_kind;
    // A booklet keeps the side already in the job state instead of the recorded one.
    if (!pdev->job.plan.booklet)
        state.side = v.side;
    // The page start is attempted even when filling the record failed; either failure fails the
    // block.
    int result = job_FillEnginePageRecord(pdev, colour, medium, v.paper_kind, v.custom_size, v.start_kind);
    result |= job_StartEnginePage(pdev, colour, medium, v.paper_kind, v.custom_size);
    return result ? -1 : 0;
}

int replay_axis(PDEV* pdev, const StoredBlockHeader& header, DWORD flags, const Transform* transform)
{
    if (header.length != kAxisBytes)
        return -1;
    BYTE payload[kAxisBytes];
    if (chan_ReadRaw(pdev->channel, sizeof payload, payload) != static_cast<int>(sizeof payload))
        return -1;
    if (!(flags & REPLAY_TRANSFORM))
        return 0;
    Transform axis = geo_LoadTransform(payload);
    // The caller's transform is combined with the recorded axis, so a page can be placed
    // differently without being recorded again.
    if (transform)
        axis = geo_Compose(axis, *transform);
    return gs_SetAxis(pdev->objects.graphics_state, axis.m) == 0 ? 0 : -1;
}

int replay_step(PDEV* pdev, const StoredBlockHeader& header, bool wanted, int (*send)(GraphicsStateCache*))
{
    if (header.length != 0)
        return -1;
    // An unwanted step counts as success and sends nothing.
    return !wanted || send(pdev->objects.graphics_state) == 0 ? 0 : -1;
}

}  // namespace

int job_ReplayStoredPage(PDEV* pdev, WORD page, DWORD flags, BYTE colour, const Transform* transform, SHORT media)
{
    if (!pdev || !pdev->channel || !chan_IsStoreReady(pdev->channel) || chan_OpenStoredPage(pdev->channel, page) != 0)
        return -1;
    DeviceChannel* channel = pdev->channel;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    // The state word is 0 during the replay; the old one is put back on success and failure alike.
    const LONG saved = gs_SetStateWord(cache, 0);
    BYTE buffer[kReplayBufferBytes];
    int result = 0;
    bool ended = false;
    while (result == 0) {
        // A form registration's file holds the whole stream, what the replayer reads included.
        if (channel->mode == CHAN_SPOOLER_AND_FILE && chan_CopySegmentToFile(channel) != 0)
            result = -1;
        if (result == 0 && cmd_Replay(channel, sizeof buffer, buffer) != REPLAY_DONE)
            result = -1;
        if (result != 0)
            break;
        StoredBlockHeader header{};
        const int read = chan_ReadBlockHeader(channel, &header);
        // STORE_PAGE_END is the one regular way out of the loop; another non-zero answer is a
        // failure.
        if (read != 0) {
            ended = read == STORE_PAGE_END;
            if (!ended)
                result = -1;
            break;
        }
        switch (header.kind) {
        case BLOCK_PAGE_START: result = replay_page_start(pdev, header, flags, colour, media); break;
        case BLOCK_SHOW_PAGE: result = replay_step(pdev, header, (flags & REPLAY_SHOW_PAGE) != 0, gs_ShowPage); break;
        case BLOCK_END_PAGE: result = replay_step(pdev, header, (flags & REPLAY_END_PAGE) != 0, gs_EndPage); break;
        case BLOCK_AXIS: result = replay_axis(pdev, header, flags, transform); break;
        default: result = -1; break;
        }
    }
    // Reached with ended false after a failure in the commands, a header or a block, which leaves
    // the page partly read.
    if (!ended)
        chan_ClosePageReader(channel);
    gs_SetStateWord(cache, saved);
    return result;
}

int job_ReplayColour(PDEV* pdev, WORD a, WORD b, int fixed_colour, BYTE* colour)
{
    if (!pdev || !colour)
        return -1;
    JobState& state = pdev->job.state;
    // With no stored page on either side there are no attributes to look up, so the result is
    // monochrome with no colours.
    if (!real_page(a) && !real_page(b)) {
        *colour = fixed_colour ? 3 : 1;
        state.page_colour_kind = 1;
        state.colour_count = 0;
        return 0;
    }
    PageAttributeRecord record{}, second{};
    DWORD kind = 0, second_kind = 0;
    // When b alone is a real page it takes the place of a, and nothing is merged.
    const WORD first = real_page(a) ? a : b;
    if (job_GetStoredPageAttributes(pdev, first, &kind, &record) != 0)
        return -1;
    if (real_page(a) && real_page(b)) {
        if (job_GetStoredPageAttributes(pdev, b, &second_kind, &second) != 0)
            return -1;
        // The count is clamped to the slots: -1 merges none, and a count above kColourSlots merges
        // kColourSlots.
        const DWORD found = second.colours_found > 0 ? static_cast<DWORD>(second.colours_found) : 0;
        if (img_AddColorsToSet(&record, second.slots, found < kColourSlots ? found : kColourSlots) != 0)
            return -1;
        // One colour page makes the pair colour: kinds 1 and 2 give 2. A merged kind is thus 1 or
        // 2, and the range check below can fail for a single page only.
        kind = kind == 2 || second_kind == 2 ? 2 : 1;
    }
    BYTE colour_class = 3;
    if (!fixed_colour) {
        if (kind > 2)
            return -1;
        colour_class = kind == 2 ? 2 : 1;
    }
    if (job_PageColourByte(&record, colour_class, colour) != 0)
        return -1;
    // Written after every step succeeded, so a failure leaves the job state's colour as it was.
    state.page_colour_kind = kind;
    state.colour_count = record.analyse_colours ? record.colours_found : 0;
    return 0;
}

int job_ReplayStoredPages(PDEV* pdev, WORD a, DWORD flags, const Transform* transform, WORD b, int fixed_colour,
                          SHORT media)
{
    if (!pdev || !(pdev->job.state.flags & JOB_STARTED))
        return -1;
    if (!(pdev->job.state.page_store & STORE_OPEN))
        return 0;
    // The same real page twice is refused, while two "no page" values pass this test.
    if (real_page(a) && a == b)
        return -1;
    BYTE colour = 0;
    int result = job_ReplayColour(pdev, a, b, fixed_colour, &colour);
    // Only a is replayed; b contributes nothing but its colours.
    if (result == 0)
        result = job_ReplayStoredPage(pdev, a, flags, colour, transform, media);
    return result ? -1 : 0;
}

int job_FlushColourProbe(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    if (state.recorded_pages != 0)
        return -1;
    const WORD page = state.first_recorded_page;
    int result = job_EndStoredPageIfOpen(pdev);
    // Of the blocks, only the page start is acted on. Axis, show-page and end-page blocks are
    // consumed without effect, so the page is not ended by its own replay.
    if (result == 0)
        result = job_ReplayStoredPages(pdev, page, REPLAY_PAGE_START, nullptr, kNoStoredPage, 0, kNoMediaOverride);
    // The store is closed even when the replay failed.
    if (job_ClosePageStore(pdev) != 0)
        result = -1;
    return result ? -1 : 0;
}

int job_PageStorePerMark(PDEV* pdev)
{
    if (!pdev)
        return -1;
    const JobState& state = pdev->job.state;
    // A mark outside a fully set-up page has no probe to end, which is not an error.
    if ((state.flags & kJobOpenPage) != kJobOpenPage)
        return 0;
    const bool probing = (state.page_store & (STORE_OPEN | STORE_PAGE_OPEN)) == (STORE_OPEN | STORE_PAGE_OPEN) &&
                         !(state.page_store & STORE_WHOLE_PAGE);
    // The probe goes on while the colour kind is still 0 or colours are still being analysed;
    // recording stops at the first mark that finds both settled.
    if (probing && state.page_colour_kind != 0 && !state.page_attributes.analyse_colours)
        return job_FlushColourProbe(pdev);
    return 0;
}
