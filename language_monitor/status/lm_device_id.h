// The IEEE 1284 device id: its check, the base64 status record, the tables that turn the
// record into status values, and the model lookup.
#pragma once

#include <cstddef>

#include "language_monitor/port/lm_port_context.h"

constexpr DWORD LM_STATUS_RECORD_SIZE = 69;
constexpr DWORD LM_STATUS_FIELD_LENGTH = 82;
constexpr DWORD LM_DEVICE_ID_BUFFER = 2048;
constexpr DWORD LM_DEVICE_ID_READ = 2047;
constexpr DWORD LM_DEVICE_ID_TRIES_IN_JOB = 3;
constexpr DWORD LM_DEVICE_ID_RETRY_MS = 1000;
// Failed polls in a row, and the time without an answer, after which a job is given up.
constexpr DWORD LM_UNREACHABLE_POLLS = 3;
constexpr DWORD LM_UNREACHABLE_MS = 30000;

struct LmStateRow {
    LONG state;
    DWORD icon;
    DWORD words[3];
};

struct LmPaperSizeRow {
    WORD code;
    WORD dmPaper;
    WORD width;
    WORD height;
    WORD feedFlags;
};

// True when the id ends with ';' and at most 256 spaces; `length` excludes any NUL.
bool LmDeviceIdValid(const char* id, std::size_t length);
// The 82-character field up to the next ';' into a zero-filled 69-byte record with its
// multi-byte fields in host order; 1 on success, 0 for a field of the wrong length or a
// broken group.
int DecodeStatusRecord(const char* field, std::size_t available, BYTE record[LM_STATUS_RECORD_SIZE]);

// Record fields in host order.
DWORD LmRecordDword(const BYTE* record, DWORD offset);
WORD LmRecordWord(const BYTE* record, DWORD offset);

LONG LmDeviceStateOf(DWORD statusCode);
// The row of a state, or NULL when it has none.
const LmStateRow* LmStateRowOf(LONG state);
const LmPaperSizeRow& LmPaperSizeOf(DWORD code);
BYTE LmPaperTypeOf(DWORD code);
// "ErrSupplies" byte of one supply field, given byte 58 of the record.
BYTE LmSupplyErrorCode(WORD field, BYTE replacedBeforeUse);
BYTE LmPeriodicErrorCode(WORD field);
// "TonerRemain" byte of one supply field.
BYTE LmTonerRemain(WORD field);

// Decodes a supported device's id into the port's status values; true when a value changed.
bool DecodeDeviceId(const char* id, std::size_t length, LmPortContext* port);
// A read id: checked, the model looked up and decoded; 1 for a supported device.
int LmDecodePolledId(LmPortContext* port, const char* id, std::size_t length, bool localPort);
// Manufacturer and model only, for a device that is not supported.
void DecodeIdentity(const char* id, std::size_t length, LmPortContext* port);
// Decodes a status record; true when a value changed.
bool LmDecodeStatusRecordValues(const BYTE* record, LmPortContext* port);
// The model of the id against the supported models; sets `modelMask` and `supportedModel`.
BOOL CheckDeviceModel(LmPortContext* port, const char* id, std::size_t length);

// The value of the last pair with one of the keys ("MDL:" style, colon included); NULL when none.
const char* LmDeviceIdValue(const char* id, std::size_t length, const char* const* keys, std::size_t keyCount,
                            std::size_t* valueLength);
