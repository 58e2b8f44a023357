// The document-monitor client substitute: its Qdm* entry points and what tests can read back.
#pragma once

#include <cstdint>

extern "C" {

// The entry points the driver binds (all seventeen exist; the legacy build lacks
// QdmSetQdmDataEx). Handles and ids are non-zero on success.
std::intptr_t QdmInitializeDocMon(int flag);
int QdmUnInitializeDocMon(std::intptr_t client);
int QdmCreateClientId(std::intptr_t client, char* buffer128);
int QdmCreateJobId(std::intptr_t client, char* buffer64);
int QdmExecDocMon(std::intptr_t client);
int QdmSetQdmData(std::intptr_t client, const void* legacy_record);
int QdmSetQdmDataEx(std::intptr_t client, const void* param_record);

// Failure switches for tests.
enum DocmonClientFailure {
    DOCMON_FAIL_INITIALIZE = 0x1,
    DOCMON_FAIL_CLIENT_ID = 0x2,
    DOCMON_FAIL_JOB_ID = 0x4,
    DOCMON_FAIL_SET_DATA = 0x8,
    DOCMON_FAIL_EXEC = 0x10,
    DOCMON_LONG_IDS = 0x20,  // ids that make a job id text of 48 bytes or more
};
void docmon_client_configure(int failures);
// The calls received, one name a line, oldest first ("QdmInitializeDocMon(0)").
const char* docmon_client_calls();
// A copy of the last record handed over, and its size (the parameter record with its job
// data behind it at offset 608, or the legacy record with its entry).
const unsigned char* docmon_client_last_record(int* size);
// Clears the call log, the record and the failure switches.
void docmon_client_reset();
}
