// The job-information comment of the job trailer: one "@PJL COMMENT TQJOBINFO " line per key
// (page description language, job type, copies, duplex, pages per sheet, poster, booklet, order,
// slip sheets, toner save, page counts) and one per engine page with its paper size, colour
// mode, tray and duplex. The builder collects the page lines while the job runs, takes the job
// values when the trailer is built, and writes whole lines in pieces that fit a buffer.
//
// Life: jic_Reset at the document start -> jic_AddPage at every engine page start ->
// jic_FillJobValues before the trailer -> jic_Write until done, as often as asked ->
// jic_Destroy with the document's resources.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// The most bytes jic_Write puts into a buffer in one call.
constexpr DWORD jic_BufferSize = 513;

// Creates the PDEV's builder when it has none, else empties it: no pages, no values, the first
// line next. -1 when it cannot be made.
int jic_Reset(PDEV* pdev);
// Frees the builder with its page list.
void jic_Destroy(PDEV* pdev);
// Appends the entry of the engine page that starts now: the output paper's size (with "*" for
// a custom paper), its colour mode, tray and duplex. A form registration keeps its first page
// only. 0; -1 without a builder or when the entry cannot be had.
int jic_AddPage(PDEV* pdev, int custom_paper);
// Takes the job's values from its plan, placement and counters, and enables their lines.
int jic_FillJobValues(PDEV* pdev);
// Writes the next whole lines, as many as fit in jic_BufferSize bytes (no terminator), and sets
// `more` while lines remain; after the last line the next call starts the text again from its
// first line. The bytes written; -1 without a builder or buffer.
int jic_Write(PDEV* pdev, BYTE* buffer, int* more);
