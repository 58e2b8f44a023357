// The record behind each open port of the language monitor: its sub-records per concern, its
// job-flag, port-kind and port-mode bits, and the port predicates.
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

// Port mode bits ("MyPortMode", read at each job's start); only the paced bit is examined.
constexpr LONG LM_PORT_MODE_DEFAULT = 0x1;  // when the setting gives none
constexpr LONG LM_PORT_MODE_PACED = 0x2;    // writes wait for the device's free receive buffers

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

// A value that one thread changes while others read it outside the port's locks: each read
// and each write is one atomic step.
template <typename Value>
class LmShared {
public:
    operator Value() const { return __atomic_load_n(&value_, __ATOMIC_SEQ_CST); }
    LmShared& operator=(Value value)
    {
        __atomic_store_n(&value_, value, __ATOMIC_SEQ_CST);
        return *this;
    }

protected:
    Value value_;
};

// Bits set and cleared by the spooler's threads, the pollers and the watchers alike: each
// change is one atomic step, so no thread loses another's bit.
template <typename Value>
class LmSharedBits : public LmShared<Value> {
public:
    using LmShared<Value>::operator=;
    Value operator|=(Value bits) { return __atomic_or_fetch(&this->value_, bits, __ATOMIC_SEQ_CST); }
    Value operator&=(Value bits) { return __atomic_and_fetch(&this->value_, bits, __ATOMIC_SEQ_CST); }
};
using LmFlagBits = LmSharedBits<DWORD>;

// The records the sub-records point to, each defined by the folder that owns it.
struct LmPrinterBinding;
struct LmJobRecord;
struct LmQueuedJobInfo;
struct LmStatusTable;
struct LmReplyParser;
struct LmOptionCache;
struct SnmpPluginClient;
struct TcpRawClient;

// The spooler's current job and the monitor's PJL around it.
struct LmPortJob {
    DWORD jobId;
    DWORD docInfoLevel;
    DOC_INFO_2W* docInfo;  // a heap copy with its texts after it, for opening the document later
    char jcid[LM_FIELD_TEXT];
    char trailerJcid[LM_FIELD_TEXT];
    LONG jobHasOwnJcid;
    LONG jobLanguage;  // 0 not yet known, 1 PostScript, 2 PCL XL or QMPL, -1 other
    LONG languageLineSeen;
    LONG jobBeganWithUel;
    LONG postScriptJob;
    LONG ctrlDBeforeTrailer;  // while a trailer with a leading Ctrl-D is built
    LONG monitoredWrite;      // LmWritePort wrote in monitored mode during the job
    DWORD dataTaken;          // bytes of the job's own data accepted so far
    DWORD blankedIdAt;        // where in the job's data an empty own id's "@JCID=" starts; 0 none
    DWORD ejectCount;         // last-page notices owed to the spooler
    LONG trailerDone;
    LONG deviceEndSeen;  // the device reported the end of the cancelled job
    LONG dataLost;       // a write of the job's data failed: its last page never left
    LONG deviceAnsweredAtStart;
    LONG jobJustEnded;  // with jobEndTick, for the device-state rule after a job
    DWORD jobEndTick;
    HANDLE spoolerThread;  // the thread "PrintingPriority" was applied to, and its priority before
    LONG spoolerThreadPriority;
};

// The device channel: bytes handed to the monitor that the device has not taken yet, the
// device's receive buffers that paced writes wait for, and the lock of the port's data.
struct LmPortChannel {
    CRITICAL_SECTION* channelLock;  // re-entrant; the port monitor calls, bindings and status values
    DWORD pendingLength;
    BYTE* pendingData;
    DWORD shortWriteTick;  // a send moved exactly one byte at this tick, or -1
    LONG deviceCanTakeData;
    DWORD freeReceiveMemory;
    BYTE bufferSizeKb;
    signed char freeBuffers;
    LONG channelBusy;         // a job or a USTATUS exchange holds the channel
    LONG statusDocByPoller;   // the status document was opened for this cycle or request
    LONG deviceResetPending;  // a USB device was reset: its next id read tries three times
};

// The writes to the port below: the last one's result, the data tail a USB cancel writes
// again, and the USB short-write record the spooler's next write is checked against.
struct LmPortWrites {
    DWORD lastWriteError;
    LONG lastWriteFailed;
    char lastDataTail[LM_FIELD_TEXT];
    DWORD lastDataTailLength;
    LONG usbShortWrite;
    BYTE usbNextByte;
    DWORD usbRemaining;
};

