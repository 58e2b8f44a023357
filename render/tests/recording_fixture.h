// Fixture of the device layer, cache and replay tests: the engine document of the binding's
// tests, with the bytes the channel writes in a recording mode captured, and a stream stored as
// a page and replayed.
#pragma once

#include <string>

#include "platform/win32/file_io.h"
#include "render/base/file_access.h"
#include "render/device/page_store.h"
#include "render/replay/command_replay.h"
#include "render/tests/engine_fixture.h"

namespace render_test {

class Recording : public EngineDocument {
protected:
    void TearDown() override
    {
        if (channel())
            chan_EndRecording(channel());
        EngineDocument::TearDown();
    }
    void set_up_engine()
    {
        ASSERT_EQ(hbl_Setup(pdev_), 0) << engine_calls();
    }
    // What the channel writes in `mode` while `draw` runs: modes 3 and 4 through a file, mode 2
    // as one stored page; a mode of 0 or 1 writes nothing that could be captured.
    template <typename Draw>
    std::string recorded(Draw draw, WORD mode = CHAN_FILE)
    {
        DeviceChannel* ch = channel();
        const std::u16string path = u"c:\\recorded.bin";
        if (mode == CHAN_PAGE_STORE) {
            if (!chan_IsStoreReady(ch) && chan_BeginRecording(ch, 0, kPageSlotBytes, 4) != 0)
                return "(no store)";
            const WORD page = static_cast<WORD>(ch->first_page + ch->pages_stored);
            if (chan_BeginPage(ch, page) != 0)
                return "(no page)";
            draw();
            chan_EndPage(ch);
            return stored_page(page);
        }
        if (mode == CHAN_FILE) {
            DWORD size = 0;
            if (chan_OpenFile(ch, path.c_str(), &size, FILE_OPEN_CREATE) != 0)
                return "(no file)";
            draw();
            chan_CloseFile(ch, &size);
        } else if (mode == CHAN_SPOOLER_AND_FILE) {
            if (chan_StartFileCopy(ch, path.c_str()) != 0)
                return "(no copy)";
            draw();
            chan_EndFileCopy(ch);
        } else {
            const WORD before = ch->mode;
            ch->mode = mode;
            draw();
            chan_Flush(ch);
            ch->mode = before;
            return {};
        }
        std::ifstream in(win32::native_path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The bytes of stored page `page`, blocks and all.
    std::string stored_page(WORD page)
    {
        DeviceChannel* ch = channel();
        StoredPageEntry entry;
        arr_Get(&ch->page_table, static_cast<WORD>(page - ch->first_page), &entry);
        std::string bytes(entry.end - entry.start, '\0');
        const DWORD position = ch->page_store.position;
        tmpf_Seek(&ch->page_store, entry.start);
        tmpf_Read(&ch->page_store, bytes.data(), static_cast<DWORD>(bytes.size()));
        tmpf_Seek(&ch->page_store, position);
        return bytes;
    }
    // Stores `stream` as the next page behind a page-start block, opens it and reads up to the
    // segment of that block: the replay's starting point.
    ::testing::AssertionResult store_for_replay(const std::string& stream)
    {
        DeviceChannel* ch = channel();
        if (!chan_IsStoreReady(ch) && chan_BeginRecording(ch, 0, kPageSlotBytes, 4) != 0)
            return ::testing::AssertionFailure() << "no store";
        const WORD page = static_cast<WORD>(ch->first_page + ch->pages_stored);
        const BYTE payload[56] = {};
        if (chan_BeginPage(ch, page) != 0 || chan_WriteBlock(ch, BLOCK_PAGE_START, sizeof payload, payload) != 0 ||
            chan_Write(ch, static_cast<DWORD>(stream.size()), stream.data()) < 0 || chan_EndPage(ch) != 0)
            return ::testing::AssertionFailure() << "not stored";
        StoredBlockHeader header{};
        BYTE skipped[56];
        if (chan_OpenStoredPage(ch, page) != 0 || chan_ReadBlockHeader(ch, &header) != 0 ||
            chan_ReadRaw(ch, sizeof skipped, skipped) != sizeof skipped)
            return ::testing::AssertionFailure() << "not readable";
        return ::testing::AssertionSuccess();
    }
    // Replays `stream` stored as a page through a buffer of `capacity` bytes.
    int replay(const std::string& stream, DWORD capacity = 1024)
    {
        if (!store_for_replay(stream))
            return 1;
        std::string buffer(capacity, '\0');
        const int result = cmd_Replay(channel(), capacity, reinterpret_cast<BYTE*>(buffer.data()));
        // Whatever was left unread, the page is closed for the next one.
        channel()->blocks = BlockStore{};
        return result;
    }
    // The engine's calls after the first `from` bytes of its log.
    std::string calls_since(std::size_t from) const { return engine_calls().substr(from); }
};

// Operand bytes for hand-made streams: bytes as they are, then big-endian words, dwords and
// floats.
inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

inline std::string be16(int value)
{
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

inline std::string be32(unsigned value)
{
    return be16(static_cast<int>(value >> 16)) + be16(static_cast<int>(value & 0xFFFF));
}

inline std::string befloat(float value)
{
    unsigned bits;
    std::memcpy(&bits, &value, sizeof bits);
    return be32(bits);
}

}  // namespace render_test
