// A rendering module's side of the private escapes for tests of the user-interface module:
// installed as the recording driver's escape answer, it answers each code as the rendering
// module does (sizes, the lock rule, the document-state answers) over its own state, which a
// test sets and reads, and keeps a log of what it was sent.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"

namespace escape_peer {

// One escape as it arrived: its code, sizes, the first input value (the 16- or 32-bit value of
// a 2- or 4-byte input) and the answer given.
struct Sent {
    int code = 0;
    ULONG in_size = 0;
    ULONG out_size = 0;
    LONG value = -1;  // -1 without a small input
    LONG answer = 0;
};

struct Peer {
    Peer();
    // State the escapes read and write.
    std::vector<BYTE> devmode;   // kPrvDevmodeBytes
    std::vector<BYTE> settings;  // kPrvSettingsBlockBytes
    bool have_texts = false;
    JobTexts texts{};
    std::u16string document;
    PrvPageMarkState mark_state{};
    DWORD flags = 0;  // kPrvFlagLocked, kPrvFlagDelivered
    bool doc_state = false;
    std::vector<BYTE> fax_list;
    std::vector<BYTE> header_table;
    bool have_identity = false;
    JobIdentity identity{};
    DWORD job_file_flag = 0;
    WORD paper_region = 0;
    PrvPageFrameRequest page_frame{};
    std::vector<POINTL> mark_origins;
    int overlay = 0;   // the OVERLAY bracket's state
    int textmark = 0;  // the TEXTMARK bracket's state
    // What the rendering module would answer.
    DWORD fax = 0;                      // PRVESC_QUERY_FAX
    std::vector<BYTE> shared_block;     // PRVESC_GET_SHARED_BLOCK
    DWORD shared_size_claimed = 0;      // when not 0, the size PRVESC_GET_SHARED_BLOCK 0 answers
    PrvPageFrame this_page{};           // PRVESC_GET_PAGE_FRAME 0
    PrvPageFrame document_end{};        // PRVESC_GET_PAGE_FRAME 1
    WORD positions[kPrvJobTextItems] = {kPrvTextNotPrinted, kPrvTextNotPrinted, kPrvTextNotPrinted,
                                        kPrvTextNotPrinted, kPrvTextNotPrinted, kPrvTextNotPrinted};
    WORD page_number = 1;
    LONG doc_open = -1;  // PRVESC_QUERY_DOC_OPEN answers this value when not -1
    std::map<int, LONG> failing;  // codes that answer this instead
    std::vector<Sent> log;

    ULONG answer(ULONG escape, ULONG in_size, PVOID in, ULONG out_size, PVOID out);
    // The log as "0x5020(1) 0x5002 ..." from the first entry of `from` on, a small input in
    // brackets, a record's size in braces.
    std::string sequence(std::size_t from = 0) const;
    // Only the entries of these codes.
    std::vector<Sent> of(int code) const;
};

// The peer answers the recording driver's DrvEscape from now on, until uninstall.
void install(Peer& peer);
void uninstall();

}  // namespace escape_peer
