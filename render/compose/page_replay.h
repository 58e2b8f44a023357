// Replaying a stored page: its recorded command stream goes to the engine through the replayer,
// and its blocks (page start, show page, end page, axis) are acted on by the replay flags, under
// a placement transform. The colour of the replayed sheet side comes from the stored pages; in
// automatic colour a page is stored only until its colour is known, then replayed from its start
// and drawn on directly.
#pragma once

#include "platform/win32/types.h"
#include "render/base/transform.h"

struct PDEV;

// Replay flags.
constexpr DWORD REPLAY_PAGE_START = 0x1;  // start the engine page from the stored page start
constexpr DWORD REPLAY_SHOW_PAGE = 0x2;   // send a stored show page
constexpr DWORD REPLAY_END_PAGE = 0x4;    // send a stored end page
constexpr DWORD REPLAY_TRANSFORM = 0x8;   // stored axes times the transform

// A page index with this bit names no page.
constexpr WORD kNoStoredPage = 0x8000;
// No media override.
constexpr SHORT kNoMediaOverride = -1;

// Replays stored page `page` with `flags`, its page start (when replayed) with `colour` and the
// media byte `media` unless that is kNoMediaOverride. The cache's state word is 0 meanwhile.
// 0, or -1 without a ready store, for a block of a wrong length or kind, or a failed replay;
// what was sent before a failure stays sent.
int job_ReplayStoredPage(PDEV* pdev, WORD page, DWORD flags, BYTE colour, const Transform* transform, SHORT media);
// Replays page `a` as part of a sheet side that also holds page `b` (kNoStoredPage: none), the
// colour byte covering both; `fixed_colour` is set when the plan's colour mode is fixed. -1
// before the job start or when a real `a` equals `b`; 0 when the store is not open.
int job_ReplayStoredPages(PDEV* pdev, WORD a, DWORD flags, const Transform* transform, WORD b, int fixed_colour,
                          SHORT media);
// The colour byte of a sheet side of pages `a` and `b` (either may be kNoStoredPage); the page
// colour kind and colour count of the job state follow it. 0 or -1.
int job_ReplayColour(PDEV* pdev, WORD a, WORD b, int fixed_colour, BYTE* colour);

// Before every mark: a page stored only until its colour is known is flushed once it is.
int job_PageStorePerMark(PDEV* pdev);
// Ends the probe page, replays its start, closes the store: the rest of the page goes straight
// to the engine. -1 when a page was already completed in the store.
int job_FlushColourProbe(PDEV* pdev);