// Network ports: the raw connection a USTATUS exchange keeps open, and the SNMP client.
struct LmPortNetwork {
    TcpRawClient* tcpConnection;
    SnmpPluginClient* snmpClient;
};

// The printer's status as the monitor reads it: the value table, the model, what the last
// polls and replies told, and the answers of the requests that ask for it.
struct LmPortStatus {
    LmStatusTable* statusVariables;
    // The device's model, set by each device-id poll and read by the spooler's calls and the
    // requests without the port's locks.
    LmShared<ULONGLONG> modelMask;
    ULONGLONG driverModelMask;  // of the printer's driver
    LmShared<LONG> supportedModel;
    LONG deviceState;
    LONG supplyStateFlag;  // the device is in state 19, 43 or 45
    LONG manualTrayEmptyIdle;
    LONG lastPortStatusSeverity;
    DWORD unansweredPolls;      // device-id polls in a row without an answer
    DWORD unansweredSinceTick;  // tick of the first of them
    DWORD endStatePolls;        // polls in a row that found the device past a job
    LmReplyParser* replyParser;
    char* replyLeftover;    // the incomplete last reply line of the previous read
    LONG replyCarriedFlag;  // bit 0x40 of the parser state, kept between read loops
    LONG publishReplies;
    LONG refreshInProgress;
    LmOptionCache* optionCache;  // the installed options asked by the installer and the driver
    char serviceTag[8];
    LONG serviceTagStatus;
    WORD displayLanguage;
    LONG displayLanguageStatus;
};

// The jobs sent on the port that the printer has not reported finished.
struct LmPortRecords {
    LmJobRecord* jobRecordsHead;
    LmJobRecord* jobRecordsTail;
    LmQueuedJobInfo* jobInfoQueue;  // starts waiting to become "PrintingJobInfo2"
    DWORD finishedRecordCount;
    DWORD printedPages;  // pages the device reported for the job it prints
};

// The printers bound on the port and their watchers.
struct LmPortPrinters {
    LmPrinterBinding* bindings;
    LmPrinterBinding* currentBinding;  // the current job's printer
    CRITICAL_SECTION* bindingsLock;    // one sync or connect of the port's bindings at a time
    HANDLE portStopEvent;              // set at close: ends every watcher
};

// The background poller of the port and what the requests tell it.
struct LmPortPoller {
    HANDLE pollerThread;  // joined at close
    HANDLE pollerStopEvent;
    HANDLE pollerEndedEvent;
    LONG suspendRequested;
    LONG wakeUpActive;
    LONG trackJob;
    LONG ustatusOffAtStop;
    LONG syncCounter;
    LONG idlePollerStarted;
};

struct LmPortContext {
    LmPortContext* next;
    LPWSTR portName;     // stored after the record
    LPWSTR printerName;  // the printer whose job or request last used the port
    DWORD portKind;      // LM_PORT_* bits
    LmSharedBits<LONG> myPortMode;  // LM_PORT_MODE_* bits: the job calls and the poller change them
    LmFlagBits jobFlags;
    HANDLE hPort;
    MONITOR2 portMonitor;  // the port monitor below
    HANDLE portLock;       // around every use of the device channel
    LmPortJob job;
    LmPortChannel channel;
    LmPortWrites writes;
    LmPortNetwork network;
    LmPortStatus status;
    LmPortRecords records;
    LmPortPrinters printers;
    LmPortPoller poller;
};

// The port predicates.
inline bool LmIsUsbPort(const LmPortContext* port) { return (port->portKind & LM_PORT_USB) != 0; }
inline bool LmIsBidirectional(const LmPortContext* port) { return (port->portKind & LM_PORT_BIDIRECTIONAL) != 0; }
inline bool LmIsSerialPort(const LmPortContext* port) { return (port->portKind & LM_PORT_SERIAL) != 0; }
inline bool LmIsRemoteQueue(const LmPortContext* port) { return (port->portKind & LM_PORT_REMOTE_QUEUE) != 0; }
inline bool LmIsStandardTcpPort(const LmPortContext* port) { return (port->portKind & LM_PORT_STANDARD_TCP) != 0; }
inline bool LmIsPaced(const LmPortContext* port) { return (port->myPortMode & LM_PORT_MODE_PACED) != 0; }
inline bool LmJobActive(const LmPortContext* port) { return (port->jobFlags & LM_JOB_ACTIVE) != 0; }
// True when the port's job printer has a binding.
inline bool LmHasOpenBinding(const LmPortContext* port) { return port->printers.currentBinding != nullptr; }
