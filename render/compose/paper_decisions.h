// The paper, tray and duplex decisions of a document: the paper the document is drawn on, the
// paper that comes out of the printer, the tray that feeds each sheet side, whether tray or paper
// changed since the last side, whether both sides may be printed, whether a pending back side is
// filled with a blank one, and what the engine's page start is told about tray and paper.
//
// Trays are bin values of dmDefaultSource (setting 13) and setting 265: 7 selects automatically
// and stands for a tray that cannot be determined, 4 is manual feed, 15 hands the choice to
// setting 265, and 258 in setting 265 hands it back.
#pragma once

#include "platform/win32/types.h"
#include "render/job_records.h"

struct PDEV;

constexpr SHORT kTrayAutomatic = 7;
constexpr SHORT kTrayManual = 4;
constexpr SHORT kTrayFromFormSource = 15;  // dmDefaultSource: setting 265 decides
constexpr SHORT kTrayFromDefaultSource = 258;  // setting 265: dmDefaultSource decides
constexpr BYTE kPaperKindCustom = 255;

// The document paper record from the current form (frame A) in tenths of a millimetre, the
// page frame's paper code and, with the plan's page-frame flag, its margins; `landscape` from
// dmOrientation, `custom` 1 when the form's model paper is the custom code 255. 0; -1 for a
// missing argument or an orientation other than 1 and 2.
int job_ComputePaperGeometry(PDEV* pdev, const void* devmode, DocumentPaperRecord* out, DWORD* landscape,
                             DWORD* custom);
// The output paper record from the output form (frame B): setting 262 as its code (the form's
// model paper when 262 is 267), centred margins, duplex allowed by the paper's range mode.
// 0; -1 for a missing argument.
int job_ComputeOutputPaper(PDEV* pdev, const void* devmode, OutputPaperRecord* out);
// The tray of the sheet side about to begin; notes the document's first tray on its first
// side, and ends a front cover from the cover tray where its sheet sides are done. The tray is
// always set; 0, or -1 when the model's flags cannot be read.
int job_SelectInputTray(PDEV* pdev, const void* devmode, SHORT* tray);
// Before each sheet side: the tray (when it may change per page or a cover is printed) and the
// output paper (when it follows the document's), with `change` and `paper_change` set to 1 when
// either moved; in manual duplex a paper other than the first side's cancels manual duplex for
// the rest of the document. 0, or -1 when the model's flags cannot be read.
int job_TrackPageMedia(PDEV* pdev, int* change, int* paper_change);
// 1 when both records are there and hold the same paper code, width and height. Both kinds of
// paper record begin with those three values.
int job_SamePaper(const void* a, const void* b);
// 1 when the tray, the paper (for manual feed also its media choice, setting 388) and the media
// type of setting 266 allow printing on both sides; a model record that cannot be found allows.
int job_DuplexAllowed(PDEV* pdev, const OutputPaperRecord* paper, SHORT tray);
// Kind 2: whether the cover tray allows a back side; kinds 0 and 1: whether a front side's
// pending back side is printed blank (reverse order or manual duplex of a plan that is no
// booklet, on a tray that allows duplex). 0 on a one-sided plan.
int job_NeedsBackSide(PDEV* pdev, int kind);
// The media byte of a page started from `tray`, which becomes the page start's tray. 0; -1 when
// the tray's model record cannot be read.
int job_TrayMediaByte(PDEV* pdev, SHORT tray, BYTE* media);
// The paper kind of the engine's page start and its custom size in millimetres: the output
// form's model paper code with size 0 by 0, or 255 with the record's size for a paper the model
// does not know; on a paper of a size range only 255 is right, and 210.0 by 297.0 is A4 (kind
// 2). 0; -1 for a missing argument or a code that contradicts the model paper.
int job_PaperKind(PDEV* pdev, const OutputPaperRecord* paper, BYTE* kind, float custom_size[2]);
