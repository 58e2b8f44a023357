/* An outside C program: loads dorvkxa5 with dlopen and drives every PSW function against the test agents.
   Arguments: the library path, our printer's address, the address of a device of another model. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "status_query/psw_api.h"

/* Checks the library from plain C, reaching it through dlsym alone. main resolves one pointer per
   name in FUNCTIONS, opens a single handle and passes it to discovery, options, status and
   snmp_v2c_and_v3 in that order. The order counts: options ends with our printer open, and status
   reads through that same opening. A failed check prints its line, raises this counter and lets
   the run go on; main turns the counter into exit code 1, while a wrong argument count, a library
   that does not load or a missing export gives 2. */
static int failures;

/* The do/while (0) makes the macro one statement, so it needs its semicolon and fits under an if
   without braces. */
#define CHECK(condition)                                                       \
    do {                                                                       \
        if (!(condition)) {                                                    \
            fprintf(stderr, "line %d: failed: %s\n", __LINE__, #condition);    \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

/* Each argument is evaluated once, which matters because most of them are library calls with side
   effects. Both sides become long, so char, short and int results share one format. The arguments
   must not use the names a_ or e_, which the macro's own locals would hide. */
#define CHECK_EQ(actual, expected)                                                                   \
    do {                                                                                             \
        long a_ = (long)(actual), e_ = (long)(expected);                                             \
        if (a_ != e_) {                                                                              \
            fprintf(stderr, "line %d: %s is %ld, expected %ld\n", __LINE__, #actual, a_, e_);        \
            ++failures;                                                                              \
        }                                                                                            \
    } while (0)

/* The list is expanded twice, by DECLARE for the pointers and by LOAD for the lookups, so a name
   added here gets both. It must be declared in psw_api.h, since its type is taken from there. */
#define FUNCTIONS(X)                                                                                   \
    X(PSWInit) X(PSWUnInit) X(PSWCommandString) X(PSWCommandInteger) X(PSWTransportAvailable)          \
    X(PSWFindAddFilter) X(PSWFindClearFilter) X(PSWFindDeviceSNMP) X(PSWFindDeviceSNMPEx)              \
    X(PSWGetDeviceNext) X(PSWFindResetPosition) X(PSWInitDevice) X(PSWInitDeviceEx) X(PSWRefreshOptions) \
    X(PSWGetOptionValueBoolean) X(PSWGetOptionValueInteger) X(PSWGetOptionValueUInteger)               \
    X(PSWGetOptionValueString) X(PSWIsSupportedOID) X(PSWGetNumberOfStorageInfo)                       \
    X(PSWGetNumberOfDeviceInfo) X(PSWGetNumberOfInputTrayInfo) X(PSWGetNumberOfOutputTrayInfo)         \
    X(PSWGetNumberOfTonerInfo) X(PSWGetNumberOfAlertInfo) X(PSWGetNumberOfJobInfo) X(PSWGetStorageInfo) \
    X(PSWGetDeviceInfo) X(PSWGetInputTrayInfo) X(PSWGetOutputTrayInfo) X(PSWGetTonerInfo)              \
    X(PSWGetAlertInfo) X(PSWGetJobInfo) X(PSWGetPrinterInfo) X(PSWGetCharSet) X(PSWCancelJob)

/* __typeof__ takes the type from the prototype without evaluating the operand, so the program
   needs no link-time reference to the library and still gets checked argument types. */
#define DECLARE(name) static __typeof__(&name) p_##name;
FUNCTIONS(DECLARE)

static const char* printer;
static const char* other;

static PSWSnmpV3Param zero_param(void)
{
    PSWSnmpV3Param param;
    memset(&param, 0, sizeof param);
    return param;
}

/* Expects PSWGetDeviceNext to return 1 with the buffers filled while a found device is left, and 0
   once there are none. count starts at -1 and flag at 7, values no check expects, so a result the
   library failed to write shows up. */
static void discovery(void* h)
{
    int count = -1;
    char address[64], model[64], flag = 7, oid[64];
    CHECK_EQ(p_PSWCommandString(h, "CmdSetCommunityFind", "public"), 0);
    CHECK_EQ(p_PSWGetDeviceNext(h, address, model, &flag, oid), 0);

    /* A broadcast on loopback: our printer answers from 127.0.0.1. */
    CHECK_EQ(p_PSWFindDeviceSNMP(h, "127.255.255.255", 1, 400, 0, &count), 0);
    CHECK_EQ(count, 1);
    CHECK_EQ(p_PSWGetDeviceNext(h, address, model, &flag, oid), 1);
    CHECK(strcmp(address, "127.0.0.1") == 0);
    CHECK(strcmp(model, "QX-M470") == 0);
    /* The tail spells the model name: 7 is the length of "QX-M470", and 81.88.45.77.52.55.48 are
       the ASCII codes of its characters. */
    CHECK(strcmp(oid, "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48") == 0);
    CHECK_EQ(flag, 0);
    CHECK_EQ(p_PSWGetDeviceNext(h, address, model, &flag, oid), 0);
    /* Rewinds to the first result without a new search; the call before it had already returned 0. */
    p_PSWFindResetPosition(h);
    CHECK_EQ(p_PSWGetDeviceNext(h, address, model, &flag, oid), 1);

    /* Filters: another maker's prefix drops it, clearing brings it back. */
    CHECK_EQ(p_PSWFindAddFilter(h, "1.3.6.1.4.1.9"), 0);
    CHECK_EQ(p_PSWFindDeviceSNMP(h, printer, 1, 400, 0, &count), 0);
    /* The printer is at the same address as in the next search, so the 0 comes from the filter and
       not from silence. */
    CHECK_EQ(count, 0);
    CHECK_EQ(p_PSWGetDeviceNext(h, address, model, &flag, oid), 0);
    p_PSWFindClearFilter(h);
    CHECK_EQ(p_PSWFindAddFilter(h, "1.3.6.1.4.1.64783.1.2"), 0);
    CHECK_EQ(p_PSWFindDeviceSNMP(h, printer, 1, 400, 0, &count), 0);
    CHECK_EQ(count, 1);
    CHECK_EQ(p_PSWGetDeviceNext(h, address, model, &flag, oid), 1);
    CHECK(strcmp(address, printer) == 0);
    p_PSWFindClearFilter(h);

    /* The device of another model answers and is skipped. */
    CHECK_EQ(p_PSWFindDeviceSNMP(h, other, 1, 400, 0, &count), 0);
    CHECK_EQ(count, 0);
    CHECK_EQ(p_PSWFindDeviceSNMP(h, printer, 3, 400, 0, &count), -5);
    /* 3 and 4 are both refused in the third argument, but with different codes, so the two cases
       must stay distinct. */
    CHECK_EQ(p_PSWFindDeviceSNMP(h, printer, 4, 400, 0, &count), -2);
}

/* Leaves our printer open in the handle, which status depends on. yes starts at 7 so that a
   written 0 or 1 can be told from an untouched variable. */
static void options(void* h)
{
    short yes = 7;
    long number = 0;
    unsigned long unsigned_number = 0;
    char text[256];

    /* Another model: refused, but its option object answers; no status reader exists. */
    CHECK_EQ(p_PSWCommandString(h, "CmdSetCommunityGetOption", "public"), 0);
    CHECK_EQ(p_PSWInitDevice(h, other, 1, 500, 0), -2);
    int count = 0;
    CHECK_EQ(p_PSWGetNumberOfAlertInfo(h, &count), -8);
    /* Only -8, the code for having no reader, is ruled out here; the exact result is left open.
       The refresh comes before the SysName lookup below. */
    CHECK(p_PSWRefreshOptions(h) != -8);
    CHECK_EQ(p_PSWGetOptionValueString(h, "SysName", 0, text), 0);
    CHECK(strcmp(text, "QX-M470") == 0);

    CHECK_EQ(p_PSWInitDevice(h, printer, 1, 2000, 1), 0);
    CHECK_EQ(p_PSWIsSupportedOID(h, "1.3.6.1.4.1.64783"), 1);
    /* 1.3.6.1.4.1.6 is a textual prefix of 1.3.6.1.4.1.64783 but ends in a different arc, so a
       plain string prefix comparison would wrongly give 1. */
    CHECK_EQ(p_PSWIsSupportedOID(h, "1.3.6.1.4.1.6"), 0);
    CHECK_EQ(p_PSWIsSupportedOID(h, "1.3.6.1.4.1.9"), 0);
    CHECK_EQ(p_PSWIsSupportedOID(h, ""), 0);
    CHECK_EQ(p_PSWIsSupportedOID(h, NULL), 0);
    CHECK_EQ(p_PSWIsSupportedOID(NULL, "1.3"), -2);

    CHECK_EQ(p_PSWRefreshOptions(h), 0);
    CHECK_EQ(p_PSWGetOptionValueBoolean(h, "HardDisk", 0, &yes), 0);
    CHECK_EQ(yes, 1);
    CHECK_EQ(p_PSWGetOptionValueBoolean(h, "RamDisk", 0, &yes), 0);
    CHECK_EQ(yes, 0);
    CHECK_EQ(p_PSWGetOptionValueInteger(h, "MemorySizeInMByte", 0, &number), 0);
    /* The agent's table gives the memory as 131072 KB, and 131072 / 1024 = 128. */
    CHECK_EQ(number, 128);
    CHECK_EQ(p_PSWGetOptionValueInteger(h, "InputTrayMediaSize", 0, &number), 0);
    CHECK_EQ(number, 25);
    /* Option indexes count from 0. With three trays 0 to 2 are valid, so 3 is the first one out of
       range, and index 2 below is the third tray. */
    CHECK_EQ(p_PSWGetOptionValueInteger(h, "InputTrayType", 3, &number), -11);
    CHECK_EQ(p_PSWGetOptionValueUInteger(h, "MemorySizeInKByte", 0, &unsigned_number), -5);
    CHECK_EQ(p_PSWGetOptionValueString(h, "InputTrayName", 2, text), 0);
    CHECK(strcmp(text, "Bypass") == 0);
    CHECK_EQ(p_PSWGetOptionValueString(h, "PrinterRomVersion", 0, text), 0);
    CHECK(strcmp(text, "Printer Controller v1.2.3 - Processor") == 0);
    CHECK_EQ(p_PSWGetOptionValueString(h, "NoSuchOption", 0, text), -5);
}

/* Reads through the device that options opened last. Each group asks for the count first and then
   for an entry, with indexes from 0 to count - 1. */
static void status(void* h)
{
    int count = -1, value = 0;
    CHECK_EQ(p_PSWGetNumberOfStorageInfo(h, &count), 0);
    CHECK_EQ(count, 3);
    PSWStorageInfo storage;
    CHECK_EQ(p_PSWGetStorageInfo(h, 1, &storage), 0);
    /* The type is the last arc of the storage type OID: 1.3.6.1.2.1.25.2.1.4 gives 4. The device
       type 151 further down comes out of its OID in the same way. */
    CHECK_EQ(storage.type, 4);
    CHECK(strcmp(storage.description, "Hard disk") == 0);
    /* Both ends of the range are tried: -1 lies just below it, and 3 equals the count and so lies
       just above. */
    CHECK_EQ(p_PSWGetStorageInfo(h, -1, &storage), -11);
    CHECK_EQ(p_PSWGetStorageInfo(h, 3, &storage), -11);

    CHECK_EQ(p_PSWGetNumberOfDeviceInfo(h, &count), 0);
    CHECK_EQ(count, 3);
    PSWDeviceInfo device;
    CHECK_EQ(p_PSWGetDeviceInfo(h, 1, &device), 0);
    CHECK_EQ(device.type, 151);

    CHECK_EQ(p_PSWGetNumberOfInputTrayInfo(h, &count), 0);
    CHECK_EQ(count, 3);
    PSWInputTrayInfo input;
    CHECK_EQ(p_PSWGetInputTrayInfo(h, 0, &input), 0);
    CHECK_EQ(input.max_capacity, 250);
    CHECK(strcmp(input.name, "Tray 1") == 0);

    CHECK_EQ(p_PSWGetNumberOfOutputTrayInfo(h, &count), 0);
    CHECK_EQ(count, 1);
    PSWOutputTrayInfo output;
    CHECK_EQ(p_PSWGetOutputTrayInfo(h, 0, &output), 0);
    CHECK(strcmp(output.name, "Face down tray") == 0);

    CHECK_EQ(p_PSWGetNumberOfTonerInfo(h, &count), 0);
    /* The agent has three supply rows, but the drum is of type 9 and not a toner, which leaves
       two. */
    CHECK_EQ(count, 2);
    PSWTonerInfo toner;
    CHECK_EQ(p_PSWGetTonerInfo(h, 0, &toner), 0);
    CHECK_EQ(toner.level, 80);

    CHECK_EQ(p_PSWGetNumberOfAlertInfo(h, &count), 0);
    CHECK_EQ(count, 3);
    PSWAlertInfo alert;
    CHECK_EQ(p_PSWGetAlertInfo(h, 2, &alert), 0);
    /* The alert row before this one lacks its group column, so getting 1501 at index 2 also shows
       that the gap did not shift the later rows. */
    CHECK_EQ(alert.code, 1501);

    CHECK_EQ(p_PSWGetNumberOfJobInfo(h, 3, &count), -2);
    CHECK_EQ(p_PSWGetNumberOfJobInfo(h, 0, &count), 0);
    CHECK_EQ(count, 2);
    CHECK_EQ(p_PSWGetNumberOfJobInfo(h, 2, &count), 0);
    CHECK_EQ(count, 1);
    PSWJobInfo job;
    /* PSWGetJobInfo takes an index but no job selection. It is read right after the count with 2,
       which found one job, and index 0 is then JOB02, the second row of the agent's table. */
    CHECK_EQ(p_PSWGetJobInfo(h, 0, &job), 0);
    CHECK(strcmp(job.index_text, "JOB02") == 0);
    CHECK(strcmp(job.text_5, "Printing") == 0);
    /* The agent sends the date as octets starting 07da, and 0x07da is 2010. */
    CHECK_EQ(job.date_10[0], 2010);

    PSWPrinterInfo printer_info;
    CHECK_EQ(p_PSWGetPrinterInfo(h, &printer_info), 0);
    CHECK_EQ(printer_info.status, 3);
    /* The agent's error state is the two octets 00 08, so the second one is 8. */
    CHECK_EQ(printer_info.error_state[1], 8);
    CHECK_EQ(p_PSWGetCharSet(h, 0, &value), 0);
    CHECK_EQ(value, 3);
    CHECK_EQ(p_PSWGetCharSet(h, 1, &value), 0);
    CHECK_EQ(value, 106);
    CHECK_EQ(p_PSWGetCharSet(h, 2, &value), -2);

    /* The default write community may cancel; another one set by command is used instead. */
    CHECK_EQ(p_PSWCancelJob(h, "AB"), 0);
    CHECK_EQ(p_PSWCancelJob(h, NULL), -2);
    CHECK_EQ(p_PSWCommandString(h, "CmdSetCommunityWrite", "nobody"), 0);
    CHECK_EQ(p_PSWCancelJob(h, "AB"), 0); /* the opened reader keeps its community */
    /* Opening the device again takes up the write community set above, so the next cancel fails.
       That community stays set in the handle, so a successful cancel can't be added after this
       without setting another. */
    CHECK_EQ(p_PSWInitDevice(h, printer, 1, 500, 0), 0);
    CHECK_EQ(p_PSWCancelJob(h, "AB"), -203);
}

static void snmp_v2c_and_v3(void* h)
{
    int count = -1;
    CHECK_EQ(p_PSWInitDeviceEx(h, printer, 1, 1, zero_param(), 2000, 1), 0);
    CHECK_EQ(p_PSWGetNumberOfTonerInfo(h, &count), 0);
    CHECK_EQ(count, 2);

    /* SNMPv3 with the library's default user and pass phrases; codes out of range are refused. */
    PSWSnmpV3Param param = zero_param();
    param.security_level = 7;
    param.auth_protocol = 1;
    param.priv_protocol = 1;
    strcpy(param.context, "public");
    CHECK_EQ(p_PSWInitDeviceEx(h, printer, 1, 2, param, 2000, 1), -2);
    /* Nothing but the level changes between the refused call and the accepted one, so the -2 above
       is due to the 7 alone. */
    param.security_level = 2;
    CHECK_EQ(p_PSWInitDeviceEx(h, printer, 1, 2, param, 2000, 1), 0);
    /* Without this reset the 2 left from the v2c read would let the next check pass on a stale
       value. */
    count = -1;
    CHECK_EQ(p_PSWGetNumberOfTonerInfo(h, &count), 0);
    CHECK_EQ(count, 2);

    /* A later discovery with other credentials leaves the opened device's own. */
    PSWSnmpV3Param stranger = param;
    strcpy(stranger.user, "stranger");
    strcpy(stranger.auth_pass_phrase, "not the pass phrase");
    strcpy(stranger.context, "elsewhere");
    int found = -1;
    CHECK_EQ(p_PSWFindDeviceSNMPEx(h, other, 1, 0, stranger, 300, 0, &found), 0);
    CHECK_EQ(found, 0);
    count = -1;
    /* Reads the opened device once more after the search, which would fail if the search had
       replaced the credentials in the handle. */
    CHECK_EQ(p_PSWGetNumberOfTonerInfo(h, &count), 0);
    CHECK_EQ(count, 2);
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s LIBRARY PRINTER_ADDRESS OTHER_MODEL_ADDRESS\n", argv[0]);
        return 2;
    }
    printer = argv[2];
    other = argv[3];
    /* RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here and
       not in the middle of a check. RTLD_LOCAL keeps its symbols out of the global scope, so they
       are looked up through lib. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
/* The return leaves main at the first missing name, before any library function has been called. */
#define LOAD(name)                                                       \
    p_##name = (__typeof__(&name))dlsym(lib, #name);                     \
    if (!p_##name) {                                                     \
        fprintf(stderr, "missing export %s\n", #name);                   \
        return 2;                                                        \
    }
    FUNCTIONS(LOAD)

    CHECK_EQ(p_PSWTransportAvailable(1), 1);
    CHECK_EQ(p_PSWTransportAvailable(4), 0);
    CHECK_EQ(p_PSWInit(NULL), -2);
    void* h = NULL;
    CHECK_EQ(p_PSWInit(&h), 0);
    /* Nothing below can run without a handle, so this ends the run even if PSWInit reported 0. */
    if (!h) return 1;
    long ignored = 0;
    /* The name is one that PSWCommandString accepts; as an integer command it gives -5. */
    CHECK_EQ(p_PSWCommandInteger(h, "CmdSetCommunityFind", &ignored), -5);
    discovery(h);
    options(h);
    status(h);
    snmp_v2c_and_v3(h);
    p_PSWUnInit(h);
    /* The library stays loaded until the program ends. */
    (void)lib;
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
