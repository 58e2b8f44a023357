// The settings of a favourite as a tree (control 1759 of dialog 36): one node per setting under
// headings in the order of the property pages, each "<mark><name> : <value>" with the mark "*"
// where the value differs from the model's default, and the nodes that hold a difference
// expanded. The tree is built from one static table; some rows choose their children when the
// tree is built (by the layout tab's variant, the model's unit kind or option level, or the
// row's own value), and one heading holds the margins the favourite keeps per paper.
#pragma once

#include "driver_ui/sheet/msg_context.h"
#include "platform/ui/tree_view.h"
#include "platform/win32/types.h"

struct DddContext;
struct SheetState;

// How a row's children are found.
enum TreeChildren : BYTE {
    TREE_FIXED = 0,            // the row's own table (none for a setting node)
    TREE_BY_LAYOUT_VARIANT,    // the layout tab's variant (0 leaves the heading out)
    TREE_BY_UNIT_KIND,         // the model's unit kind
    TREE_BY_OPTION_LEVEL,      // the model's option level
    TREE_BY_VALUE,             // the row's own setting value
    TREE_MARGIN_ROWS,          // the favourite's paper margins
};

struct TreeRow;

// One choice of children: the rows for a key (a variant, kind, level or value).
struct TreeChoice {
    LONG key;
    const TreeRow* rows;
};
// Ends a table of choices; its rows serve any other key (none: no children).
constexpr LONG kAnyOtherKey = -1;

// One row of the table. A row with FuncID 0 is a heading shown by its string; a row with a
// FuncID and children is a heading shown by the setting's name; any other row is a setting
// node, whose text id (when not 0) replaces the setting's name.
struct TreeRow {
    LONG text_id;  // a resource string, 0, or kTreeEnd to end a table
    WORD func_id;  // a setting, a pseudo-FuncID (0x9000 and above), or 0
    const TreeRow* children;
    TreeChildren choose;
    const TreeChoice* choices;
};
constexpr LONG kTreeEnd = -3;

// The root of the settings tree.
extern const TreeRow kSettingsTreeRoot[];

// What one build of the tree reads: the sheet, the favourite's settings and the tree.
struct TreeBuild {
    SheetState* state;
    DddContext* model;
    HWND tree;
    const void* devmode;   // the favourite's DevmodeBuffer
    const void* settings;  // the sheet's SettingsBlock
    WORD number;           // the favourite's number: its margin key
};

// Room for one node's text.
constexpr int kTreeNodeChars = 512;

// The favourite's settings (a copy of `devmode`, or favourite `number` read from the store)
// become the work settings of the sheet's favourites, and the tree `tree_id` of the dialog is
// built from them anew. False, with the tree empty, when the settings cannot be had.
bool ShowFavoriteSettings(MsgContext* context, HWND dialog, DddContext* model, const void* devmode, WORD number,
                          int tree_id);
// The rows of `table` inserted as the last children of `parent` (TVI_ROOT at the top) with
// their own children; a node whose subtree holds a difference is expanded. The number of
// nodes inserted; *differs tells whether one of them differs from the model's default.
int BuildSettingsTree(const TreeBuild* build, const TreeRow* table, HTREEITEM parent, bool* differs);

// The text of a heading row into `out` (kTreeNodeChars): false when the row is left out.
bool HeadingText(const TreeBuild* build, const TreeRow* row, WCHAR* out);
// The text of a setting node, with its special forms: false when the row is left out.
bool SettingNodeText(const TreeBuild* build, const TreeRow* row, WCHAR* out, bool* differs);
// The common form "<mark><name> : <value>" of setting `func_id` (its name replaced by string
// `text_id` when not 0): false when the setting cannot be read or its name starts with "!".
bool FormatSettingNode(const TreeBuild* build, WORD func_id, LONG text_id, WCHAR* out, bool* differs);

// The rows under heading `row` (5133): one node per paper of the model with its four margins,
// when the favourite keeps margins. The number of nodes inserted (0: the heading is left out).
int BuildMarginRows(const TreeBuild* build, const TreeRow* row, HTREEITEM parent, bool* differs);

namespace settings_tree_detail {

// A node inserted as the last child of `parent`: the new item, or null.
HTREEITEM insert_node(HWND tree, HTREEITEM parent, const WCHAR* text);
// The setting's display name into `out`: up to its first line feed (`whole` false) or with its
// line feeds removed (`whole` true). False when it has none or it starts with "!".
bool setting_name(DddContext* model, WORD func_id, bool whole, WCHAR* out, int capacity);
// Whether a number differs from the model's default of the setting (false when either cannot
// be read).
bool number_differs(DddContext* model, WORD func_id, LONG value);
// A length (0.1 mm) in the user's measurement with the setting's decimal places.
bool length_text(const SheetState* state, WORD func_id, LONG value, WCHAR* out, int capacity);
// A user-defined paper's size text ("<name> (<width> x <length> <unit>)"); false for any
// other paper.
bool custom_paper_text(const TreeBuild* build, LONG code, WCHAR* out, int capacity);
// Appends `text` to `out` (kTreeNodeChars), cut at the buffer's end.
void append(WCHAR* out, const WCHAR* text);
// Appends an option's text up to its last carriage return (the rest is its comment).
void append_option_text(WCHAR* out, const WCHAR* text);
// "<mark><name> : " into `out`.
void begin_node(WCHAR* out, bool differs, const WCHAR* name);

}  // namespace settings_tree_detail
