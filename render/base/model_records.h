// The rendering module's own readers of model-data records: trays, media types, papers and
// device fonts, for the paper, tray and duplex decisions of the job composition.
#pragma once

#include "driver_core/model/ddd_types.h"

struct DddContext;

// Results of the getters that have one.
constexpr WORD DDD_GET_DONE = 0;
constexpr WORD DDD_GET_REFUSED = 1;  // wrong kind, missing argument or too old a data format

// A tray record's (kind 5) 16-bit media value; its low byte is the media byte of a page
// started from that tray.
WORD ddd_GetKind5Code(const DddRecord* record, WORD* out);
// Whether duplex printing is allowed from a tray (kind 5) or for a media type (kind 6): the
// record's flag byte, from data format 512 on.
WORD ddd_GetKind5Flag(const DddRecord* record, BYTE* out);
// A paper record's (kind 10) 16-bit value read after its first three size-pair groups; -1 in
// the data means the paper has none. 0 for another kind.
SHORT ddd_GetKind10Value(const DddRecord* record);
// A paper record's duplex range, from data format 512 on: its mode byte and its largest and
// smallest size pairs (pointers into the record).
WORD ddd_GetKind10Range(const DddRecord* record, BYTE* mode, const DddPair** largest, const DddPair** smallest);
// The byte length of a device-font record's (kind 11) data block; 0 for another kind.
DWORD ddd_GetKind11Value(const DddRecord* record);
// The feed value of a paper in a tray: the tray record's (pseudo item 0x8002) value beside the
// first entry of the paper's code. 0 when nothing matches, for tray 0, without a paper code or
// on any error.
SHORT ddd_GetTrayPaperFeed(DddContext* model, SHORT tray, SHORT paper_code);
