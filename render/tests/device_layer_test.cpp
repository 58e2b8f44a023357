// The device layer: the mode rule, the commands' bytes, the pattern background, images in
// their three calls, the page start's records and the job blocks.
#include <cstring>
#include <functional>
#include <string>
#include <tuple>

#include "render/device/device_layer.h"
#include "render/tests/recording_fixture.h"

namespace {

using render_test::be16;
using render_test::be32;
using render_test::befloat;
using render_test::bytes;
using render_test::Recording;

// Runs the dev_ calls under a chosen channel mode and compares the bytes they leave with strings
// built operand by operand. recorded() runs a callable and returns what reached the stream, while
// engine_calls() and calls_since() show which engine functions ran from a given mark. Tests that
// involve the engine call set_up_engine() first; the plain command table needs no engine. Return
// values are checked beside the bytes, because a refused call must give -1 and leave nothing in
// the stream.
class DeviceLayer : public Recording {
protected:
    // A glyph record of `length` bytes whose head counts them.
    static std::string glyph(DWORD length)
    {
        // The filler is non-zero so that a record cut short or padded with zeros would not match;
        // `length` must be at least 8 to hold the count written next.
        std::string record(length, '\x07');
        // The count sits at offset 4 in the machine's own byte order, unlike the command operands,
        // and the record is expected in the stream unchanged.
        std::memcpy(record.data() + 4, &length, sizeof length);
        return record;
    }
    static std::string job_block(const std::string& text)
    {
        // The first field counts the head as well as the text and the second the text alone: the
        // nine bytes of "@PJL JOB\n" give 17 and 9.
        const HbJobBlockHead head{static_cast<DWORD>(text.size() + 8), static_cast<DWORD>(text.size())};
        return std::string(reinterpret_cast<const char*>(&head), sizeof head) + text;
    }
};

// Each operation's command, operand by operand.
TEST_F(DeviceLayer, CommandsAreTheirOpcodeAndBigEndianOperands)
{
    // std::function lets capturing and plain lambdas share one table; `expected` is the whole
    // stream of the call, command letters included.
    struct Case {
        const char* what;
        std::function<int(DeviceChannel*)> call;
        std::string expected;
    };
    // Integer coordinates go out as the low 16 bits, so -1 becomes FF FF; the same cut turns the
    // 70000 of a later case into 4464.
    const LONG line[4] = {-1, 2, 3, 4};
    // In 28.4 the low four bits are the fraction, so each value is divided by 16 on its way to a
    // float.
    const LONG fixed_line[2] = {24, -8};  // 1.5, -0.5
    // One curve takes three points, six numbers; divided by 16 they become 1, 2, 3, 4, 5 and -6.
    const LONG curve[6] = {16, 32, 48, 64, 80, -96};
    const SHORT dashes[2] = {6, 4};
    const float float_dashes[1] = {2.5f};
    // Named rather than built inside the case, because the lambda passes a pointer into it and the
    // expected string is made from the same bytes.
    const std::string record = glyph(12);
    // Operands that a command does not need are left out: line styles 0 and 1 drop the width and
    // dashes they are given, and colour kind 3 writes one byte where kind 4 writes three.
    const Case cases[] = {
        {"a negative clip edge", [](DeviceChannel* c) { return dev_SetRectangleClip(c, -10, 0, 10, 20); },
         bytes({'A', 'B', 0xFF, 0xF6, 0, 0, 0, 10, 0, 20})},
        {"a float clip in the order left, top, right, bottom",
         [](DeviceChannel* c) { return dev_SetRectangleClipF(c, 1, 2, 40000, 4); },
         "Ab" + befloat(1) + befloat(2) + befloat(40000) + befloat(4)},
        {"a plain line type is its style alone", [](DeviceChannel* c) { return dev_SetLineType(c, 0, 9, 2, nullptr); },
         "AH" + bytes({0})},
        {"a dash list", [&](DeviceChannel* c) { return dev_SetLineType(c, 6, -1, 2, dashes); },
         "AH" + bytes({6, 0xFF, 0xFF, 2, 0, 6, 0, 4})},
        {"a float dash list", [&](DeviceChannel* c) { return dev_SetLineTypeF(c, 6, 0.5f, 1, float_dashes); },
         "Ah" + bytes({6}) + befloat(0.5f) + bytes({1}) + befloat(2.5f)},
        {"a plain float line type", [](DeviceChannel* c) { return dev_SetLineTypeF(c, 1, 3, 0, nullptr); },
         "Ah" + bytes({1})},
        {"an RGB colour", [](DeviceChannel* c) { return dev_SetSolidColor(c, 2, 4, 0x102030); },
         bytes({'A', 'M', 2, 4, 0x10, 0x20, 0x30})},
        {"a gray colour is its low byte", [](DeviceChannel* c) { return dev_SetSolidColor(c, 1, 3, 0x808080); },
         bytes({'A', 'M', 1, 3, 0x80})},
        {"the ROP", [](DeviceChannel* c) { return dev_SetRopMode(c, 2, 0xCC0020); }, "AL" + bytes({2}) + be32(0xCC0020)},
        {"the line width", [](DeviceChannel* c) { return dev_SetLineWidth(c, 300); }, "AD" + be16(300)},
        {"the miter limit", [](DeviceChannel* c) { return dev_SetMiterLimit(c, 10); }, "AG" + bytes({10})},
        {"graphics mode a", [](DeviceChannel* c) { return dev_SetGraphicsMode(c, 1, 0); }, "FF" + bytes({1})},
        {"graphics mode b", [](DeviceChannel* c) { return dev_SetGraphicsMode(c, 0, 7); }, "FF" + bytes({4})},
        {"the job start", [](DeviceChannel* c) { return dev_StartJob(c, 0x93, 1, 0); }, "EA" + bytes({0x93, 0, 1, 0, 0})},
        {"the pattern resolution", [](DeviceChannel* c) { return dev_SetPatternResolution(c, 1, 600); },
         "FA" + bytes({1}) + be16(600)},
        {"an integer line path", [&](DeviceChannel* c) { return dev_AddLinePath(c, 2, line); },
         "BP" + be16(2) + be16(0xFFFF) + be16(2) + be16(3) + be16(4)},
        {"a 28.4 line path as floats", [&](DeviceChannel* c) { return dev_AddLinePathF(c, 1, fixed_line); },
         "Bp" + be16(1) + befloat(1.5f) + befloat(-0.5f)},
        {"a curve in 28.4", [&](DeviceChannel* c) { return dev_AddBezierPath(c, 1, curve); },
         "Bu" + be16(1) + befloat(1) + befloat(2) + befloat(3) + befloat(4) + befloat(5) + befloat(-6)},
        {"no curves", [](DeviceChannel* c) { return dev_AddBezierPath(c, 0, nullptr); }, "Bu" + be16(0)},
        {"an integer point", [](DeviceChannel* c) { return dev_MovePoint(c, -2, 70000); },
         "BB" + be16(0xFFFE) + be16(70000 & 0xFFFF)},
        {"a rectangle", [](DeviceChannel* c) { return dev_DrawRectangle(c, 1, 2, 3, 4); },
         "CG" + be16(1) + be16(2) + be16(3) + be16(4)},
        {"a glyph with its whole record",
         [&](DeviceChannel* c) { return dev_DrawDataFontAt(c, 5, -6, reinterpret_cast<const BYTE*>(record.data())); },
         "DE" + befloat(5) + befloat(-6) + be32(0) + record},
        {"the page's steps", [](DeviceChannel* c) { return dev_ShowPage(c) | dev_EndPage(c) | dev_EndJob(c); },
         "FBEDEB"},
    };
    for (const Case& c : cases) {
        // Starts at 1 so that a call which never ran cannot pass the check for 0.
        int result = 1;
        EXPECT_EQ(recorded([&] { result = c.call(channel()); }), c.expected) << c.what;
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST_F(DeviceLayer, ModeZeroDoesNothingModeOneOnlyCallsAndModeFourRecordsOnlyWhatTheEngineTook)
{
    set_up_engine();
    start_page();
    // Marks the end of the engine's call log, so that the calls made by start_page() are not taken
    // for those of the drawing.
    const std::size_t before = engine_calls().size();
    const auto draw = [&] {
        // The results are joined with | and not ||, which would stop at the first non-zero result;
        // the sum is 0 only if each call returned 0.
        return dev_SetLineCap(channel(), 2) | dev_InitPath(channel()) | dev_MovePoint(channel(), 10, 10) |
               dev_DrawRectangle(channel(), 10, 10, 20, 20);
    };
    int result = 1;
    // A closed channel counts as success: the calls return 0 although neither the engine nor the
    // stream sees them.
    EXPECT_EQ(recorded([&] { result = draw(); }, CHAN_CLOSED), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls_since(before), "") << "mode 0 calls nothing";
    EXPECT_EQ(channel()->buffered, 0u) << "and writes nothing";

    EXPECT_EQ(recorded([&] { result = draw(); }, CHAN_SPOOLER), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(channel()->buffered, 0u);
    EXPECT_NE(calls_since(before).find("HB_SetLineCap(2)"), std::string::npos);

    // A new mark is needed because the mode 1 run has already logged the same drawing, which would
    // satisfy the search below.
    const std::size_t mode4 = engine_calls().size();
    EXPECT_EQ(recorded([&] { result = draw(); }, CHAN_SPOOLER_AND_FILE),
              "AE" + bytes({2}) + "BA" + "BB" + be16(10) + be16(10) + "CG" + be16(10) + be16(10) + be16(20) + be16(20));
    EXPECT_EQ(result, 0);
    EXPECT_NE(calls_since(mode4).find("HB_DrawRectangle("), std::string::npos);

    // One refused call followed by one accepted call shows that a refusal drops only its own
    // command; the joined result is still -1, as -1 | 0 is -1.
    engine_fails("HB_SetLineJoin");
    EXPECT_EQ(recorded([&] { result = dev_SetLineJoin(channel(), 1) | dev_SetLineCap(channel(), 3); },
                       CHAN_SPOOLER_AND_FILE),
              "AE" + bytes({3}))
        << "the join the engine refused is not recorded";
    EXPECT_EQ(result, -1);
}

TEST_F(DeviceLayer, PatternsCarryTheBackgroundAndFailWithoutOne)
{
    set_up_engine();
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SetHatchPattern(channel(), 0, 0, 2, 4, 6, 0xFF0000), -1); }), "")
        << "no background yet";
    const BYTE mask[2] = {0xAA, 0x55};
    EXPECT_EQ(dev_SetMaskPattern(channel(), 0, 0, 2, 4, 0, 8, 2, mask), -1);

