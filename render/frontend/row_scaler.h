// The area-averaging row scaler: an image reduced row by row, holding at most 16 source rows,
// for an image conversion whose scaling plan has scaling on.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD kScalerHeldRows = 16;
constexpr DWORD kSpanUnit = 256;  // span weights are in 1/256 of a source sample

// The source samples one output sample averages: first and last index with their weights;
// samples between them weigh 256, and the last counts only when it differs from the first.
struct ScalerSpan {
    DWORD first;
    DWORD first_weight;
    DWORD last;
    DWORD last_weight;
};

// Results of scl_PutRow.
constexpr int SCL_ROW_TAKEN = 0;     // no output row complete yet
constexpr int SCL_ROW_OUT = 1;       // the output row was written
constexpr int SCL_BAD_ROW = -1;      // no scaler or row, or every source row has arrived
constexpr int SCL_TOO_MANY_ROWS = -2;  // the row would be the seventeenth held: refused, not kept

struct RowScaler {
    DWORD source_width, source_height;
    DWORD target_width, target_height;
    DWORD components;       // 1 (8-bit rows) or 3 (triplets)
    ScalerSpan* columns;    // target_width spans over the source columns
    ScalerSpan* rows;       // target_height spans over the source rows
    BYTE* held;             // kScalerHeldRows rows, each already reduced to target_width samples
    DWORD first_held;       // source index of the first held row
    DWORD held_count;
    DWORD next_source;      // source rows taken so far
    DWORD next_target;      // output rows written so far
};

// A scaler from source_width x source_height to a target no larger in either direction (both at
// least 1), for rows of `components` (1 or 3) bytes a pixel; null otherwise or without memory.
RowScaler* scl_Create(DWORD source_width, DWORD source_height, DWORD target_width, DWORD target_height,
                      DWORD components);

// Takes the next source row (source_width x components bytes). When it completes the current
// output row, writes that row (target_width x components bytes) to `out` and answers SCL_ROW_OUT;
// SCL_ROW_TAKEN while the row's span has not all arrived; SCL_TOO_MANY_ROWS, with nothing taken
// or written, when the span needs more rows than the scaler holds; SCL_BAD_ROW otherwise.
int scl_PutRow(RowScaler* scaler, const BYTE* row, BYTE* out);

void scl_Destroy(RowScaler* scaler);
