// Status records from the rows of a table walk: the columns of each table, in the order its
// record reads them, and the record each row fills. Nothing here makes a request.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "status_query/psw_client.h"
#include "status_query/psw_records.h"

// The columns one table walk asks for; the first is the one walked.
struct PSWTableColumns {
    const char* const* columns;
    std::size_t count;
};

extern const PSWTableColumns PSW_STORAGE_TABLE;
extern const PSWTableColumns PSW_DEVICE_TABLE;
extern const PSWTableColumns PSW_INPUT_TRAY_TABLE;
extern const PSWTableColumns PSW_OUTPUT_TRAY_TABLE;
extern const PSWTableColumns PSW_TONER_TABLE;
extern const PSWTableColumns PSW_ALERT_TABLE;
extern const PSWTableColumns PSW_JOB_TABLE;
extern const PSWTableColumns PSW_PRINTER_STATUS_TABLE;

// One record per row, appended to out; the toner table keeps only rows of supply type 3.
void psw_storage_rows(const PSWWalkRows& walk, std::vector<PSWStorageInfo>* out);
void psw_device_rows(const PSWWalkRows& walk, std::vector<PSWDeviceInfo>* out);
void psw_input_tray_rows(const PSWWalkRows& walk, std::vector<PSWInputTrayInfo>* out);
void psw_output_tray_rows(const PSWWalkRows& walk, std::vector<PSWOutputTrayInfo>* out);
void psw_toner_rows(const PSWWalkRows& walk, std::vector<PSWTonerInfo>* out);
void psw_alert_rows(const PSWWalkRows& walk, std::vector<PSWAlertInfo>* out);

// The printer status of the last row (zero without rows).
void psw_printer_status(const PSWWalkRows& walk, PSWPrinterInfo* out);

// What job row r says by itself into a zeroed record: everything but its three localized texts,
// which need requests of their own. 0, or the code of an index that does not decode.
int psw_job_row(const PSWWalkRows& walk, std::size_t r, PSWJobInfo* out);
// Whether a job belongs to a counting kind: 0 all, 1 those not in state 17, 2 those in state 17.
bool psw_job_of_kind(const PSWJobInfo& job, unsigned kind);

// The text of a job's index: the instance without its first two sub-identifiers, read as up to
// eight octets. 0, or the code of an instance that is no such index.
int psw_decode_index_text(const std::string& instance, char* out, std::size_t size);