    // Mode 1 is kept as 2, any other as 1.
    for (const auto& [given, stored] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{0, 1}}) {
        // The last pass, with 0 given, leaves mode 1 stored, and the pattern bytes expected below
        // end in that mode, kind 3 and colour 0x40. Changing the order of the pairs changes those
        // tails.
        ASSERT_EQ(dev_SetPatternBackground(channel(), 2, 3, static_cast<BYTE>(given), 0x40), 0);
        EXPECT_EQ(engine()->background.mode, stored) << given;
    }
    EXPECT_EQ(engine()->background.kind, 3);
    EXPECT_EQ(engine()->background.colour, 0x40u);

    const std::string hatch = recorded([&] { EXPECT_EQ(dev_SetHatchPattern(channel(), -1, 2, 2, 4, 6, 0xFF0000), 0); });
    // Colour kind 4 puts FF 00 00 before the hatch's 6; the last three bytes are the stored
    // background, whose kind 3 colour takes a single byte.
    const std::string hatch_tail = bytes({2, 4, 0xFF, 0, 0, 6, 1, 3, 0x40});
    EXPECT_EQ(hatch, "AN" + be16(0xFFFF) + be16(2) + hatch_tail);
    // The float form differs only in the lower-case second letter and in its origin, written as
    // floats; the tail is shared.
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SetHatchPatternF(channel(), -1, 2, 2, 4, 6, 0xFF0000), 0); }),
              "An" + befloat(-1) + befloat(2) + hatch_tail);
    // The mask's 8 and 2 go out as 16-bit numbers, followed by its two bytes and then the
    // background.
    const std::string mask_tail = bytes({2, 4, 0x11, 0x22, 0x33, 1, 0, 8, 0, 2, 0xAA, 0x55, 1, 3, 0x40});
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SetMaskPattern(channel(), 3, 4, 2, 4, 0x112233, 8, 2, mask), 0); }),
              "AO" + be16(3) + be16(4) + mask_tail);
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SetMaskPatternF(channel(), 3, 4, 2, 4, 0x112233, 8, 2, mask), 0); }),
              "Ao" + befloat(3) + befloat(4) + mask_tail);

    // An unknown colour kind fails before anything, in every mode.
    for (WORD mode : {CHAN_SPOOLER, CHAN_FILE}) {
        const std::size_t before = engine_calls().size();
        EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SetSolidColor(channel(), 2, 5, 0), -1); }, mode), "");
        // A background is set by now, so this -1 comes from colour kind 5 and not from a missing
        // background.
        EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SetHatchPattern(channel(), 0, 0, 2, 5, 6, 0), -1); }, mode), "");
        EXPECT_EQ(calls_since(before), "");
    }
}

