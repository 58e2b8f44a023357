// What the driver keeps in the printer's data, rewritten in the current format, and the
// capabilities it publishes to the directory service.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

// Settings ids read for the directory service.
constexpr WORD FUNC_DUPLEX_UNIT = 4103;      // bit: the duplex unit is installed
constexpr WORD FUNC_STAPLER_PART_A = 4101;   // bit
constexpr WORD FUNC_STAPLER_PART_B = 4116;   // bit
constexpr WORD FUNC_STAPLER_PART_C = 4359;   // byte
constexpr WORD FUNC_STAPLING = 5134;         // 16-bit: 1 when stapling is offered

// Full 0: the font substitution table when the printer has none. Full 1: the settings block
// and the document-property data stored again in the current format (the model's default
// extension when none is stored), "SupportJobOwnerTool" from model flag 43, and the font
// table. FALSE without a printer or model data, or when a step before the font table fails.
BOOL RefreshStoredPrinterData(HANDLE printer, DddContext* context, int full);

// "printDuplexSupported" and "printStaplingSupported" under the printer-data key "DsDriver",
// each one REG_BINARY byte. TRUE only when both were written; FALSE without writing the
// second when setting 4359 cannot be read.
BOOL WriteDsProperties(HANDLE printer, const BYTE* settings_block);
