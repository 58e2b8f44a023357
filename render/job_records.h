// The job composition's records inside the PDEV: the plan of a document, the placement of its
// pages on the sheets, the state of its job and the per-document fields beside them. They are
// cleared at the document's preparation and filled by the job composition; the front end reads
// the fields it needs.
#pragma once

#include "platform/win32/types.h"
#include "settings_items/item_types.h"

constexpr int kDocumentNameChars = 261;  // 260 characters and the terminator
constexpr int kInsertSheets = 20;
constexpr int kColourSlots = 16;

// The plan of one document, built from its settings.
struct JobPlan {
    DWORD protocol_version;  // the engine protocol, 0x3000000 to 0x3010000
    LONG colour_mode;        // 0 automatic (per page), 1 monochrome, 2 colour
    DWORD colour_table;      // setting 1289 is non-zero
    LONG colour_analysis;
    SHORT colour_limit;
    LONG analysis_option;
    SHORT duplex_sides;      // 1 or 2
    WORD pages_per_sheet;    // 1, 2, 4, 8, 16 or 32
    LONG skip_blank_pages;
    LONG poster;
    SHORT poster_columns;
    SHORT poster_rows;
    LONG poster_marks;
    LONG booklet;
    LONG booklet_division;   // 0 none, 1 automatic, 2 manual
    SHORT division_size;
    LONG booklet_slot_order;
    LONG short_first_part;
    LONG booklet_attribute;
    LONG overlay_first_kind;
    LONG overlay_second_kind;
    LONG overlay_value;      // setting 1286
    LONG overlay_option;     // setting 1287
    LONG follow_document_paper;
    LONG tray_per_page;
    DWORD graphics_mode[2];  // settings 1293 and 1294 equal to 1
    LONG form_registration;
    DWORD reset_graphics_every_page;
    LONG cover_mode;         // 0 none, 1 printed front cover, 2 blank front cover
    LONG header_footer_texts;
    SHORT text_selectors[6];
    DWORD no_margins;
    DWORD margins_from_page_frame;
    SHORT copies;
    DWORD record_every_page;
    LONG driver_collates;
    LONG reverse_order;
    DWORD manual_duplex;
    SHORT cover_tray;
    SHORT first_tray;
    DWORD settings_lock;     // the hand-over flags of the private escapes: 0x10 locked, 0x1 delivered
    DWORD form_file_suppressed;
    DWORD trailer_with_job_info;
    DWORD collate;
    DWORD toner_save;
    LONG job_kind;
    LONG slip_sheets;
    WCHAR document_name[kDocumentNameChars];
    WCHAR second_name[kDocumentNameChars];
    HANDLE printer;
    HANDLE second_printer;   // stays null
    DWORD back_sheet;
    SHORT back_sheet_tray;
    DWORD insert_sheets;
    SHORT insert_tray;
    SHORT insert_sheet_numbers[kInsertSheets];
    BYTE copy_value[8];      // the 8-byte value of the saved-job copy path
};

// A paper as the composition measures it, in 0.1 mm.
struct DocumentPaperRecord {
    SHORT paper_code;
    SHORT width, height;
    SHORT printable_width, printable_height;
    SHORT left_margin, top_margin;
    SHORT zero[2];
    SHORT imposition_left, imposition_right, imposition_top, imposition_bottom;
    DWORD one;               // always 1
    DWORD landscape;
};

struct OutputPaperRecord {
    SHORT paper_code;
    SHORT width, height;
    SHORT printable_width, printable_height;
    SHORT left_margin, top_margin;
    SHORT zero[2];
    SHORT left, right, top, bottom;  // left equals right, top equals bottom
    DWORD duplex_allowed;
};

// The page frame the user-interface module reports (its paper code and four margins).
struct PageFrameMargins {
    SHORT left, right, top, bottom;
    SHORT paper_code;
};

