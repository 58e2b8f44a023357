// Fuzzes the record readers of DrvEscape on a printer DC of our printer, through ExtEscape as an
// application calls it: the input's first byte chooses an escape, the next four give the
// output's size and one more the state it finds (the settings locked, the user-interface
// module's document state set, a document and a page open on the engine); the rest is the
// escape's input, in a block of exactly its size, so a read past cjIn or a write past cjOut is
// caught. A page that is open gets a shape drawn after the escape and ends with the document,
// so that what the escape changed goes through the engine.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_render_dc.h"
#include "platform/gdi/draw/draw.h"

namespace {

// Every private escape, and the standard ones the module answers.
const int kEscapes[] = {
    8,    20,   PRVESC_GET_PAGE_FRAME, PRVESC_GET_DEVMODE, PRVESC_OVERLAY, PRVESC_SET_MARK_ORIGIN,
    PRVESC_SET_DEVMODE, PRVESC_GET_JOB_TEXTS, PRVESC_SET_JOB_TEXTS, PRVESC_TEXTMARK, PRVESC_QUERY_FAX,
    PRVESC_QUERY_SHEET_COUNT, PRVESC_SET_SETTINGS_BLOCK, PRVESC_SET_PAGE_FRAME, PRVESC_DOC_STATE,
    PRVESC_LOCK_SETTINGS, PRVESC_SET_DOC_NAME, PRVESC_SET_FAX_SEND_LIST, PRVESC_SET_JOB_HEADERS,
    PRVESC_GET_PAGEMARK_STATE, PRVESC_SET_PAGEMARK_STATE, PRVESC_QUERY_DOC_OPEN, PRVESC_SET_JOB_FILE_FLAG,
    PRVESC_SET_JOB_IDENTITY, PRVESC_SET_JOB_BLOCK, PRVESC_GET_SHARED_BLOCK, PRVESC_SET_COPY_TABLE,
    PRVESC_SET_COPY_COUNT, PRVESC_SET_SHARED_BLOCK, PRVESC_SET_PAPER_REGION,
};
constexpr std::size_t kHead = 6;
constexpr DWORD kMostOutput = 8192;
constexpr std::uint8_t kUnwritten = 0xA5;

enum Mode : std::uint8_t { kLocked = 1, kDocument = 2, kPage = 4, kDocState = 8 };

int escape(HDC dc, int code, const void* in, int in_size, void* out = nullptr, int out_size = 0)
{
    return ExtEscape(dc, code, in_size, static_cast<LPCSTR>(in), out_size, static_cast<LPSTR>(out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHead)
        return 0;
    fuzz_render_printer("fuzz_private_escape");
    const int code = kEscapes[data[0] % std::size(kEscapes)];
    DWORD out_size = 0;
    std::memcpy(&out_size, data + 1, sizeof out_size);
    out_size %= kMostOutput + 1;
    const std::uint8_t mode = data[5];

    FuzzDocument doc;
    if (mode & kDocument) {
        doc = fuzz_start_document();
        if (!doc.dc)
            fuzz_render_refused("CreateDCW");
        if (doc.job <= 0)
            fuzz_render_refused("StartDocW");
        if ((mode & kPage) && StartPage(doc.dc) <= 0)
            fuzz_render_refused("StartPage");
    } else {
        doc.dc = CreateDCW(u"WINSPOOL", kFuzzRenderPrinter, nullptr, nullptr);
        if (!doc.dc)
            fuzz_render_refused("CreateDCW");
    }
    if (mode & kDocState) {
        const DWORD handled = 1;
        escape(doc.dc, PRVESC_DOC_STATE, &handled, sizeof handled);
    }
    if (mode & kLocked) {
        const WORD begin = kPrvLockBegin;
        escape(doc.dc, PRVESC_LOCK_SETTINGS, &begin, sizeof begin);
    }

    std::vector<std::uint8_t> in(data + kHead, data + size);
    std::vector<std::uint8_t> out(out_size, kUnwritten);
    const int answer = escape(doc.dc, code, in.empty() ? nullptr : in.data(), static_cast<int>(in.size()),
                              out.empty() ? nullptr : out.data(), static_cast<int>(out_size));
    // These two write nothing when they refuse.
    if (answer == PRVESC_REFUSED && (code == PRVESC_GET_JOB_TEXTS || code == PRVESC_QUERY_DOC_OPEN))
        for (std::uint8_t b : out)
            if (b != kUnwritten)
                __builtin_trap();

    if ((mode & kDocument) && (mode & kPage)) {
        Rectangle(doc.dc, 100, 100, 600, 400);
        EndPage(doc.dc);
    }
    fuzz_end_document(doc);
    DeleteDC(doc.dc);
    return 0;
}
