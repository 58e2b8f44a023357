// The setting descriptors: every item's handler record, grouped like the item ranges, and their look-up.
#include <array>

#include "driver_core/settings/dm_handlers.h"

namespace {

// Both ends belong to the run, so a single id is written as {5121, 5121}.
struct IdRun {
    WORD first;
    WORD last;
};

// The FuncIDs of each group in item-table order; the items left out get no descriptor.
constexpr IdRun kGroup0[] = {{4097, 4160}, {4353, 4368}};
constexpr IdRun kGroup1[] = {{4609, 4640}};
// The gaps matter: 5122, for instance, lies inside the group's range but gets no descriptor, so
// looking it up gives null.
constexpr IdRun kGroup2[] = {{5121, 5121}, {5123, 5123}, {5126, 5127}, {5129, 5132}, {5134, 5138},
                             {5141, 5150}, {5152, 5153}, {5155, 5157}, {5159, 5207}};
// These runs are not in ascending order, 8201 coming before 6145, so a search through the
// descriptors cannot rely on sorted ids.
constexpr IdRun kGroup3[] = {{8201, 8207}, {6145, 6189}, {6220, 6264}, {6295, 6324},
                             {6401, 6420}, {5889, 5948}, {8208, 8214}};
constexpr IdRun kGroup4[] = {{1, 19}, {22, 25}};
constexpr IdRun kGroup5[] = {{257, 288}, {291, 303}};
constexpr IdRun kGroup6[] = {{305, 308}, {311, 311}, {320, 328}, {330, 336}, {338, 346}, {348, 351}};
constexpr IdRun kGroup7[] = {{352, 361}, {373, 377}, {379, 399}};
constexpr IdRun kGroup8[] = {{400, 414}, {435, 441}, {443, 447}};
constexpr IdRun kGroup9[] = {{448, 471}};
constexpr IdRun kGroup10[] = {{1281, 1294}, {1296, 1376}};
constexpr IdRun kGroup11[] = {{1793, 1868}, {1882, 1887}};

// For kGroup0 this adds 4160 - 4097 + 1 = 64 and 4368 - 4353 + 1 = 16, giving 80.
template <std::size_t N>
constexpr std::size_t count_ids(const IdRun (&runs)[N])
{
    std::size_t n = 0;
    for (const IdRun& r : runs)
        n += r.last - r.first + 1u;
    return n;
}

// Count must equal count_ids(runs): a larger one would leave ids of 0 at the end, and a smaller
// one would index past the array. The unsigned counter cannot wrap at 65535 as a WORD would.
template <std::size_t Count, std::size_t N>
constexpr std::array<WORD, Count> expand(const IdRun (&runs)[N])
{
    std::array<WORD, Count> ids{};
    std::size_t k = 0;
    for (const IdRun& r : runs)
        for (unsigned id = r.first; id <= r.last; ++id)
            ids[k++] = static_cast<WORD>(id);
    return ids;
}

// Takes the array size from the same runs that fill it, so the two cannot disagree.
#define GROUP_IDS(name, runs) constexpr auto name = expand<count_ids(runs)>(runs)
GROUP_IDS(kIds0, kGroup0);
GROUP_IDS(kIds1, kGroup1);
GROUP_IDS(kIds2, kGroup2);
GROUP_IDS(kIds3, kGroup3);
GROUP_IDS(kIds4, kGroup4);
GROUP_IDS(kIds5, kGroup5);
GROUP_IDS(kIds6, kGroup6);
GROUP_IDS(kIds7, kGroup7);
GROUP_IDS(kIds8, kGroup8);
GROUP_IDS(kIds9, kGroup9);
GROUP_IDS(kIds10, kGroup10);
GROUP_IDS(kIds11, kGroup11);
#undef GROUP_IDS

// These sizes catch an accidental change to a run at compile time. Adding or removing an id means
// updating its group's number here and kSettingDescriptorCount.
static_assert(kIds0.size() == 80 && kIds1.size() == 32 && kIds2.size() == 77 && kIds3.size() == 214);
static_assert(kIds4.size() == 23 && kIds5.size() == 45 && kIds6.size() == 34 && kIds7.size() == 36);
static_assert(kIds8.size() == 27 && kIds9.size() == 24 && kIds10.size() == 95 && kIds11.size() == 82);
static_assert(kIds0.size() + kIds1.size() + kIds2.size() + kIds3.size() + kIds4.size() + kIds5.size() +
                  kIds6.size() + kIds7.size() + kIds8.size() + kIds9.size() + kIds10.size() + kIds11.size() ==
              kSettingDescriptorCount);

// Descriptors are built once from the id lists and the handler records; both are constant.
template <std::size_t N>
std::array<SettingDescriptor, N> describe(const std::array<WORD, N>& ids)
{
    // Position i keeps the id from position i of the list, so the item-table order carries over to
    // anything that walks a group.
    std::array<SettingDescriptor, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = SettingDescriptor{ids[i], dm_HandlerOf(ids[i])};
    return out;
}

// describe is not constexpr, so these arrays may be filled during static initialization; look-ups
// rely on that having finished.
const auto kDescriptors0 = describe(kIds0);
const auto kDescriptors1 = describe(kIds1);
const auto kDescriptors2 = describe(kIds2);
const auto kDescriptors3 = describe(kIds3);
const auto kDescriptors4 = describe(kIds4);
const auto kDescriptors5 = describe(kIds5);
const auto kDescriptors6 = describe(kIds6);
const auto kDescriptors7 = describe(kIds7);
const auto kDescriptors8 = describe(kIds8);
const auto kDescriptors9 = describe(kIds9);
const auto kDescriptors10 = describe(kIds10);
const auto kDescriptors11 = describe(kIds11);

// The bounds are wide and include gaps. A row only picks the group to search; whether an id exists
// is decided by that group's descriptors.
struct RangeRow {
    DWORD group;
    WORD first;
    WORD last;
};

// The row points into one of the static arrays above and owns nothing. BuildDefaultDevmode uses
// the area to choose between the settings block and the DEVMODE.
struct GroupRow {
    DWORD group;
    const SettingDescriptor* descriptors;
    WORD count;
    WORD area;
};

// Look-up order; both tables end with a row of group 12.
const RangeRow kRanges[] = {
    {5, 257, 303},   {6, 304, 351},   {7, 352, 399},   {8, 400, 447},   {9, 448, 471},
    {10, 1281, 1376}, {11, 1793, 1887}, {0, 4097, 4368}, {1, 4609, 4640}, {2, 5121, 5207},
    {3, 5633, 8214}, {4, 1, 25},      {12, 0, 0},
};

// ROW(5, 0) becomes {5, kDescriptors5.data(), 45, 0}; the count follows the array by itself.
#define ROW(n, area) {n, kDescriptors##n.data(), static_cast<WORD>(kDescriptors##n.size()), area}
const GroupRow kGroups[] = {
    ROW(5, 0), ROW(6, 0), ROW(7, 0), ROW(8, 0), ROW(9, 0), ROW(10, 0), ROW(11, 1),
    ROW(0, 2), ROW(1, 2), ROW(2, 2), ROW(3, 2), ROW(4, 0), {12, nullptr, 0, 0},
};
#undef ROW

// Rows are stored in look-up order, starting with group 5, so a group number is not an index into
// the table. Row 12 ends the search and is never returned.
const GroupRow* find_group(DWORD group)
{
    for (const GroupRow* row = kGroups; row->group != 12; ++row)
        if (row->group == group)
            return row;
    return nullptr;
}

}  // namespace

// Finds the range first, then scans its group. Id 304 falls in the range of group 6, but that
// group starts at 305, so the answer is null. A descriptor found here stays valid for the life of
// the program.
const SettingDescriptor* FindSettingDescriptor(WORD func_id)
{
    for (const RangeRow* range = kRanges; range->group != 12; ++range) {
        if (func_id < range->first || func_id > range->last)
            continue;
        const GroupRow* group = find_group(range->group);
        for (WORD i = 0; group && i < group->count; ++i)
            if (group->descriptors[i].func_id == func_id)
                return &group->descriptors[i];
    }
    return nullptr;
}

// Any of the out pointers may be null, and none is written when the answer is false.
bool GetSettingGroup(int group, const SettingDescriptor** out_descriptors, WORD* out_count, WORD* out_area)
{
    // The check comes before the cast below, which would turn a negative number into a large
    // DWORD.
    if (group < 0 || group >= kSettingGroupCount)
        return false;
    const GroupRow* row = find_group(static_cast<DWORD>(group));
    if (!row)
        return false;
    if (out_descriptors)
        *out_descriptors = row->descriptors;
    if (out_count)
        *out_count = row->count;
    if (out_area)
        *out_area = row->area;
    return true;
}
