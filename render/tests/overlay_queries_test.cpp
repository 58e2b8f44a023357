// The overlay queries by bracket and plan.
#include "render/compose/overlay_queries.h"

#include <gtest/gtest.h>

#include "render/pdev.h"

namespace {

TEST(OverlayQueries, ByBracketAndPlan)
{
    struct Row {
        DWORD overlay_bracket, text_bracket;
        LONG first_kind, second_kind;
        int in_overlay, mode;
        LONG option;
    } rows[] = {
        {0, 0, 1, 0, 0, 0, 0},  // outside both brackets
        {0, 1, 0, 0, 1, 1, 0},  // header and footer texts
        {1, 0, 0, 0, 0, 0, 0},  // an overlay bracket of a plan without an overlay
        {1, 0, 1, 0, 1, 1, 7},  // the first kind
        {1, 0, 0, 1, 1, 0, 7},  // the second kind
        {1, 1, 0, 1, 1, 1, 7},  // the text bracket inside the overlay's
        {1, 1, 0, 0, 0, 0, 0},
    };
    PDEV pdev{};
    pdev.job.plan.overlay_option = 7;
    for (const Row& row : rows) {
        pdev.job.state.overlay_bracket = row.overlay_bracket;
        pdev.job.state.text_bracket = row.text_bracket;
        pdev.job.plan.overlay_first_kind = row.first_kind;
        pdev.job.plan.overlay_second_kind = row.second_kind;
        const int at = static_cast<int>(&row - rows);
        EXPECT_EQ(job_InOverlay(&pdev), row.in_overlay) << at;
        EXPECT_EQ(job_GetOverlayMode(&pdev), row.mode) << at;
        EXPECT_EQ(job_GetOverlayOption(&pdev), row.option) << at;
    }
    EXPECT_EQ(job_InOverlay(nullptr), 0);
}

}  // namespace
