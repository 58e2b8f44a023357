// Fuzzes the reading of a favourites file: any bytes as the file, read into a new favourite
// of a scratch store. The reader answers one of its results, a taken file gives a name the
// rules accept, and a refused one leaves the store as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_favorites.h"

namespace {

const FuzzFavorites& fixture()
{
    static const FuzzFavorites* f = new FuzzFavorites("fuzz_favorites_import");
    return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFavorites& f = fixture();
    f.stored->restore();
    fuzz_write_file(f.folder + "/in.fav", std::string(reinterpret_cast<const char*>(data), size));
    const FavoriteFileSheet sheet = f.sheet();
    const WORD used[kFuzzFavoriteCapacity] = {1};
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0);
    WCHAR name[kFavoriteNameChars] = {};
    std::vector<WCHAR> comment(kFavoriteCommentChars, 0);
    WORD number = 0;
    const int result = ReadFavoriteFile(&sheet, u"c:\\favs\\in.fav", used, devmode.data(), name, comment.data(), &number);
    if (result != FAVFILE_DONE && result != FAVFILE_REFUSED)
        __builtin_trap();
    WCHAR stored[kFavoriteNameChars] = {};
    const bool has_second = fav_ReadFavoriteValues(f.model.printer, f.model.context, 2, stored, nullptr, nullptr) != 0;
    if (result == FAVFILE_DONE &&
        (number != 2 || !FavoriteNameValid(name, kFavoriteStoredRules) || !has_second || std::u16string(stored) != name))
        __builtin_trap();
    if (result == FAVFILE_REFUSED && has_second)
        __builtin_trap();  // nothing stored for a refused file
    return 0;
}
