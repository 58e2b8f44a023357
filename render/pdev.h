// The PDEV: the rendering module's record of one device context, on a private heap of its own,
// and the records it holds. GDI hands it back with every driver call; both halves of the module
// work on it, from the front end (render/frontend) down to the device layer (render/device).
#pragma once

#include "driver_core/base/private_escape.h"
#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"
#include "render/job_records.h"
#include "settings_items/item_types.h"

struct DddContext;
struct DddImage;
struct DddRecord;
struct DeviceChannel;
struct DeviceFontRecord;
struct GraphicsStateCache;
struct ColorContext;
struct ImageQueue;
struct BlitBlockCache;
struct ImageCoder;
struct RotationBuffer;
struct JobInfoComment;

// "VMGV" in memory, the first and the last word of every PDEV.
constexpr DWORD kPdevSignature = 0x56474D56;

constexpr DWORD kPrivateDevmodeExtra = 1356;  // the private part alone

// A paper as the module draws on it, in 1/18432 inch from the paper's top-left corner.
constexpr int kFormNameChars = 32;
struct PaperFrame {
    WCHAR form_name[kFormNameChars];
    LONG left, top, right, bottom;  // the imageable rectangle
    LONG width, height;
    LONG landscape;        // 1 after the orientation swap
    LONG default_paper;    // frame B: taken from the model's default paper
    DddRecord* paper;      // the model paper record (kind 10) it was made from, or null
};

// The clip of the current page as the path core keeps it.
struct ClipState {
    LONG kind;
    RECTL rectangle;
    BYTE* path;            // a copy of the clip path, on the PDEV's heap
    DWORD path_length;
    DWORD subpaths;
};

// The page-mark escapes' state: what an application switched on, overrode or sent.
struct PageMarkState {
    DWORD enabled;
    DWORD protocol_version;  // 0x3000000 to 0x3010000
    DWORD duplex_support;    // settings-block item 4103
    DWORD colour_support;    // the model's info item 5 is 2
    WORD block_sequence;
    WORD block_id;
    DWORD block_total;
    DWORD block_received;
    SHORT pages_per_sheet;   // the overrides, -1 none
    SHORT layout;
    SHORT layout_values[2];
    SHORT layout_third;
    SHORT duplex;
    SHORT colour_kind;
    LONG colour_override;
    LONG saved;              // the settings below hold the values the overrides replaced
    LONG saved_values[7];    // settings 16, 295, 264, 294, 321, 296, 270
};

// A block a private escape handed over, kept on the PDEV's heap with its length.
struct HeldBlock {
    BYTE* data;
    DWORD length;
};

// The copy of the private escapes' JobHeaderTable: one prebuilt header per job the document emits.
struct JobHeaderCopy {
    DWORD count;
    DWORD entry_size;
    HeldBlock entries;       // the entries and the two value arrays behind them
};

constexpr DWORD kJobIdentitySize = 2112;

// What the private escapes deliver for the job composition.
struct EscapeRecords {
    PageFrameMargins page_record;  // the page frame's margins and paper id
    DWORD job_flag;          // non-zero: no saved-job file
    PageMarkState page_marks;
    JobHeaderCopy job_headers;
    BYTE* job_identity;      // kJobIdentitySize bytes, or none
    HeldBlock job_block;
    HeldBlock copy_table;
    HeldBlock shared_block;
    DWORD copy_value;
    DWORD copy_count;
};

// The job texts the user-interface module sends, in five parts, and the word cleared with
// every input.
constexpr DWORD kJobText1Bytes = 128;
constexpr DWORD kJobText2Bytes = 64;
constexpr DWORD kJobTextNameBytes = 522;
constexpr DWORD kJobTextRecord4Bytes = 22;
constexpr DWORD kJobTextRecord5Bytes = 12;
struct JobTextRecord {
    BYTE* text1;             // 128 bytes
    BYTE* text2;             // 64 bytes
    BYTE* document_name;     // 522 bytes
    BYTE* record4;           // 22 bytes
    BYTE* record5;           // 12 bytes
    DWORD input_word;
};

// The objects a document opens, each owned by the PDEV until the document is cleaned up.
struct DocumentObjects {
    GraphicsStateCache* graphics_state;
    ColorContext* colour;
    DWORD* image_state;
    ImageQueue* image_queue;
    BlitBlockCache* block_cache;
    ImageCoder* image_coder;
    RotationBuffer* rotation_buffer;
    JobInfoComment* job_info;
};

// FrontEndFlags.
constexpr DWORD FE_DOCUMENT_STARTED = 0x4;
constexpr DWORD FE_JOB_FAILED = 0x8;       // pages and text are refused
constexpr DWORD FE_PAGES_BEGUN = 0x4000;
constexpr DWORD FE_PAGE_OPEN = 0x8000;
constexpr DWORD FE_CARRIED_OVER = 0x100000;  // state moved in by DrvResetPDEV

struct PDEV {
    DWORD signature;                          // kPdevSignature
    BYTE settings_image[kDevmodeBufferSize];  // the document's DevmodeBuffer
    BYTE* settings_block;                     // the printer's SettingsBlock, on the heap
    HANDLE heap;
    HANDLE printer;                           // hDriver of DrvEnablePDEV
    LONG resolution;                          // dmPrintQuality × dmScale / 100
    DWORD copies;
    HDEV hdev;
    HSURF surface;
    HPALETTE palette;
    DWORD flags;                              // FE_*
    PaperFrame frame_a;                       // the logical page the application draws on
    PaperFrame frame_b;                       // the paper the job is printed on
    DddContext* model;                        // the printer's model data, open for the PDEV's life
    DddImage* model_primary;
    DddImage* model_base;
    DeviceFontRecord** fonts;                 // on the heap
    DWORD font_count;
    DeviceChannel* channel;
    JobComposition job;
    JobTextRecord job_texts;
    EscapeRecords escapes;
    DcDevmodeTrailer trailer;  // behind the DevmodeBuffer of the DC's DEVMODE
    DWORD fax_active;                         // the model's class is 2
    DWORD document_state;                     // the user-interface module runs the document events
    DocumentObjects objects;
    LONG image_rotation;                      // images are turned while set
    LONG rotation_value;
    BYTE saved_image[kDevmodeBufferSize];     // carried over by DrvResetPDEV
    ClipState clip;
    DWORD end_signature;                      // kPdevSignature
};
