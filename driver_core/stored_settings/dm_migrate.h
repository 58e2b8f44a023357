// Migration of DEVMODEs and settings blocks that earlier releases wrote, and the conversion core for the spooler.
#pragma once

#include "driver_core/base/setting_ids.h"
#include "platform/spooler/driver_calls.h"  // the CDM_* modes of the spooler's conversion
#include "platform/win32/types.h"

struct DddContext;

constexpr DWORD kPublicDevmodeBytes = 1576;

// Results of the migrations.
constexpr int MIGRATE_CONVERTED = 0;
constexpr int MIGRATE_COPIED = 1;
constexpr int MIGRATE_DEFAULTS = 2;
constexpr int MIGRATE_FAILED = -1;

// The first 1576 bytes of a current DEVMODE into `destination`. The source holds
// `source_bytes` bytes, and nothing beyond them is read. Converting an image of format 20484
// or below moves settings from the printer's block into its stored extension "N_Dev", which
// is rewritten (the printer must open with full access, else the defaults are used).
int dm_MigrateDevmode(const void* source, DWORD source_bytes, void* destination, const WCHAR* printer_name,
                      DddContext* context);
// A current 5432-byte settings block into `destination`.
int dm_MigrateSettingsBlock(const void* source, DWORD source_bytes, void* destination, DddContext* context);
// 1 converted, 2 copied, 3 defaults, -1 buffer too small (size set to 1576), -2 failure.
int dm_ConvertDevMode(const WCHAR* printer_name, DddContext* context, const void* in, DWORD in_bytes, void* out,
                      DWORD* size, DWORD mode);
// A favourite's whole 5552-byte DevmodeBuffer into `destination`; -1 without the printer's
// name or a model context.
int dm_MigrateFavoriteDevmode(HANDLE printer, const void* source, DWORD source_bytes, void* destination);
// The same with the caller's model context and the printer's name.
int dm_MigrateFavoriteImage(DddContext* context, const WCHAR* printer_name, const void* source, DWORD source_bytes,
                            void* destination);
// Items that are the model's defaults.
int dm_TakeDefault(DddContext* context, void* devmode, void* settings_block, WORD func_id);
// The default of item 5137 (the model id), or -1 when the model has none.
LONG dm_CurrentModelId(DddContext* context);
