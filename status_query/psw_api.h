/* The exported function interface of the printer status query library (dorvkxa5), for C and C++ callers. */
#pragma once

#include "status_query/psw_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Protocol codes: 1 UDP over IPv4, 2 IPX, 3 reserved, 5 UDP over IPv6. Versions: 0 v1, 1 v2c, 2 v3.
   Results are 0 or a negative code. */

long PSWInit(void** handle);
void PSWUnInit(void* handle);
long PSWCommandString(void* handle, const char* command, const char* text);
long PSWCommandInteger(void* handle, const char* command, void* value);
short PSWTransportAvailable(int protocol);

long PSWFindAddFilter(void* handle, const char* prefix);
void PSWFindClearFilter(void* handle);
long PSWFindDeviceSNMP(void* handle, const char* address, int protocol, unsigned timeout_ms, unsigned retries,
                       int* count);
long PSWFindDeviceSNMPEx(void* handle, const char* address, int protocol, int version, PSWSnmpV3Param param,
                         unsigned timeout_ms, unsigned retries, int* count);
/* Each text output holds 64 bytes. */
short PSWGetDeviceNext(void* handle, char* address, char* model_name, char* flag, char* sys_object_id);
void PSWFindResetPosition(void* handle);

long PSWInitDevice(void* handle, const char* address, int protocol, unsigned timeout_ms, unsigned retries);
/* Opening a device drops the one opened before on the same context. Once the arguments have passed
   their checks, a later failure does not bring the earlier device back. */
long PSWInitDeviceEx(void* handle, const char* address, int protocol, int version, PSWSnmpV3Param param,
                     unsigned timeout_ms, unsigned retries);

long PSWRefreshOptions(void* handle);
long PSWGetOptionValueBoolean(void* handle, const char* name, unsigned short index, short* value);
long PSWGetOptionValueInteger(void* handle, const char* name, unsigned short index, long* value);
long PSWGetOptionValueUInteger(void* handle, const char* name, unsigned short index, unsigned long* value);
/* value holds 256 bytes. */
long PSWGetOptionValueString(void* handle, const char* name, unsigned short index, char* value);
short PSWIsSupportedOID(void* handle, const char* oid);

/* A count call reads its table from the printer and keeps the rows; the matching Get call copies
   from those kept rows. Count first, and count again to see fresh data. */
long PSWGetNumberOfStorageInfo(void* handle, int* count);
long PSWGetNumberOfDeviceInfo(void* handle, int* count);
long PSWGetNumberOfInputTrayInfo(void* handle, int* count);
long PSWGetNumberOfOutputTrayInfo(void* handle, int* count);
long PSWGetNumberOfTonerInfo(void* handle, int* count);
long PSWGetNumberOfAlertInfo(void* handle, int* count);
/* kind may be 0, 1 or 2. The kinds share one row list, so counting another kind replaces the rows
   that PSWGetJobInfo reads. */
long PSWGetNumberOfJobInfo(void* handle, unsigned kind, int* count);
/* Valid indexes run from 0 to count - 1, so a count of 3 allows 0, 1 and 2. */
long PSWGetStorageInfo(void* handle, int index, PSWStorageInfo* record);
long PSWGetDeviceInfo(void* handle, int index, PSWDeviceInfo* record);
long PSWGetInputTrayInfo(void* handle, int index, PSWInputTrayInfo* record);
long PSWGetOutputTrayInfo(void* handle, int index, PSWOutputTrayInfo* record);
long PSWGetTonerInfo(void* handle, int index, PSWTonerInfo* record);
long PSWGetAlertInfo(void* handle, int index, PSWAlertInfo* record);
long PSWGetJobInfo(void* handle, int index, PSWJobInfo* record);
long PSWGetPrinterInfo(void* handle, PSWPrinterInfo* record);
/* kind 0 reads the standard printer columns, kind 1 the enterprise ones; higher values are
   refused. */
long PSWGetCharSet(void* handle, unsigned kind, int* value);
long PSWCancelJob(void* handle, const char* job_id);

#ifdef __cplusplus
}
#endif
