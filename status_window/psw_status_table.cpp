// The status model's data: 34 printer states in the order they are tried, their error codes,
// the paper names and the supply states.
#include "status_window/psw_status_table.h"

namespace {

// Short form for the tables below: ShowStatusTexts shows no recovery text for a row that holds it.
constexpr DWORD N = kNoRecoveryText;

// clang-format off
// Error codes and their status / recovery texts; the last row of each serves every other code.
static const ErrorCodeRow kCode7[] = {{u"010-397", 2179, 2180}, {u"", 2006, 2007}};
// With N in the last row an unlisted code gets a general status text and no advice; the other
// tables here follow this, except kCode7.
static const ErrorCodeRow kCode8[] = {{u"077-304", 2009, 2010}, {u"", 2008, N}};
static const ErrorCodeRow kCode9[] = {
    {u"093-970", 2014, 2015}, {u"093-971", 2016, 2017}, {u"093-972", 2018, 2019}, {u"093-973", 2020, 2021},
    {u"093-974", 2243, 2244}, {u"", 2013, N}};
// Codes need no sorting, since the search goes row by row, but the empty code must stay last:
// entries after it would not be reached.
static const ErrorCodeRow kCode10[] = {
    {u"093-960", 2029, 2030}, {u"093-961", 2031, 2032}, {u"093-962", 2033, 2034}, {u"093-926", 2035, 2036},
    {u"093-950", 2279, 2280}, {u"093-951", 2281, 2282}, {u"093-952", 2283, 2284}, {u"093-925", 2285, 2286},
    {u"", 2028, N}};
// Shared by rows 11 and 29, which show the same texts but differ in category, error against
// attention. A change here affects both.
static const ErrorCodeRow kCode11And29[] = {{u"092-310", 2053, 2054}, {u"092-910", 2161, 2162}, {u"", 2052, N}};
static const ErrorCodeRow kCode12[] = {
    {u"077-900", 2056, 2057}, {u"077-901", 2058, 2059}, {u"075-100", 2060, 2061}, {u"077-100", 2062, 2063},
    {u"077-104", 2157, 2158}, {u"077-106", 2159, 2160}, {u"077-109", 2185, 2186}, {u"077-108", 2187, 2188},
    {u"", 2055, N}};
static const ErrorCodeRow kCode13[] = {
    {u"093-930", 2065, 2066}, {u"093-931", 2067, 2068}, {u"093-932", 2069, 2070}, {u"093-933", 2071, 2072},
    {u"093-919", 2149, 2150}, {u"093-920", 2151, 2152}, {u"093-921", 2153, 2154}, {u"093-922", 2155, 2156},
    {u"", 2064, N}};
// The paper tables of rows 14, 15 and 19 have recovery texts that serve as formats for a paper
// size and a paper type, in that order.
static const ErrorCodeRow kCode14[] = {{u"024-963", 2224, 2225}, {u"", 2079, N}};
static const ErrorCodeRow kCode15[] = {{u"024-958", 2198, 2199}, {u"", 2080, N}};
static const ErrorCodeRow kCode16[] = {{u"016-718", 2086, 2087}, {u"", 2085, N}};
static const ErrorCodeRow kCode17[] = {{u"016-720", 2089, 2090}, {u"016-799", 2091, 2092}, {u"", 2088, N}};
static const ErrorCodeRow kCode18[] = {
    {u"016-742", 2101, 2102}, {u"016-743", 2103, 2104}, {u"016-745", 2105, 2106}, {u"016-744", 2107, 2108},
    {u"016-737", 2109, 2110}, {u"016-741", 2117, 2118}, {u"016-500", 2181, 2182}, {u"016-501", 2183, 2184},
    {u"016-502", 2343, 2344}, {u"024-360", 2428, 2429}, {u"", 2100, N}};
// Lists 024-963 like kCode14 but with other texts, so the status row has to be chosen before the
// code is looked up.
static const ErrorCodeRow kCode19[] = {{u"024-963", 2210, 2211}, {u"", 2119, N}};
static const ErrorCodeRow kCode20[] = {
    {u"016-920", 2376, 2377}, {u"016-921", 2378, 2379}, {u"016-922", 2380, 2381}, {u"", 2375, N}};
// Even the listed codes have no recovery text here, so this state shows only its status line and
// the code.
static const ErrorCodeRow kCode27[] = {
    {u"093-423", 2136, N}, {u"093-424", 2137, N}, {u"093-425", 2138, N}, {u"093-426", 2139, N}, {u"", 2135, N}};
// Repeats four codes of kCode13 with the same texts, but ends in 2135, the general text of
// kCode27. Changes to the shared codes belong in both tables.
static const ErrorCodeRow kCode28[] = {
    {u"093-930", 2065, 2066}, {u"093-931", 2067, 2068}, {u"093-932", 2069, 2070}, {u"093-933", 2071, 2072},
    {u"", 2135, N}};

// The pointers at the fault of the rows without a picture of their own.
static const OverlayEntry kNoStatusMark[] = {{10302, 0, 138, 52, {1, 1, 0}, {}}};
// Same position as kNoStatusMark with another bitmap; row 7 uses it.
static const OverlayEntry kErrorMark[] = {{10301, 0, 138, 52, {1, 1, 0}, {}}};
// clang-format on

constexpr WORD E = kCategoryError, A = kCategoryAttention, S = kCategoryNoStatus, OK = kCategoryNormal;

// Builds a row with one fixed text. The arguments give the word before the mask, while the
// structure stores the mask first, so the two change places in the initialiser.
constexpr PSWStatusRow plain(DWORD code, DWORD word, DWORD mask, DWORD text, WORD category,
                             const OverlayEntry* overlay = nullptr)
{
    // The overlay count is 1 or 0 depending on the pointer, so an array with more entries would
    // need a count of its own.
    return PSWStatusRow{code, mask, word, 0, text, 0, nullptr, category, static_cast<WORD>(overlay ? 1 : 0), 0,
                        overlay, 0};
}

// Builds a row whose text depends on the error code: the text id is 0 and the sub-table flag is
// set, which sends ShowStatusTexts to the sub-table.
constexpr PSWStatusRow coded(DWORD code, DWORD word, DWORD mask, const ErrorCodeRow* sub, WORD category,
                             const OverlayEntry* overlay = nullptr)
{
    return PSWStatusRow{code, mask, word, 1, 0, 0, sub, category, static_cast<WORD>(overlay ? 1 : 0), 0, overlay, 0};
}

struct PaperName {
    WORD code;
    DWORD text;
    // Equal to the normal text where the size has no separate long-edge name, so a lookup needs no
    // special case.
    DWORD long_edge_text;
};
// Searched from the top by code, so the order is free as long as codes are unique; 27 gives 4011,
// or 4061 for long edge.
static const PaperName kPaperSizes[] = {
    {1, 4001, 4001},    {9, 4002, 4002},    {11, 4003, 4003},   {13, 4004, 4004},     {41, 4005, 4005},
    {5, 4006, 4006},    {7, 4007, 4007},    {20, 4008, 4008},   {37, 4009, 4059},     {28, 4010, 4010},
    {27, 4011, 4061},   {43, 4013, 4063},   {69, 4014, 4014},   {31, 4015, 4065},     {1237, 4016, 4066},
    {91, 4017, 4017},   {73, 4018, 4018},   {1239, 4019, 4019}, {1238, 4021, 4021},   {256, 4020, 4020},
};

struct PaperType {
    BYTE code;
    DWORD text;
};
// Code 0 is a listed type, so an absent type byte, which item_byte reads as 0, shows text 4101 and
// not the unknown text. A size of 0 is not listed and does end as unknown.
static const PaperType kPaperTypes[] = {
    {0, 4101},  {23, 4102}, {4, 4113},  {1, 4104},  {13, 4105}, {6, 4106},  {5, 4107},  {12, 4108},
    {24, 4109}, {7, 4110},  {3, 4111},  {39, 4114}, {40, 4115}, {10, 4116}, {41, 4117}, {51, 4118},
    {19, 4119}, {29, 4201}, {32, 4202}, {31, 4213}, {33, 4204}, {34, 4205}, {35, 4207}, {36, 4208},
    {37, 4209}, {38, 4211}, {43, 4214}, {45, 4215}, {44, 4216}, {42, 4217}, {52, 4218}, {46, 4219},
};

}  // namespace

