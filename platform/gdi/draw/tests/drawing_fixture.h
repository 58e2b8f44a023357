// The fixture of the drawing tests: a printer DC of the recording driver inside a page of a
// document, and the objects a test makes, all deleted again at the end.
#pragma once

#include <cstring>
#include <functional>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/testing/printer_fixture.h"

using gdi_recorder::settings;
using gdi_recorder::take;
using Calls = std::vector<std::string>;

namespace drawing_test {

// The clip of two rectangles the shapes are drawn under, as the driver enumerates it.
inline const char kTwoRectangles[] =
    "complex 10,10,100,90 [B: 160,160 800,160 800,1440][EC: 160,1440][B: 960,160 1600,160 1600,1440][EC: 960,1440]";

class Drawing : public RecordingPrinter {
protected:
    void SetUp() override
    {
        RecordingPrinter::SetUp();
        start();
    }
    void TearDown() override
    {
        finish();
        gdi::set_path_chunk_points(0);
        RecordingPrinter::TearDown();
    }
    // A DC in a page of a document, the record emptied.
    void start()
    {
        baseline_ = gdi::live_objects();
        dc_ = create();
        ASSERT_NE(dc_, nullptr);
        DOCINFOW info{sizeof(DOCINFOW), u"drawing", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc_, &info), 0);
        ASSERT_GT(StartPage(dc_), 0);
        take();
    }
    void finish()
    {
        if (!dc_)
            return;
        SelectObject(dc_, GetStockObject(BLACK_PEN));
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        EXPECT_TRUE(DeleteDC(dc_));
        dc_ = nullptr;
        for (HGDIOBJ object : made_) EXPECT_TRUE(DeleteObject(object));
        made_.clear();
        EXPECT_EQ(gdi::live_objects(), baseline_) << "every object made here is gone again";
    }
    template <typename T>
    T made(T object)
    {
        EXPECT_NE(object, nullptr);
        made_.push_back(object);
        return object;
    }
    void clip_two_rectangles()
    {
        HRGN left = made(CreateRectRgn(10, 10, 50, 90));
        HRGN right = made(CreateRectRgn(60, 10, 100, 90));
        ASSERT_EQ(CombineRgn(left, left, right, RGN_OR), COMPLEXREGION);
        ASSERT_EQ(SelectClipRgn(dc_, left), COMPLEXREGION);
    }
    // A new DC on a surface that hooks these calls.
    void restart_with_hooks(FLONG hooks)
    {
        finish();
        settings().hooks = hooks;
        start();
    }
    // The driver's calls, with the DC's common beginning made shorter to read.
    Calls drawn() { return take(); }

    HDC dc_ = nullptr;
    std::vector<HGDIOBJ> made_;
    std::size_t baseline_ = 0;
};

}  // namespace drawing_test