// Where the pages of the document land on the sheets.
struct SheetPlacement {
    DocumentPaperRecord document_paper;
    OutputPaperRecord output_paper;
    OutputPaperRecord previous_output_paper;
    BYTE class_a;            // setting 437
    DWORD duplex_kind;       // 0 simplex, 2 long edge, 1 short edge
    DWORD class_b;
    SHORT class_b_values[2]; // settings 268 and 269
    DWORD scaling;           // setting 1281
    WORD scale;              // percent
    DWORD placement_option;  // setting 1283
    SHORT input_tray;
    DWORD class_c;           // setting 264
    WORD pages_per_sheet;
    DWORD grid_not_square;
    SHORT grid_columns, grid_rows;
    DWORD nup_landscape;
    DWORD rotate_slots;
    WORD x_resolution, y_resolution;
    DWORD booklet_option;    // setting 1291
    DWORD booklet_option_flag;
    SHORT booklet_option_value;
    DWORD binding;           // 1 or 2
    SHORT poster_columns, poster_rows;
    DWORD class_d;           // setting 382
    PageFrameMargins page_frame;
    DWORD class_e;           // setting 459
    SHORT class_e_values[2]; // settings 460 and 461
};

// The colour state of one page: what the image analysis looks for and what it found.
struct PageAttributeRecord {
    DWORD analyse_colours;
    SHORT colours_found;
    WORD colour_limit;       // at most 15
    DWORD option;
    DWORD slots[kColourSlots];  // 0xFFFFFF while unused
};

// State flags of the job.
constexpr DWORD JOB_DOCUMENT_OPEN = 0x1;
constexpr DWORD JOB_STARTED = 0x2;
constexpr DWORD JOB_SHEET_BEGUN = 0x4;
constexpr DWORD JOB_PAGE_SET_UP = 0x8;
constexpr DWORD JOB_REFRESH_GEOMETRY = 0x40;
constexpr DWORD JOB_ABORTED = 0x8000;

// The state of the document's job.
struct JobState {
    DWORD flags;             // JOB_*
    DWORD page_store;        // owned by the device channel
    DWORD page_colour_kind;  // 0 not known, 1 monochrome, 2 colour, 3 override
    PageAttributeRecord page_attributes;
    WORD physical_sheets;
    WORD sheet_sides;        // ended so far
    WORD pages_sent;
    WORD pages_on_side;
    WORD side;
    WORD first_recorded_page;
    WORD recorded_pages;
    DWORD overlay_bracket;
    DWORD text_bracket;
    DWORD custom_paper;
    SHORT colour_count;
    SHORT page_input_tray;
    DWORD page_start_kind;
    DWORD overlay_started_page;
    SHORT side2_start_counter;
    DWORD replay_passes;
    OutputPaperRecord paper_snapshot;
};

// The job record of the spooler job the document became.
struct JobRecord {
    DWORD job_id;
    INT_PTR document_monitor;  // the document-monitor client of this job, or 0
    DWORD abort_error;         // why the job was aborted (the failing call's error), 0 when not said
};

struct FaxFontMeasure;

// The fax fields of a fax model's document.
struct FaxFields {
    DWORD fax_model;         // the model's class is 2
    BYTE* send_list;         // the FaxBlock of the last send list, on the PDEV's heap
    DWORD send_list_size;
    DWORD cover_only;
    DWORD cover_sheet;
    DWORD cover_type;        // 0 none, 1 the fixed cover file, 2 a registered form
    WORD destinations;
    DWORD job_per_destination;
    DWORD delayed;
    OutputPaperRecord cover_paper;
    BYTE cover_paper_kind;
    float cover_custom_size[2];
    const FaxFontMeasure* cover_measure;  // the cover texts' measure, handed in at the document start
};

// The job composition's part of the PDEV, in the order the composition works on it.
struct JobComposition {
    JobPlan plan;
    SheetPlacement placement;
    JobState state;
    JobRecord record;
    BYTE job_image[kDevmodeBufferSize];    // the settings image taken at the job's start
    FaxFields fax;
};
