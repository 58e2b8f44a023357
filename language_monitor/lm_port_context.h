// The record behind each open port of the language monitor, with its job-flag and port-kind bits.
#pragma once

#include "platform/spooler/monitor.h"
#include "platform/win32/critical_section.h"
#include "platform/win32/types.h"

// Port kind bits, set once at open.
constexpr DWORD LM_PORT_ALWAYS = 0x1;
constexpr DWORD LM_PORT_USB = 0x2;
constexpr DWORD LM_PORT_BIDIRECTIONAL = 0x4;
constexpr DWORD LM_PORT_SERIAL = 0x10;
constexpr DWORD LM_PORT_OTHER = 0x20;
constexpr DWORD LM_PORT_REMOTE_QUEUE = 0x40;
constexpr DWORD LM_PORT_STANDARD_TCP = 0x100;

// Job flag bits: state of the port and of its current job.
constexpr DWORD LM_JOB_ACTIVE = 0x1;
constexpr DWORD LM_JOB_POLLING_WANTED = 0x2;
constexpr DWORD LM_JOB_POLLER_RUNS = 0x4;
constexpr DWORD LM_JOB_HEADER_SENT = 0x10;
constexpr DWORD LM_JOB_HEADER_PENDING = 0x20;
constexpr DWORD LM_JOB_DOCUMENT_OPEN = 0x40;
constexpr DWORD LM_JOB_DEVICE_READY = 0x80;
constexpr DWORD LM_JOB_CANCEL_REACHED_PORT = 0x200;
constexpr DWORD LM_JOB_OPENED_WITHOUT_DOCUMENT = 0x1000;
constexpr DWORD LM_JOB_DEVICE_ERROR = 0x2000;
constexpr DWORD LM_JOB_STATUS_CAME_BACK = 0x8000;
constexpr DWORD LM_JOB_PARSER_JOB_START = 0x20000;
constexpr DWORD LM_JOB_RECORDS_FINISHED = 0x40000;
constexpr DWORD LM_JOB_PARSER_JOB_PENDING = 0x80000;
constexpr DWORD LM_JOB_DISCARD = 0x100000;
constexpr DWORD LM_JOB_CANCELLED_WHILE_PRINTING = 0x800000;
constexpr DWORD LM_JOB_PARSER_DEVICE_BUSY = 0x2000000;
constexpr DWORD LM_JOB_NO_SPOOLER_INFO = 0x10000000;
constexpr DWORD LM_JOB_PARSER_IN_JOB = 0x20000000;
constexpr DWORD LM_JOB_MANAGER_TERMINATED = 0x4000000;
constexpr DWORD LM_JOB_PORT_CLOSING = 0x40000000;

constexpr DWORD LM_FIELD_TEXT = 81;  // job-control ids and the data tail

// Flag bits set and cleared by the spooler's threads, the pollers and the watchers alike:
// each change is one atomic step, so no thread loses another's bit.
class LmFlagBits {
public:
    operator DWORD() const { return __atomic_load_n(&bits_, __ATOMIC_SEQ_CST); }
    LmFlagBits& operator=(DWORD bits)
    {
        __atomic_store_n(&bits_, bits, __ATOMIC_SEQ_CST);
        return *this;
    }
    DWORD operator|=(DWORD bits) { return __atomic_or_fetch(&bits_, bits, __ATOMIC_SEQ_CST); }
    DWORD operator&=(DWORD bits) { return __atomic_and_fetch(&bits_, bits, __ATOMIC_SEQ_CST); }

private:
    DWORD bits_;
};

struct LmPrinterBinding;
struct LmJobRecord;
struct LmStatusTable;

struct LmPortContext {
    LmPortContext* next;
    LPWSTR portName;  // stored after the record
    LmFlagBits jobFlags;
    LPWSTR printerName;
    DWORD jobId;
    DWORD docInfoLevel;
    void* docInfo;
    HANDLE hPort;
    DWORD portKind;
    LmPrinterBinding* bindings;
    LmPrinterBinding* currentBinding;
    LmJobRecord* jobRecordsHead;
    LmJobRecord* jobRecordsTail;
    LmStatusTable* statusVariables;
    void* replyParser;
    DWORD pendingLength;
    BYTE* pendingData;
    char* replyLeftover;
    HANDLE portLock;
    HANDLE pollerStopEvent;
    HANDLE portStopEvent;
    DWORD shortWriteTick;
    HANDLE spoolerThread;
    LONG spoolerThreadPriority;
    ULONGLONG modelMask;
    void* jobInfoQueue;
    MONITOR2 portMonitor;
    LONG myPortMode;
    LONG deviceCanTakeData;
    CRITICAL_SECTION* channelLock;
    CRITICAL_SECTION* bindingsLock;  // one sync or connect of the port's bindings at a time
    HANDLE pollerEndedEvent;
    HANDLE pollerThread;  // joined at close
    LONG suspendRequested;
    LONG wakeUpActive;
    LONG trackJob;
    LONG ustatusOffAtStop;
    char jcid[LM_FIELD_TEXT];
    char lastDataTail[LM_FIELD_TEXT];
    DWORD lastDataTailLength;
    LONG jobLanguage;
    char trailerJcid[LM_FIELD_TEXT];
    LONG languageLineSeen;
    LONG trailerDone;
    LONG statusDocByPoller;
    LONG deviceResetPending;
    LONG monitoredWrite;
    LONG syncCounter;
    DWORD lastWriteError;
    LONG lastWriteFailed;
    DWORD ejectCount;
    LONG usbShortWrite;
    BYTE usbNextByte;
    DWORD usbRemaining;
    LONG publishReplies;
    char serviceTag[8];
    LONG serviceTagStatus;
    WORD displayLanguage;
    LONG displayLanguageStatus;
    LONG jobBeganWithUel;
    LONG ctrlDBeforeTrailer;
    LONG postScriptJob;
    LONG deviceEndSeen;
    LONG channelBusy;
    DWORD freeReceiveMemory;
    BYTE bufferSizeKb;
    signed char freeBuffers;
    DWORD jobEndTick;
    LONG jobHasOwnJcid;
    void* tcpConnection;
    void* snmpClient;
    void* snmpBuffer;
    char* portAddress;
    LONG lastPortStatusSeverity;
    LONG idlePollerStarted;
    LONG jobJustEnded;
    ULONGLONG driverModelMask;
    LONG supportedModel;
    LONG deviceAnsweredAtStart;
    LONG replyCarriedFlag;  // bit 0x40 of the parser state, kept between read loops
    LONG deviceState;       // the decoded device state
    LONG supplyStateFlag;   // the device is in state 19, 43 or 45
    LONG manualTrayEmptyIdle;
    DWORD finishedRecordCount;
    DWORD printedPages;      // pages the device reported for the job it prints
    LONG refreshInProgress;  // a refresh request is being served
    void* optionCache;       // the installed options asked by the installer and the driver
    DWORD unansweredPolls;      // device-id polls in a row without an answer
    DWORD unansweredSinceTick;  // tick of the first of them
    DWORD endStatePolls;        // polls in a row that found the device past a job
};