// clang-format off
const PSWStatusRow kPSWStatusTable[kStatusRowCount] = {
    plain(0, 0, 0, 0, OK),
    plain(1, 2, 0x1000, 2000, S, kNoStatusMark),
    plain(2, 2, 0x400, 2001, S, kNoStatusMark),
    plain(3, 2, 0x200, 2002, S, kNoStatusMark),
    plain(4, 6, 0x4, 2003, S),
    plain(5, 2, 0x100, 2004, A, kNoStatusMark),
    plain(6, 2, 0x10000, 2146, A, kNoStatusMark),
    coded(7, 2, 0x80, kCode7, E, kErrorMark),
    coded(8, 3, 0x8000, kCode8, E),
    coded(9, 3, 0x2000, kCode9, E),
    coded(10, 1, 0x8000, kCode10, E),
    coded(11, 1, 0x20, kCode11And29, E, kNoStatusMark),
    coded(12, 3, 0x10000, kCode12, E),
    coded(13, 3, 0x4000, kCode13, E),
    coded(14, 3, 0x4000000, kCode14, E),
    coded(15, 3, 0x40000, kCode15, E),
    coded(16, 3, 0x200000, kCode16, E, kNoStatusMark),
    coded(17, 1, 0x2000, kCode17, E, kNoStatusMark),
    coded(18, 3, 0x8000000, kCode18, E, kNoStatusMark),
    coded(19, 3, 0x800000, kCode19, E),
    coded(20, 2, 0x20000, kCode20, E, kNoStatusMark),
    plain(21, 3, 0x1000, 2127, E, kNoStatusMark),
    plain(22, 6, 0x2, 2128, A, kNoStatusMark),
    plain(23, 3, 0x10, 2130, OK),
    plain(24, 3, 0x8, 2131, OK),
    plain(25, 4, 0x1, 2133, A, kNoStatusMark),
    plain(26, 4, 0x2, 2134, OK),
    coded(27, 3, 0x2, kCode27, A),
    coded(28, 3, 0x20000, kCode28, A),
    coded(29, 1, 0x100, kCode11And29, A, kNoStatusMark),
    plain(30, 3, 0x40, 2143, OK),
    plain(31, 3, 0x1, 2144, OK),
    plain(32, 2, 0x800, 2145, S),
    plain(33, 3, 0, 2999, S, kNoStatusMark),
};
// clang-format on

