// The control tables of the add dialog (35) and the management dialog (36), and what the
// layout tab's favourites rows open and draw with.
#include "driver_ui/pages/favorites/favorites.h"
#include "driver_ui/pages/favorites/file/favorite_file.h"
#include "driver_ui/sheet/control_kinds.h"

namespace {

// The dialogs the buttons open: template, procedure, tab id, title, title setting.
const PageInfoHead kAddFavoritePages[] = {{kAddDialogTemplate, FavoriteAddProc, kAddDialogId, kNoControl, 0}};
const PageInfoHead kManageFavoritesPages[] = {
    {kManageDialogTemplate, FavoriteManageProc, kManageDialogId, kNoControl, 0}};

constexpr SHORT kNone = CTRL_KIND_NONE;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;
constexpr int kEscape = 2;  // the dialog manager's Cancel of Esc

// control, links, kind, handler, descriptor, label, its access key, flags
const CtrlInfo kAddCtrls[] = {
    {kNewNameCombo, 0, nullptr, kNone, FavoriteNameHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kNewCommentEdit, 0, nullptr, kNone, FavoriteCommentHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kDialogOkButton, 0, nullptr, kButton, FavoriteAddOkHandler, nullptr, kNoControl, kNoControl, nullptr},
};
const int kAddHelp[] = {1698, 92010, 1699, 92010, 1700, 92020, 1701, 92020, 1092, 1520,
                        1091, 1530,  1090, 1190,  1341, 7777,  0,    0};

const CtrlInfo kManageCtrls[] = {
    {kFavoriteListBox, 0, nullptr, kNone, FavoriteListHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kMoveUpButton, 0, nullptr, kButton, MoveFavoriteUpHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kMoveDownButton, 0, nullptr, kButton, MoveFavoriteDownHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kDeleteButton, 0, nullptr, kButton, DeleteFavoriteHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kRowNameEdit, 0, nullptr, kNone, RowNameHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kRowCommentEdit, 0, nullptr, kNone, RowCommentHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kImportButton, 0, nullptr, kButton, ImportButtonHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kExportButton, 0, nullptr, kButton, ExportButtonHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kDialogOkButton, 0, nullptr, kButton, ManageOkHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kDialogCancelButton, 0, nullptr, kButton, ManageCancelHandler, nullptr, kNoControl, kNoControl, nullptr},
    // Esc leaves as Cancel does, so that the deletions' selection is worked out then too.
    {kEscape, 0, nullptr, kButton, ManageCancelHandler, nullptr, kNoControl, kNoControl, nullptr},
};
const int kManageHelp[] = {1707, 93010, 1706, 93010, 1710, 93020, 1709, 93030, 1708, 93040, 1705, 93050,
                           1704, 93050, 1702, 93060, 1703, 93060, 1715, 93070, 1716, 93080, 1759, 93090,
                           1713, 93090, 1092, 1520,  1091, 1530,  1711, 93110, 1090, 1190,  1341, 7777,
                           0,    0};

constexpr DWORD kAddHelpId = 92030;
constexpr DWORD kManageHelpId = 93100;

template <std::size_t N>
constexpr DWORD rows_of(const CtrlInfo (&)[N])
{
    return static_cast<DWORD>(N);
}

}  // namespace

// Neither dialog asks the rules before it opens.
const SubDialogSpec kAddFavoriteSpec = {kAddFavoritePages, 1, kNoControl, kNoControl, 0};
const SubDialogSpec kManageFavoritesSpec = {kManageFavoritesPages, 1, kNoControl, kNoControl, 0};
ButtonAction kOpenAddFavorite = {BUTTON_SUB_DIALOG, &kAddFavoriteSpec};
ButtonAction kOpenManageFavorites = {BUTTON_SUB_DIALOG, &kManageFavoritesSpec};
// The entries draw their icons as the lists of options draw theirs.
ListDesc kFavoriteComboDesc = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};

const CtrlTable kFavoriteAddTable = {kAddCtrls, rows_of(kAddCtrls), kAddHelpId, kAddHelp, nullptr, 0};
const CtrlTable kFavoriteManageTable = {kManageCtrls, rows_of(kManageCtrls), kManageHelpId, kManageHelp, nullptr, 0};
