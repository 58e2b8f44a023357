// The string choice of the feed note.
#include "driver_ui/common/feed_note.h"

#include "driver_ui/common/page_strings.h"

namespace {

// Papers fed one way (turn 1) and the other (turn 2).
constexpr LONG kTurnOnePapers[] = {1, 9, 13, 258, 283};
constexpr LONG kTurnTwoPapers[] = {3, 8, 12, 257, 282};

template <std::size_t N>
bool contains(const LONG (&papers)[N], LONG paper)
{
    for (LONG p : papers)
        if (p == paper)
            return true;
    return false;
}

}  // namespace

int ChooseFeedNoteString(LONG paper, LONG orientation, LONG setting_328, LONG setting_437, bool model_flag_5)
{
    // Turn ends up from 0 to 3. Setting 328 at 1 takes one off, so orientation 2 gives 2 with it
    // and 3 without.
    int turn;
    if (orientation == 1)
        turn = 1;
    else if (orientation == 2)
        turn = 3;
    else
        return PG_NO_STRING;
    if (setting_328 == 1)
        --turn;
    else if (setting_328 != 2)
        return PG_NO_STRING;
    int wanted;
    if (contains(kTurnOnePapers, paper))
        wanted = 1;
    else if (contains(kTurnTwoPapers, paper))
        wanted = 2;
    else
        return PG_NO_STRING;
    const bool reversed = setting_437 == 0 || setting_437 == 3;
    // Turns 0 and 3 match neither paper group, so there the answer rests on setting 437 alone.
    // Paper 9 in orientation 1 with setting 328 at 2 has turn 1 and wanted 1: the load note when
    // 437 is 1, the turn note when it is 0.
    const bool load = reversed ? turn != wanted : turn == wanted;
    if (model_flag_5)
        return static_cast<int>(load ? PG_STR_FEED_NOTE_LOAD_ALT : PG_STR_FEED_NOTE_TURN_ALT);
    return static_cast<int>(load ? PG_STR_FEED_NOTE_LOAD : PG_STR_FEED_NOTE_TURN);
}
