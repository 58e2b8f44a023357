// Fixture of the print road test: the document road's printer with the document-event
// stand-in as its driver's config file, so that the application's own DEVMODE is merged into
// the one the rendering module takes, and the engine's page pictures kept in a folder of the
// test's own.
#pragma once

#include <cstdlib>
#include <string>

#include "outside/render_engine/testing/page_picture.h"
#include "render/tests/document_road_fixture.h"

namespace render_test {

class PrintRoad : public DocumentRoad {
protected:
    void SetUp() override
    {
        pictures_ = win32::create_temporary_directory("print_road_pictures");
        ASSERT_FALSE(pictures_.empty());
        ::setenv("RENDER_ENGINE_PAGE_DIR", pictures_.c_str(), 1);
        start_printer(win32::windows_path(std::string(RENDER_TEST_MODULE_DIR) + "/render_doc_events.so"));
    }
    void TearDown() override
    {
        DocumentRoad::TearDown();
        ::unsetenv("RENDER_ENGINE_PAGE_DIR");
        win32::remove_directory_tree(pictures_);
    }

    // The engine's picture of the job's page `number` (from 1); false when it is not there.
    bool engine_page(int number, engine_testing::Picture* picture) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/page-%04d.png", number);
        return engine_testing::read_picture(pictures_ + name, picture);
    }

    std::string pictures_;
};

}  // namespace render_test
