// The tray part of a device query: the model's papers, media types and input bins, the tray
// rules that give each bin the device tray it is, the trays the device reports, and the six
// setting entries each tray becomes.
#pragma once

#include <vector>

#include "driver_core/model/ddd_types.h"
#include "driver_ui/device_info/device_info.h"

// Codes for what could not be matched.
constexpr WORD kPaperUnknown = 273;
constexpr WORD kPaperCustomSize = 275;
constexpr WORD kMediaUnknown = 28;
// The model's user media types.
constexpr WORD kFirstUserMediaType = 13;
constexpr WORD kLastUserMediaType = 17;
constexpr int kTraySlots = 6;
// A device that claims more trays than this is not believed.
constexpr LONG kMostDeviceTrays = 64;

struct ModelPaper {
    WORD code;
    WORD width;  // tenths of a millimetre
    WORD length;
};

struct MediaTypeRow {
    WORD code;
    WCHAR name[kDeviceTextChars];
};

// One input bin of the model (80 bytes): the sizes it takes, the papers it accepts and the
// device tray the rules gave it (0 none).
constexpr int kMostBinPapers = 33;
struct TrayBin {
    WORD code;
    WORD min_width, min_length;
    WORD max_width, max_length;
    WORD tray_number;
    WORD paper_count;
    WORD papers[kMostBinPapers];
};
static_assert(sizeof(TrayBin) == 80);

// One tray as the device reports it (528 bytes); dimensions in thousandths of a millimetre.
struct DeviceTray {
    DWORD number;
    DWORD media_direction;
    LONG feed;
    LONG cross;
    WCHAR media_type[kDeviceTextChars];
};
static_assert(sizeof(DeviceTray) == 528);

struct TrayTables {
    std::vector<ModelPaper> papers;
    std::vector<MediaTypeRow> media_types;
    std::vector<TrayBin> bins;
};

// The tray list of a device query: six entries per device tray, empty slots FuncID 0. 1, or 0
// when a table or a tray cannot be read (nothing is left then).
int ReadTraySettings(HANDLE printer, HANDLE connection, DddContext* model, int form_count, const UserFormSize* forms,
                     DWORD* count, SettingEntry** entries, DWORD list_a_count, const SettingEntry* list_a);

// The model's tables; each must have an entry and be read whole. 1, or 0.
int ReadPaperTable(DddContext* model, std::vector<ModelPaper>* papers);
int ReadMediaTypeTable(DddContext* model, std::vector<MediaTypeRow>* media_types);
int ReadBinTable(DddContext* model, std::vector<TrayBin>* bins, DWORD list_a_count, const SettingEntry* list_a);

// The device's trays (the monitor's dimensions turned into thousandths of a millimetre). 1, or
// 0 when any attribute of any tray fails.
int ReadDeviceTrays(HANDLE printer, HANDLE connection, std::vector<DeviceTray>* trays);

// The entries of the trays, in order, into `entries` (six per tray).
int BuildTraySettings(const TrayTables& tables, const std::vector<DeviceTray>& trays, bool negative_sign,
                      int form_count, const UserFormSize* forms, std::vector<SettingEntry>* entries);

struct PaperMatch {
    WORD code;
    WORD short_edge;  // tenths of a millimetre
    WORD long_edge;
};
PaperMatch FindPaperForTray(const DeviceTray& tray, const TrayBin& bin, const std::vector<ModelPaper>& papers,
                            int form_count, const UserFormSize* forms);
// 1 and the code of the first model paper within `tolerance` (thousandths of a millimetre) of
// the edges, when the bin accepts it; 0 otherwise (later papers are not tried).
int MatchModelPaper(const std::vector<ModelPaper>& papers, const TrayBin& bin, LONG short_edge, LONG long_edge,
                    LONG tolerance, WORD* code);
// The media-type code of a tray's media name (kMediaUnknown when none matches) and, for a user
// type named "<type>(<name>)", the user's name into `custom` (empty when there is none).
WORD MatchMediaType(const std::vector<MediaTypeRow>& media_types, const WCHAR* name, WCHAR* custom);
// The feed direction setting (1 or 2) of a tray.
WORD TrayFeedDirection(DWORD media_direction, LONG feed, LONG cross, bool negative_sign);

// The number of conditions that held, 0 when no group holds, -1 for an error (a condition's
// value that cannot be converted, a FuncID missing from list A, a failed comparison).
int EvalTrayConditions(WORD count, const DddElement* conditions, DWORD list_a_count, const SettingEntry* list_a);
// 1 when the rule's value (the left operand) and the setting's compare as the operator says,
// 0 when not, -1 for types that differ, a size that does not fit the type or an operator the
// type does not have.
int CompareTypedValue(WORD rule_type, const void* rule_value, BYTE op, WORD setting_type, const void* setting_value,
                      LONG setting_size);
