// The record of one printer DC's document events: made at CREATEDCPRE, found by its printer
// handle, filled at STARTDOC and pushed to the rendering module, freed at DELETEDC. The
// records form a list, newest first, guarded by the document lock; a record is used without
// the lock once found.
#pragma once

#include "driver_core/base/private_escape.h"
#include "platform/win32/devmode.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;

struct DocEventRecord {
    HANDLE printer;
    HMODULE moduleRef;     // a reference on this module while the DC lives
    DWORD docEvents;       // 1 once STARTDOC ran
    DWORD faxActive;       // PRVESC_QUERY_FAX at STARTDOC
    DWORD docState;        // PRVESC_QUERY_DOC_OPEN at STARTDOCPOST
    DWORD keptJobWarned;   // the shared-printer warning was shown
    BYTE devmode[kPrvDevmodeBytes];
    BYTE settings[kPrvSettingsBlockBytes];
    DddContext* model;     // owned, opened on first use
    WCHAR docName[kPrvDocNameChars];
    WCHAR userName[257];
    JobTexts jobTexts;
    BYTE* headerTable;     // owned: the JobHeaderTable of the document
    DWORD headerTableSize;
    BYTE* docMonIds;       // owned: 16-bit count, then 64 bytes per document-monitor job
    DWORD faxListSize;
    BYTE* faxList;         // owned (fax_FreeBlock): the printer's fax destination block
    WCHAR tempFile[262];   // a file deleted with the buffers
    PrvPageMarkState pageMarkState;
    JobIdentity identity;
    DWORD extFlags;
    DWORD extCount;
    DWORD extraSize;
    BYTE* extra;           // owned: the third block of the document-property data
    DWORD keptSize;
    BYTE* kept;            // owned: the block of PRVESC_GET_SHARED_BLOCK
    DWORD idListSize;
    BYTE* idList;
    DEVMODEW* handed;      // the DC's DEVMODE handed out and not yet given back
    // The page frame of the document's last form, looked up once: the printer's forms and
    // margins stay as they are between the pages of a document.
    bool frameKnown;
    LONG frameForm;
    LONG framePerUser;
    PrvPageFrameRequest frame;
    DocEventRecord* next;
};

// Makes the record of a printer, at the head of the list: null when memory is short.
DocEventRecord* CreateDocEventRecord(HANDLE printer);
// The newest record of a printer, its model context opened when it has none; null for none.
DocEventRecord* FindDocEventRecord(HANDLE printer);
// Takes the printer's newest record out of the list and frees it with all it holds.
void DeleteDocEventRecord(HANDLE printer);
// Zeroes what one document fills.
void ClearDocEventRecord(DocEventRecord* record);
// Frees the buffers one document filled, and deletes the temporary file it names.
void ReleaseDocEventBuffers(DocEventRecord* record);
// Whether the document is faxed to destinations: the rendering module said it is faxed and the
// printer holds a send list with at least one destination. A fax model without one prints as
// a printer does.
bool FaxesToDestinations(const DocEventRecord* record);
// The number of records now in the list (tests).
int DocEventRecordCount();
