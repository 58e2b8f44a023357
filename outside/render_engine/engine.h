// One engine instance: the job's progress, the drawing state, and the sheet of the open page.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "outside/render_engine/hb_records.h"
#include "outside/render_engine/raster/canvas.h"
#include "outside/render_engine/raster/paint.h"
#include "outside/render_engine/raster/rop.h"
#include "outside/render_engine/raster/sheet.h"

namespace hbre {

// Draw modes.
constexpr WORD kDrawStroke = 1;
constexpr WORD kDrawFill = 2;
constexpr WORD kDrawFillStroke = 3;

// Fill modes.
constexpr WORD kFillEvenOdd = 1;
constexpr WORD kFillWinding = 2;

// Targets.
constexpr WORD kTargetPen = 1;
constexpr WORD kTargetBrush = 2;
constexpr WORD kTargetBoth = 3;

struct Page {
    HbPageRecord record{};
    HbPageExtension extension{};
    Sheet sheet;
    Canvas canvas;
    bool shown = false;
    ~Page()
    {
        canvas_close(&canvas);
        sheet_close(&sheet);
    }
};

struct Engine {
    HbJobInfo job_info{};
    HbEnginePath engine_path{};
    HANDLE printer = nullptr;

    // The job's progress.
    bool job_started = false;
    bool header_written = false;
    bool session_open = false;
    bool trailer_written = false;
    int pages_shown = 0;
    std::string picture_dir;  // where page pictures go, empty for none

    // Drawing state; it lasts across pages.
    cairo_matrix_t axis{1, 0, 0, 1, 0, 0};
    StrokeStyle stroke;
    WORD line_style = 1;
    cairo_fill_rule_t fill_rule = CAIRO_FILL_RULE_EVEN_ODD;
    WORD draw_mode = kDrawFill;
    RopMode rop;
    Paint pen;
    Paint brush;
    WORD pattern_resolution = 0;

    std::unique_ptr<Page> page;
    Sheet spare_sheet;    // the last page's sheet, for the next page of its size
    Canvas spare_canvas;  // and its coverage

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine()
    {
        sheet_close(&spare_sheet);
        canvas_close(&spare_canvas);
    }
};

// The engine behind a handle the module holds; null for one that is not a live engine.
Engine* engine_from_handle(void* handle);
void engine_register(Engine* engine);
void engine_unregister(Engine* engine);

PatternScale engine_pattern_scale(const Engine& engine);

}  // namespace hbre
