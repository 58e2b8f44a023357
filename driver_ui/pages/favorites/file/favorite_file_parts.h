// What the favourites file's writer, reader and buttons share.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace favorite_file_detail {

// The section and key names of the file.
inline constexpr char16_t kHeaderSection[] = u"Header";
inline constexpr char16_t kCommentSection[] = u"Sel Comment";
inline constexpr char16_t kMarginSection[] = u"Paper Margin";
inline constexpr char16_t kModelNameKey[] = u"Model Name";
inline constexpr char16_t kDriverVersionKey[] = u"DRVVersion";
inline constexpr char16_t kFormatVersionKey[] = u"DDMVersion";
inline constexpr char16_t kModelDataVersionKey[] = u"DDDVersion";
inline constexpr char16_t kFileVersionKey[] = u"FavoriteFileVersion";
inline constexpr char16_t kLanguageKey[] = u"Lang";
inline constexpr char16_t kNameKey[] = u"Sel Name";
inline constexpr char16_t kDataKey[] = u"Data";
inline constexpr char16_t kFileVersion[] = u"100";
// The model name is read with room for 31 characters, so a longer one never matches.
constexpr DWORD kModelNameChars = 32;
// "Data" is read with room for 63 characters.
constexpr DWORD kDataChars = 64;

// The value quoted where the profile reader would otherwise drop its blanks or quotes.
std::u16string quoted(const std::u16string& value);
// One key written (quoted as needed): true, or false.
bool write_value(const WCHAR* section, const WCHAR* key, const std::u16string& value, const WCHAR* path);
// A key holding only decimal digits (1 to 10) of a number up to `limit`: true with it.
bool read_decimal(const WCHAR* section, const WCHAR* key, const WCHAR* path, DWORD limit, DWORD* out);
std::u16string decimal(unsigned long long value);

}  // namespace favorite_file_detail