bool StatusClassIsEven(WORD code)
{
    // This class is not the category column: rows 22 and 25 are attention states and count, while
    // 23 and 24 are normal ones and do not.
    return code == 0 || code == 22 || code == 25 || code == 26;
}

// Gives a usable string id for any input, so the caller can load the result without a check.
DWORD PaperSizeText(WORD size_code, bool long_edge)
{
    for (const PaperName& p : kPaperSizes)
        if (p.code == size_code)
            return long_edge ? p.long_edge_text : p.text;
    return kTextUnknown;
}

DWORD PaperTypeText(BYTE type_code)
{
    for (const PaperType& p : kPaperTypes)
        if (p.code == type_code)
            return p.text;
    return kTextUnknown;
}

// Maps a raw supply code to text, icon index and warning. The index must stay from 0 to 3, as it
// selects from the window's four state icons.
SupplyState SupplyStateOf(BYTE code)
{
    switch (code) {
    case 0: return {kTextOk, 0, false};
    case 1: case 4: case 7: case 8: case 11: return {1566, 1, false};
    // Same icon as the group above, but with the warning. Codes 10 and 17 also mark a colour as
    // out in ComputeColourOutFlag, so the two places must agree.
    case 2: case 10: case 14: case 17: return {1567, 1, true};
    case 3: return {1563, 2, true};
    case 6: return {1565, 3, false};
    // Codes not listed share icon 3 with code 6 and raise no warning.
    default: return {kTextUnknown, 3, false};
    }
}
