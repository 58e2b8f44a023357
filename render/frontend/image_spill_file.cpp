// The coders' spill table over a TempFile: made on first use, bytes written and read at the
// coders' offsets.
#include "render/frontend/image_spill_file.h"

#include "render/base/temp_file.h"

namespace {

TempFile* as_file(void* file)
{
    return static_cast<TempFile*>(file);
}

// Called before a coder's first write: the file as it is when open, else a new one.
int open_file(void* file)
{
    return tmpf_IsOpen(as_file(file)) == 1 || tmpf_Create(as_file(file)) == 0 ? 0 : -1;
}

// Called for every block a coder writes.
int write_at(void* file, DWORD offset, const void* bytes, DWORD count)
{
    if (tmpf_Seek(as_file(file), offset) != static_cast<int>(offset))
        return -1;
    return tmpf_Write(as_file(file), bytes, count) == static_cast<int>(count) ? static_cast<int>(count) : -1;
}

// Called once to read a coder's output back over the image.
int read_at(void* file, DWORD offset, void* buffer, DWORD count)
{
    if (tmpf_Seek(as_file(file), offset) != static_cast<int>(offset))
        return -1;
    return tmpf_Read(as_file(file), buffer, count);
}

}  // namespace

void img_SpillOnTempFile(ImageSpill* spill, TempFile* file)
{
    spill->file = file;
    spill->open = open_file;
    spill->write_at = write_at;
    spill->read_at = read_at;
}