TEST_F(DeviceLayer, AnImageIsItsCommandThenItsTailThenItsRuns)
{
    set_up_engine();
    const BYTE palette[6] = {1, 2, 3, 4, 5, 6};
    const BYTE mask[2] = {0xC0, 0x80};
    const BYTE data[4] = {1, 0, 0, 1};
    ImageCommandRecord image = colour_image(10, 20, 1, 2, 2, sizeof data);
    image.mask_presence = 2;
    image.mask_option = 1;
    image.mask_length = sizeof mask;
    image.pixel_format = 8;
    image.palette_entry_size = 3;
    image.palette_entries = 2;
    // Two entries of three bytes make the six; the entry count and this length both go into the
    // tail.
    image.palette_length = sizeof palette;
    image.palette = palette;
    image.compression = 3;
    // The order is fixed: command, tail, mask bytes, then image bytes. The runs carry no marker of
    // their own in the stream, so only their place and the lengths sent earlier tell them apart.
    const auto draw = [&] {
        EXPECT_EQ(dev_DrawImage(channel(), &image), 0);
        EXPECT_EQ(dev_WriteImageData(channel(), &image), 0);
        EXPECT_EQ(dev_SendImageData(channel(), mask, sizeof mask), 0);
        EXPECT_EQ(dev_SendImageData(channel(), data, sizeof data), 0);
    };
    std::string header = "Cq";
    for (float p : image.placement)
        header += befloat(p);
    // After the placement and the two 16-bit sizes come the mask's presence, option and 32-bit
    // length, then the image's presence.
    header += be16(2) + be16(2) + bytes({2, 1}) + be32(sizeof mask) + bytes({2});
    // Pixel format, entry size, entry count, palette length and the palette come first; the tail
    // closes with the compression byte and the 32-bit data length.
    const std::string tail = bytes({8, 3}) + be16(2) + be16(6) + bytes({1, 2, 3, 4, 5, 6}) + bytes({1, 8, 3}) + be32(4);
    const std::string runs = bytes({0xC0, 0x80, 1, 0, 0, 1});
    EXPECT_EQ(recorded(draw, CHAN_PAGE_STORE), header + tail + runs) << "compressed: the tail written by its own call";
    image.compression = 1;
    std::string uncompressed_tail = tail;
    // The last four bytes are the data length, so the fifth from the end is the compression: index
    // 14 of 19, changed from 3 to 1.
    uncompressed_tail[uncompressed_tail.size() - 5] = 1;
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_DrawImage(channel(), &image), 0); }, CHAN_FILE), header + uncompressed_tail)
        << "uncompressed: the tail comes with the command";

    // A run the record calls absent has no bytes, and a presence is 1 or 2: the stream would
    // carry bytes its replay takes for commands.
    for (const auto& [mask_presence, image_presence, mask_length, data_length] :
         {std::tuple{1, 2, 2u, 4u}, std::tuple{2, 1, 2u, 4u}, std::tuple{0, 2, 0u, 4u}, std::tuple{2, 3, 2u, 4u}}) {
        // Each pass starts from the accepted record and spoils one thing: mask bytes with presence
        // 1, image bytes with presence 1, a mask presence of 0 even with no bytes, and an image
        // presence of 3.
        ImageCommandRecord odd = image;
        odd.mask_presence = static_cast<BYTE>(mask_presence);
        odd.image_presence = static_cast<BYTE>(image_presence);
        odd.mask_length = mask_length;
        odd.data_length = data_length;
        EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_DrawImage(channel(), &odd), -1); }, CHAN_FILE), "")
            << mask_presence << "," << image_presence;
    }

    // Direct: nothing reaches the channel, and the engine draws once every byte has come.
    start_page();
    const std::size_t before = engine_calls().size();
    EXPECT_EQ(recorded(
                  [&] {
                      EXPECT_EQ(dev_DrawImage(channel(), &image), 0);
                      EXPECT_EQ(dev_SendImageData(channel(), mask, sizeof mask), 0);
                      // Only the two mask bytes have come; the four image bytes are still owed, so
                      // the engine must not have drawn yet.
                      EXPECT_EQ(calls_since(before).find("HB_DrawImage("), std::string::npos) << "the data is not all there";
                      EXPECT_EQ(dev_SendImageData(channel(), data, sizeof data), 0);
                  },
                  CHAN_SPOOLER),
              "");
    EXPECT_EQ(channel()->buffered, 0u);
    EXPECT_NE(calls_since(before).find("HB_DrawImage("), std::string::npos) << calls_since(before);
}

