// Reading a resource source file: the readable text that rescomp turns into a container.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/resource_table.h"

// A source holds one item a line; blank lines and lines starting with '#' are skipped:
//   string <id> "text"                      a string resource (UTF-8; \\ \" \n \r \t \uXXXX)
//   binary <type> <name> hex "0a 0b ..."    bytes given in hexadecimal
//   binary <type> <name> file "path"        bytes of a file, relative to the source's folder
//   icon <id> "path"                        an icon from an .ico file: its directory (type 14)
//                                           and a picture resource (type 3) for each picture
//   bitmap <id> "path"                      a bitmap from a .bmp file: its packed DIB (type 2)
//   bitmaps <first> <last> "path%d.bmp"     a bitmap for each id from first to last, "%d" in
//                                           the path standing for the id
//   dialog <name> <x> <y> <cx> <cy> [caption "text"] [class "name"] [font <points> "face"] [style <flags>] [exstyle <flags>]
//   control <class> <id> "text" <x> <y> <cx> <cy> [style <flags>] [exstyle <flags>]
//   end
//   version "<FileVersion>" [language <id>] [codepage <id>]
//                                           the version block (type 16 name 1) with that
//                                           "FileVersion" under one translation (default
//                                           0x0409 and 1200); an embedded one also goes to
//                                           the module's ".xrs_version" section
//   accelerator <name>                      an accelerator table (type 9) of the key lines up
//   key <key> <command> [<flags>]           to its "end": the key a number, a VK_ name or a
//   end                                     quoted character; flags VIRTKEY, SHIFT, CONTROL,
//                                           ALT and NOINVERT joined by '|'
//   language <id>                           the language of the items that follow (0, the
//                                           start, is neutral); one type and name may be
//                                           given once in each language
// A dialog (a type-5 template, platform/ui/dialog_template.h) holds the control lines up to
// its "end"; positions and sizes are dialog units. Flags are style names or numbers joined
// by '|' ("WS_TABSTOP|BS_AUTOCHECKBOX"); a control starts from WS_CHILD|WS_VISIBLE, and a
// flag written "~WS_VISIBLE" is taken away. A font adds DS_SETFONT to the dialog; a class
// names the window class the dialog is made of (registered by the program).
// Numbers are decimal or 0x hexadecimal, up to 65535 for ids and names. A file is looked for
// in the source's folder, then in each of `search_dirs` (files made by the build). The pictures
// of icons are numbered from 1 in the order of the source.
struct RescompResult {
    bool ok = false;
    std::string error;  // "<source>:<line>: <what>" when not ok
    std::vector<win32::ResourceItem> items;
};

RescompResult rescomp_parse(const std::string& text, const std::string& source_name, const std::string& base_dir,
                            const std::vector<std::string>& search_dirs = {});

// The container as C++ source that defines the exported resource symbols of a code module.
std::string rescomp_embed_source(const std::string& container, const std::string& source_name);
