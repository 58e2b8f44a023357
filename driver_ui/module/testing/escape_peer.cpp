// The rendering module's answers of the private escapes, over a test's state.
#include "driver_ui/module/testing/escape_peer.h"

#include <cstdio>
#include <cstring>

#include "platform/gdi/testing/recorder.h"

namespace escape_peer {
namespace {

// Plays the rendering module's part for private escapes. Peer::answer receives each escape, takes
// a forced answer from `failing` or else asks answer_of, and logs the call with its result.
// answer_of looks the code up, applies the lock rule and then reads or changes the Peer's fields,
// with the small helpers below checking sizes. Nothing reaches a Peer until install routes the
// recorder's escapes to it.
bool locked(const Peer& p) { return (p.flags & kPrvFlagLocked) != 0; }

// Takes only an input of exactly the size of T. On failure `out` keeps its old value, so callers
// can preset a default or leave the state as it was.
template <typename T>
bool read(ULONG size, PVOID in, T* out)
{
    if (!in || size != sizeof(T))
        return false;
    std::memcpy(out, in, sizeof(T));
    return true;
}

template <typename T>
LONG write(ULONG size, PVOID out, const T& value)
{
    if (!out || size != sizeof(T))
        return PRVESC_REFUSED;
    std::memcpy(out, &value, sizeof(T));
    return PRVESC_DONE;
}

// Copies over the bytes already in `target` without resizing it, so the vector must hold at least
// `exact` bytes beforehand; the Peer constructor sees to that.
LONG copy_in(std::vector<BYTE>& target, ULONG size, PVOID in, ULONG exact)
{
    if (!in || size != exact)
        return PRVESC_REFUSED;
    std::memcpy(target.data(), in, exact);
    return PRVESC_DONE;
}

LONG answer_of(Peer& p, int code, ULONG in_size, PVOID in, ULONG out_size, PVOID out)
{
    const PrivateEscapeInfo* info = prv_FindEscape(code);
    if (!info)
        return PRVESC_UNKNOWN;
    // The lock rule comes before the switch, so an escape it stops changes no state and fills no
    // output, even when the answer is PRVESC_DONE.
    if (locked(p) && info->locked == PrvLocked::AnswersDone)
        return PRVESC_DONE;
    if (locked(p) && info->locked == PrvLocked::Refused)
        return PRVESC_REFUSED;
    const gdi_recorder::DriverDocument document = gdi_recorder::driver_document();
    switch (code) {
    case PRVESC_GET_PAGE_FRAME: {
        DWORD which = 0;
        // The result is ignored on purpose of the default: a missing or wrongly sized input leaves
        // `which` at 0 and selects this_page.
        read(in_size, in, &which);
        return write(out_size, out, which ? p.document_end : p.this_page);
    }
    case PRVESC_GET_DEVMODE:
        if (!out || out_size != kPrvDevmodeBytes)
            return PRVESC_REFUSED;
        std::memcpy(out, p.devmode.data(), kPrvDevmodeBytes);
        return PRVESC_DONE;
    case PRVESC_SET_DEVMODE: return copy_in(p.devmode, in_size, in, kPrvDevmodeBytes);
    case PRVESC_SET_SETTINGS_BLOCK: return copy_in(p.settings, in_size, in, kPrvSettingsBlockBytes);
    case PRVESC_OVERLAY:
    case PRVESC_TEXTMARK: {
        int& state = code == PRVESC_OVERLAY ? p.overlay : p.textmark;
        // The state is handed out before the input is applied, so a call with both buffers gets
        // the previous state. An input of 1 sets it and any other value, such as 2, clears it; an
        // input that is not 4 bytes leaves it alone.
        if (out && out_size == 4)
            std::memcpy(out, &state, 4);
        DWORD value = 0;
        if (read(in_size, in, &value))
            state = value == 1 ? 1 : 0;
        return PRVESC_DONE;
    }
    case PRVESC_SET_MARK_ORIGIN: {
        LONG xy[2];
        if (in && in_size == 8) {
            std::memcpy(xy, in, 8);
            p.mark_origins.push_back(POINTL{xy[0], xy[1]});
        }
        return PRVESC_DONE;
    }
    case PRVESC_GET_JOB_TEXTS: {
        if (!out || out_size != sizeof(JobTexts))
            return PRVESC_REFUSED;
        // The record is filled even when no texts were set: zeroed texts with the positions and
        // page number, returned along with PRVESC_REFUSED.
        JobTexts answer = p.have_texts ? p.texts : JobTexts{};
        std::memcpy(answer.positions, p.positions, sizeof answer.positions);
        answer.pageNumber = p.page_number;
        std::memcpy(out, &answer, sizeof answer);
        return p.have_texts ? PRVESC_DONE : PRVESC_REFUSED;
    }
    case PRVESC_SET_JOB_TEXTS:
        if (!read(in_size, in, &p.texts))
            return PRVESC_REFUSED;
        p.have_texts = true;
        return PRVESC_DONE;
    case PRVESC_QUERY_FAX:
        if (!out || out_size < 4)
            return PRVESC_UNKNOWN;
        std::memcpy(out, &p.fax, 4);
        return PRVESC_DONE;
    case PRVESC_SET_PAGE_FRAME: return read(in_size, in, &p.page_frame) ? PRVESC_DONE : PRVESC_REFUSED;
    case PRVESC_DOC_STATE: p.doc_state = true; return PRVESC_DONE;
    case PRVESC_LOCK_SETTINGS: {
        WORD value = 0;
        if (!read(in_size, in, &value))
            return PRVESC_REFUSED;
        // A begin while a document is open but no page is changes nothing, yet is still answered
        // with PRVESC_DONE. An end clears the lock and marks delivery whether or not a lock was
        // held.
        if (value == kPrvLockBegin && !(document.open && !document.page))
            p.flags |= kPrvFlagLocked;
        else if (value == kPrvLockEnd)
            p.flags = (p.flags & ~kPrvFlagLocked) | kPrvFlagDelivered;
        return PRVESC_DONE;
    }
    case PRVESC_SET_DOC_NAME: {
        if (!in || in_size == 0)
            return PRVESC_REFUSED;
        const auto* name = static_cast<const WCHAR*>(in);
        p.document.clear();
        // The size is in bytes, so half of it bounds the characters. Copying stops at a null, at
        // that bound or after 260 characters, so the name needs no terminator.
        for (ULONG i = 0; i < in_size / 2 && i < 260 && name[i] != 0; ++i) p.document.push_back(name[i]);
        return PRVESC_DONE;
    }
    case PRVESC_SET_FAX_SEND_LIST:
        if (!in)
            return PRVESC_UNKNOWN;
        p.fax_list.assign(static_cast<BYTE*>(in), static_cast<BYTE*>(in) + in_size);
        return PRVESC_DONE;
    case PRVESC_SET_JOB_HEADERS:
        // The table's size is only a minimum; whatever follows it in the input is kept too.
        if (!in || in_size < sizeof(JobHeaderTable))
            return PRVESC_REFUSED;
        p.header_table.assign(static_cast<BYTE*>(in), static_cast<BYTE*>(in) + in_size);
        return PRVESC_DONE;
    case PRVESC_GET_PAGEMARK_STATE: return write(out_size, out, p.mark_state);
    case PRVESC_SET_PAGEMARK_STATE: return read(in_size, in, &p.mark_state) ? PRVESC_DONE : PRVESC_REFUSED;
    case PRVESC_QUERY_DOC_OPEN: {
        if (!out || out_size != 4)
            return PRVESC_REFUSED;
        // doc_state inverts the value: with it set, an open document gives 0 and none gives 1;
        // without it, 1 and 0. A doc_open of 0 or more replaces the value but not the return code,
        // which is PRVESC_REFUSED only when neither doc_state nor an open document holds.
        DWORD value = p.doc_state ? (document.open ? 0 : 1) : (document.open ? 1 : 0);
        if (p.doc_open >= 0)
            value = static_cast<DWORD>(p.doc_open);
        std::memcpy(out, &value, 4);
        return p.doc_state || document.open ? PRVESC_DONE : PRVESC_REFUSED;
    }
    case PRVESC_SET_JOB_FILE_FLAG: return read(in_size, in, &p.job_file_flag) ? PRVESC_DONE : PRVESC_REFUSED;
    case PRVESC_SET_JOB_IDENTITY:
        if (!read(in_size, in, &p.identity))
            return PRVESC_REFUSED;
        p.have_identity = true;
        return PRVESC_DONE;
    case PRVESC_GET_SHARED_BLOCK: {
        WORD which = 0;
        if (!read(in_size, in, &which) || !out)
            return PRVESC_REFUSED;
        // A claimed size changes only this answer. The block itself, sent for any other selector,
        // is still checked against its real size below.
        if (which == kPrvSharedBlockSize)
            return write(out_size, out,
                         p.shared_size_claimed ? p.shared_size_claimed : static_cast<DWORD>(p.shared_block.size()));
        if (p.shared_block.empty() || out_size != p.shared_block.size())
            return PRVESC_REFUSED;
        std::memcpy(out, p.shared_block.data(), p.shared_block.size());
        return PRVESC_DONE;
    }
    case PRVESC_SET_PAPER_REGION:
        if (!read(in_size, in, &p.paper_region))
            return PRVESC_REFUSED;
        return PRVESC_DONE;
    default: return PRVESC_DONE;  // kept blocks the user-interface module never sends
    }
}

}  // namespace

Peer::Peer() : devmode(kPrvDevmodeBytes, 0), settings(kPrvSettingsBlockBytes, 0) {}

ULONG Peer::answer(ULONG escape, ULONG in_size, PVOID in, ULONG out_size, PVOID out)
{
    const int code = static_cast<int>(escape);
    Sent sent{code, in_size, out_size, -1, 0};
    if (in && in_size == 2) {
        WORD v;
        std::memcpy(&v, in, 2);
        sent.value = v;
    } else if (in && in_size == 4) {
        DWORD v;
        std::memcpy(&v, in, 4);
        sent.value = static_cast<LONG>(v);
    }
    // A forced answer skips answer_of, so state and output stay untouched, but the call is still
    // logged.
    auto fails = failing.find(code);
    sent.answer = fails != failing.end() ? fails->second : answer_of(*this, code, in_size, in, out_size, out);
    log.push_back(sent);
    return static_cast<ULONG>(sent.answer);
}

// Negative values count as no small input here, so a 4-byte 0xFFFFFFFF shows as {4}. An escape
// without input shows its code alone, and a `from` past the end gives an empty string.
std::string Peer::sequence(std::size_t from) const
{
    std::string out;
    for (std::size_t i = from; i < log.size(); ++i) {
        const Sent& s = log[i];
        char text[48];
        std::snprintf(text, sizeof text, "0x%04X", s.code);
        out += (out.empty() ? "" : " ") + std::string(text);
        if (s.value >= 0)
            out += "(" + std::to_string(s.value) + ")";
        else if (s.in_size > 0)
            out += "{" + std::to_string(s.in_size) + "}";
    }
    return out;
}

std::vector<Sent> Peer::of(int code) const
{
    std::vector<Sent> out;
    for (const Sent& s : log)
        if (s.code == code)
            out.push_back(s);
    return out;
}

// The peer is captured by reference and must outlive the installation. Installing another one
// replaces it.
void install(Peer& peer)
{
    gdi_recorder::escape_answer() = [&peer](ULONG escape, ULONG in_size, PVOID in, ULONG out_size, PVOID out) {
        return peer.answer(escape, in_size, in, out_size, out);
    };
}

void uninstall() { gdi_recorder::escape_answer() = nullptr; }

}  // namespace escape_peer