TEST_F(DeviceLayer, APageStartCarriesItsRecordsWithoutThePrinterHandle)
{
    set_up_engine();
    set_a4_page();
    const std::string page = recorded([&] { EXPECT_EQ(dev_StartPage(channel()), 0); });
    // The sum is 2 command bytes, a 48-byte page record, the engine path in bytes 50 to 601 and a
    // 20-byte extension.
    ASSERT_EQ(page.size(), 622u);
    EXPECT_EQ(page.substr(0, 2), "Ec");
    EXPECT_EQ(page.substr(2, 48), std::string(reinterpret_cast<const char*>(&engine()->page_record), 48));
    HbEnginePath path;
    // Copied out because offset 50 of a byte string is not a suitably aligned place to read a
    // structure with a pointer in it.
    std::memcpy(&path, page.data() + 50, sizeof path);
    EXPECT_EQ(path.printer, nullptr);
    // Compared as strings, so bytes after the terminator do not matter.
    EXPECT_EQ(std::string(path.path), std::string(engine()->engine_path->path));
    EXPECT_EQ(page.substr(602), std::string(reinterpret_cast<const char*>(&engine()->page_extension), 20));
}

TEST_F(DeviceLayer, JobBlocksGoToTheEngineAndTheirTextToTheFileButNeverIntoThePageStore)
{
    set_up_engine();
    ASSERT_EQ(hbl_StartJob(channel(), 2, 1, 1), 0);
    const std::string block = job_block("@PJL JOB\n");
    const BYTE* data = reinterpret_cast<const BYTE*>(block.data());
    const DWORD length = static_cast<DWORD>(block.size());
    // The page store refuses the block outright, with -1 and no bytes, although the same block is
    // accepted in the modes tried next.
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SendJobBlock(channel(), data, length, 1), -1); }, CHAN_PAGE_STORE), "");
    // Only the nine text bytes reach the file; the eight bytes of the head are dropped.
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SendJobBlock(channel(), data, length, 1), 0); }, CHAN_FILE), "@PJL JOB\n");
    const std::size_t before = engine_calls().size();
    EXPECT_EQ(recorded([&] { EXPECT_EQ(dev_SendJobBlock(channel(), data, length, 1), 0); }, CHAN_SPOOLER_AND_FILE),
              "@PJL JOB\n");
    EXPECT_NE(calls_since(before).find("HB_SendJobHeader("), std::string::npos);
    EXPECT_EQ(dev_SendJobBlock(channel(), data, 7, 1), -1) << "shorter than its head";
    // The head still says 17 while 16 bytes are offered, so the block is refused instead of being
    // read past its end.
    EXPECT_EQ(dev_SendJobBlock(channel(), data, length - 1, 1), -1) << "its head counts more";
}

}  // namespace
