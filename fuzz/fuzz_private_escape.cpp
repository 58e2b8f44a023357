// Fuzzes the record readers of DrvEscape: the input's first byte chooses an escape, the next
// four give the output's size, one more whether the settings are locked and whether a document
// and a page are open; the rest is the escape's input, in a block of exactly its size, so a read
// past cjIn or a write past cjOut is caught. The PDEV has no model data and no engine.
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "driver_core/base/runtime_locks.h"
#include "fuzz/fuzz_support.h"
#include "platform/win32/heap.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/pdev_access.h"

namespace {

// Every private escape but the paper region (which asks the model data), and the standard ones
// that need no model.
const ULONG kEscapes[] = {
    8,    20,   PRVESC_GET_PAGE_FRAME, PRVESC_GET_DEVMODE, PRVESC_OVERLAY, PRVESC_SET_MARK_ORIGIN,
    PRVESC_SET_DEVMODE, PRVESC_GET_JOB_TEXTS, PRVESC_SET_JOB_TEXTS, PRVESC_TEXTMARK, PRVESC_QUERY_FAX,
    PRVESC_QUERY_SHEET_COUNT, PRVESC_SET_SETTINGS_BLOCK, PRVESC_SET_PAGE_FRAME, PRVESC_DOC_STATE,
    PRVESC_LOCK_SETTINGS, PRVESC_SET_DOC_NAME, PRVESC_SET_FAX_SEND_LIST, PRVESC_SET_JOB_HEADERS,
    PRVESC_GET_PAGEMARK_STATE, PRVESC_SET_PAGEMARK_STATE, PRVESC_QUERY_DOC_OPEN, PRVESC_SET_JOB_FILE_FLAG,
    PRVESC_SET_JOB_IDENTITY, PRVESC_SET_JOB_BLOCK, PRVESC_GET_SHARED_BLOCK, PRVESC_SET_COPY_TABLE,
    PRVESC_SET_COPY_COUNT, PRVESC_SET_SHARED_BLOCK,
};
constexpr std::size_t kHead = 6;
constexpr DWORD kMostOutput = 8192;

PDEV* fuzz_pdev()
{
    static PDEV* made = [] {
        fuzz_state_directory("fuzz_private_escape");
        if (!rt_CreateLocks(RT_MODULE_RENDERING))
            std::abort();
        PDEV* pdev = pdev_Create();
        if (!pdev)
            std::abort();
        pdev->settings_block = static_cast<BYTE*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, kPrvSettingsBlockBytes));
        pdev_Sign(pdev);
        return pdev;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHead)
        return 0;
    PDEV* pdev = fuzz_pdev();
    const ULONG code = kEscapes[data[0] % std::size(kEscapes)];
    DWORD out_size = 0;
    std::memcpy(&out_size, data + 1, sizeof out_size);
    out_size %= kMostOutput + 1;
    const std::uint8_t mode = data[5];
    pdev->job.plan.settings_lock = (mode & 1) ? kPrvFlagLocked : 0;
    pdev->flags = ((mode & 2) ? FE_DOCUMENT_STARTED : 0) | ((mode & 4) ? FE_PAGE_OPEN : 0);
    pdev->document_state = (mode & 8) ? 1 : 0;

    std::vector<std::uint8_t> in(data + kHead, data + size);
    std::vector<std::uint8_t> out(out_size);
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    DrvEscape(&surface, code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : in.data(), out_size,
              out.empty() ? nullptr : out.data());
    return 0;
}
