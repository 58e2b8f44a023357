// The records of one open property sheet: the copies of the settings its pages work on, the
// record every page carries in DWLP_USER, and the state all pages of the sheet share. They are
// defined here, below the rules, so that the rules find a page's sheet state; the user-interface
// shell keeps and changes them.
#pragma once

#include "platform/ui/common_property_sheet.h"
#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

struct DddContext;
struct KeyedList;
struct TextPair;
struct SheetFramework;
struct FavoriteState;
struct BitmapEntry;
struct ToolTipRecord;
struct PreviewTipTexts;
struct FontNameList;
struct ColorSample;
struct HFONT__;
using HFONT = HFONT__*;
struct FontSubstitutionState;
struct CustomPaperSlot;

constexpr DWORD kSheetDevmodeBytes = 5552;   // the whole DevmodeBuffer
constexpr DWORD kSheetSettingsBytes = 5432;  // the SettingsBlock
constexpr int kSheetHelpPathChars = 260;
constexpr int kSheetTextBufferChars = 128;
constexpr int kPageStoreCount = 3;

// One copy of the settings; valid when both buffers exist. The extra block is what the
// document-property data kept beside the extension.
struct SettingsCopy {
    void* devmode;   // kSheetDevmodeBytes
    void* settings;  // kSheetSettingsBytes
    DWORD extra_size;
    void* extra;     // owned, or null
};

// The runtime state of a sheet's controls and settings: keyed lists of the control states
// (by control id and page window) and of the setting states (by FuncID).
struct SheetRuntime {
    KeyedList* ctrl_states;
    KeyedList* setting_states;
};

// One per open sheet, handed to every page as its lParam and kept in the page's DWLP_USER.
struct SheetRecord {
    struct SheetState* state;
    SettingsCopy current;    // what the pages show and change
    SettingsCopy initial;    // as the sheet opened
    SettingsCopy committed;  // made on the first apply; empty until then
    HWND sheet_window;       // set when the first page is initialised
    KeyedList* page_stores[kPageStoreCount];  // edits, bitmaps, icons
    SheetRuntime* runtime;
};

// Kind flags of a sheet: bit 0x1 the document sheet, 0x2 the device sheet.
constexpr WORD SHEET_KIND_USER_DEFAULT = 0x11;  // printing preferences with DM_USER_DEFAULT
constexpr WORD SHEET_KIND_APPLICATION = 0x21;   // printing preferences of an application
constexpr WORD SHEET_KIND_DEVICE = 0x12;        // printer properties

// The state shared by all pages of one sheet, zeroed at creation.
struct SheetState {
    // The printer and its model.
    WCHAR* printer_name;  // owned
    HANDLE printer;       // the host's, not owned
    int doc_monitor;      // 1 when the document monitor can be bound and the model wants it
    DddContext* model;    // owned
    // The host and its pages.
    int result_set;
    PFNCOMPROPSHEET host_callback;
    HANDLE host_handle;
    HANDLE* page_handles;  // owned, the host's handles of the added pages
    int page_count;
    int editable;  // 0 for a read-only sheet
    TextPair* pending_warnings;
    int change_busy;   // a setting change is being confirmed
    WCHAR* port_name;  // owned
    WORD kind_flags;   // SHEET_KIND_*
    DWORD model_flags[3];
    int model_flags_loaded;
    WCHAR* model_key_name;  // owned
    // Units and help.
    int unit;            // 1 inches, 0 millimetres
    int locale_measure;  // the user locale's: 1 U.S., 0 metric
    int skip_validation;
    WCHAR help_path[kSheetHelpPathChars];
    // The framework's.
    int sheet_done;  // the first dialog that applies or resets did the sheet-wide work
    int warnings_shown;
    SheetFramework* framework;
    FavoriteState* favorites;
    int active_tab;
    BitmapEntry* bitmap_entries;
    LONG_PTR bitmap_ctrl_proc;  // the previous procedure of the first subclassed bitmap control
    ToolTipRecord* tool_tips;
    WORD saved_owner_value;
    // The device tab's dialogs while they are open: the custom paper sizes' slots and the font
    // substitution editor's state, each owned by its dialog.
    CustomPaperSlot* custom_paper_slots;
    FontSubstitutionState* font_substitution;
    WORD pending_caption_id;
    WCHAR** page_titles;  // one per page and a null end; a page without a title of its own has none
    int page_title_count;
    HWND page_tip_window;    // of main-sheet pages
    HWND dialog_tip_window;  // of nested pages and sub-dialogs
    WCHAR text_buffer[kSheetTextBufferChars];
    PreviewTipTexts* preview_tips;
    ColorSample* color_sample;  // the colour-adjustment preview's, while its page is active
    void* page_buffer;  // owned
    int option_mode;
    int monitor_referenced;  // the sheet raised the status monitor's reference counter
    // The pages'.
    FontNameList* fonts;  // the sheet's font table
    // The stamp tab's, its stamp dialogs' and the item placement dialog's.
    HFONT style_fonts[2];          // the bold and bold-italic labels of the style check boxes
    WCHAR* stamp_opened_name;      // owned: the name a new stamp had when its dialog opened
    LONG_PTR stamp_preview_previous;  // the preview controls' window procedure before the subclass
    LONG_PTR stamp_preview_proc;      // the procedure the previews were given
    // The paper tab's: the margin editor's state while its page lives (owned by that page), the
    // zoom edit's guard while its conflict check runs, and the warning of the margin up-down's
    // click under way.
    struct MarginEditState* margin_edit;
    int zoom_check_running;
    int margin_step_warned;
    // The job-mode dialogs': what the box number's rule gained on this sheet (model flag 46
    // lets it be empty once a check passed) and a warning of it on screen.
    WORD box_number_flags;
    int box_number_warning;
    // The setup wizard's window-colour brush and bold font (GDI objects), shared by its pages
    // and deleted when the sheet ends.
    void* wizard_brush;
    void* wizard_bold_font;
};

// The record a page window carries (its DWLP_USER), or null.
SheetRecord* GetPageData(HWND page);
// The sheet state of a page, or null without a record.
SheetState* GetPageSheetState(HWND page);
