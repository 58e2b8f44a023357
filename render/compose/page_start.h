// The start of an engine page and the device page steps of a sheet side: each goes to the engine
// through the graphics-state cache, or, while the page is being stored and that step is one of
// its recorded parts, into the page store as a block (page start, show page, end page, axis),
// which a later replay acts on.
#pragma once

#include "platform/win32/types.h"
#include "render/base/transform.h"
#include "render/job_records.h"

struct PDEV;

// The payload of a stored page start, 56 bytes little-endian: colour class, media byte, paper
// kind, a reserved byte, the custom size as two floats (millimetres), the output paper record
// (32 bytes), the page start's tray (u16, two reserved bytes), the page start kind (u32) and
// the side (u16, two reserved bytes).
constexpr DWORD kPageStartPayloadBytes = 56;
struct PageStartValues {
    BYTE colour_class;
    BYTE media;
    BYTE paper_kind;
    float custom_size[2];
    OutputPaperRecord output_paper;
    SHORT input_tray;
    DWORD start_kind;
    WORD side;
};
void job_EncodePageStart(const PageStartValues& values, BYTE payload[kPageStartPayloadBytes]);
void job_DecodePageStart(const BYTE payload[kPageStartPayloadBytes], PageStartValues* values);

// The engine's page record and extension of the page about to start, from the output paper (the
// document paper while the output paper is the document's, 267), the engine's resolutions, the
// tray's paper feed, the colour class, media byte, paper kind and custom size; the engine state's
// margins in tenths. -1 without an engine state.
int job_FillEnginePageRecord(PDEV* pdev, BYTE colour_class, BYTE media, BYTE paper_kind, const float custom_size[2],
                             DWORD start_kind);
// The page start of a sheet side: stored as a block while the page start is a recorded part of
// the page being stored, else started on the engine. -1 before the job started or on a failure.
int job_StartPage(PDEV* pdev, BYTE colour_class, BYTE media, BYTE paper_kind, const float custom_size[2]);
// Starts the engine page through the cache and adds its line to the job-information comment.
int job_StartEnginePage(PDEV* pdev, BYTE colour_class, BYTE media, BYTE paper_kind, const float custom_size[2]);

// The page's axis, once document, job and sheet side are open: stored with the page and noted in
// the cache while the axis is a recorded part, else sent. Nothing without an axis. 0, or -1
// without a PDEV.
int job_SetAxis(PDEV* pdev, const Transform* axis);
// Sends the axis whatever is recorded.
int job_SetAxisDirect(PDEV* pdev, const Transform& axis);
// Show page and end page, stored or sent; -1 before the job started or on a failure.
int job_DeviceShowPage(PDEV* pdev);
int job_DeviceEndPage(PDEV* pdev);
int job_DeviceEndJob(PDEV* pdev);
