// The coders' spill table over memory, for tests, with switches that make it fail the way a
// temporary file can: no file, a write that stops, a read that comes back short.
#pragma once

#include <cstring>
#include <vector>

#include "render/frontend/image_spill.h"

namespace render_test {

struct MemorySpill {
    std::vector<BYTE> bytes;
    bool open_fails = false;
    int opened = 0;
    long writable = -1;       // bytes that may still be written in all, -1 any
    DWORD missing_on_read = 0;  // bytes every read leaves out

    ImageSpill table()
    {
        ImageSpill s{};
        s.file = this;
        s.open = [](void* f) -> int {
            auto* m = static_cast<MemorySpill*>(f);
            ++m->opened;
            return m->open_fails ? -1 : 0;
        };
        s.write_at = [](void* f, DWORD offset, const void* data, DWORD count) -> int {
            auto* m = static_cast<MemorySpill*>(f);
            if (m->writable >= 0 && static_cast<long>(count) > m->writable)
                return -1;
            if (m->writable >= 0)
                m->writable -= count;
            if (m->bytes.size() < offset + count)
                m->bytes.resize(offset + count);
            std::memcpy(m->bytes.data() + offset, data, count);
            return static_cast<int>(count);
        };
        s.read_at = [](void* f, DWORD offset, void* out, DWORD count) -> int {
            auto* m = static_cast<MemorySpill*>(f);
            if (offset > m->bytes.size())
                return -1;
            DWORD n = std::min<DWORD>(count, static_cast<DWORD>(m->bytes.size() - offset));
            n = n > m->missing_on_read ? n - m->missing_on_read : 0;
            std::memcpy(out, m->bytes.data() + offset, n);
            return static_cast<int>(n);
        };
        return s;
    }
};

}  // namespace render_test
