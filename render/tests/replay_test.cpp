// The replay of recorded commands: its results, the reader's refills and raw runs, the
// commands that are dropped or rejected, and the engine calls each command makes.
#include <cstring>
#include <string>

#include "render/device/device_layer.h"
#include "render/replay/replay_reader.h"
#include "render/tests/recording_fixture.h"

namespace {

using render_test::be16;
using render_test::be32;
using render_test::befloat;
using render_test::bytes;
using render_test::Recording;

// An empty list gives an empty string, so floats({}) adds no bytes to a stream.
std::string floats(std::initializer_list<float> values)
{
    std::string out;
    for (float v : values)
        out += befloat(v);
    return out;
}

// The header of an image command up to its image presence.
std::string image_header(WORD width, WORD height, int mask_presence, DWORD mask_length, int image_presence)
{
    // The first two floats are the position and the next six the matrix. They are the same for
    // each image built here, so its logged call begins HB_DrawImage(10,20,1,0,0,1,0,0, and goes on
    // with width and height.
    std::string out = "Cq" + floats({10, 20, 1, 0, 0, 1, 0, 0}) + be16(width) + be16(height) +
                      bytes({mask_presence});
    // Only presence 2 brings the extra byte and the 4-byte mask length; for another presence
    // mask_length is ignored. The reader has to apply the same condition, or it would take these
    // bytes for the image presence that follows.
    if (mask_presence == 2)
        out += bytes({0}) + be32(mask_length);
    return out + bytes({image_presence});
}

// A gray image's tail: pixel format 3, data option 1, 8 bits, uncompressed.
std::string gray_tail(DWORD length)
{
    // `length` is the number of pixel bytes the caller must append, after the mask's bytes if the
    // image has a mask.
    return bytes({3, 1, 8, 1}) + be32(length);
}

// Gives each test an engine that is set up and a page that is open, so that replayed commands can
// draw at once. Tests build a stream as a string, replay it and compare the result and the text of
// the engine's call log.
class Replay : public Recording {
protected:
    void SetUp() override
    {
        Recording::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here; otherwise the engine would be set up on a document that was never
        // finished.
        if (HasFatalFailure())
            return;
        set_up_engine();
        start_page();
    }
    // The engine's calls while `stream` is replayed, and its result.
    std::string replayed(const std::string& stream, int* result, DWORD capacity = 1024)
    {
        // The log keeps growing while a test replays several streams. Its length is taken before
        // the replay so that calls from an earlier one cannot satisfy a later check.
        const std::size_t before = engine_calls().size();
        *result = replay(stream, capacity);
        return calls_since(before);
    }
    // A plain substring search: a call may be given without its last arguments, and a bare name
    // also matches longer names, so "HB_DrawImage" finds HB_DrawImageMask too.
    static bool has(const std::string& calls, const std::string& call) { return calls.find(call) != std::string::npos; }
};

TEST_F(Replay, TheResultSaysHowTheStreamEnded)
{
    struct Case {
        const char* what;
        std::string stream;
        int result;
    };
    // 0 means the stream ended between commands. -3 stands for a stream that ends inside a command
    // or letters that are not known, -4 for a command that was recognised but refused. In the
    // zero-byte case AE takes the 2 as its operand and the zeros behind it are passed over. In the
    // cut AP case the length says 12 and three bytes follow.
    const Case cases[] = {
        {"an empty store", "", 0},
        {"zero bytes between commands", bytes({0}) + "AE" + bytes({2, 0, 0}) + "AF" + bytes({1, 0}), 0},
        {"a rejected opcode", "AQ", -4},
        {"B0, rejected without a text", "B0", -4},
        {"C!", "C!", -4},
        {"Db", "Db", -4},
        {"DF", "DF", -4},
        {"DL", "DL", -4},
        {"DM", "DM", -4},
        {"Fa", "Fa", -4},
        {"a second letter group A does not know", "AZ", -3},
        {"a job block's text", "@PJL EOJ\n", -3},
        {"a stream cut after its first letter", "AE" + bytes({2}) + "A", -3},
        {"a stream cut inside AL", "AL" + bytes({2, 0, 0}), -3},
        {"a stream cut inside AP's data", "AP" + be16(0) + be16(0) + bytes({2, 4, 8}) + be16(2) + be16(2) + bytes({1}) +
                                              be32(12) + "abc",
         -3},
        {"a stream cut inside Cp's data",
         "Cp" + floats({0, 0}) + be16(8) + be16(2) + bytes({0}) + floats({1, 0, 0, 1, 0, 0}) + be32(2) + "a", -3},
        {"a stream cut inside Cq's data", image_header(2, 1, 1, 0, 2) + gray_tail(2) + "a", -3},
        {"a colour of an unknown kind", "AM" + bytes({2, 5, 0}), -4},
        {"a glyph record shorter than its head", "DE" + floats({0, 0}) + be32(0) + bytes({2, 0, 0, 0, 4, 0, 0, 0}), -4},
        {"a mask pattern's background of an unknown kind",
         "AO" + be16(0) + be16(0) + bytes({2, 3, 0, 1}) + be16(8) + be16(1) + bytes({0xFF, 1, 9, 0}), -4},
        {"a poly-line whose points are not all there", "Ca" + be16(1) + floats({1, 2, 3}), -3},
    };
    for (const Case& c : cases) {
        int result = 1;
        const std::string calls = replayed(c.stream, &result);
        EXPECT_EQ(result, c.result) << c.what;
        // Only the empty store is held to no calls, because other streams here may reach the
        // engine before they fail, as the one that starts with a complete AE does.
        if (c.stream.empty())
            EXPECT_EQ(calls, "") << "an empty store calls nothing";
    }
}

TEST_F(Replay, AGlyphRecordReachesTheEngineOnlyWithTheWholeHeadOfItsKind)
{
    struct Case {
        const char* what;
        std::string record;
        bool drawn;
    };
    // Four zero bytes, which bring a record from its 8 bytes of kind and size up to 12.
    const std::string no_em = befloat(0);
    // A record starts with its kind and its size, both low byte first, unlike the stream's own
    // big-endian operands. The size counts the whole record: the bitmap of 20 is 8 + 12 bytes, two
    // short of its head, while the outline of 16 is 8 + 4 + 4 and just fits.
    const Case cases[] = {
        // The engine reads a 16-byte head of an outline and a 22-byte head of a bitmap.
        {"an outline of 8 bytes", bytes({1, 0, 0, 0, 8, 0, 0, 0}), false},
        {"an outline of 12 bytes", bytes({1, 0, 0, 0, 12, 0, 0, 0}) + no_em, false},
        {"a bitmap of 8 bytes", bytes({2, 0, 0, 0, 8, 0, 0, 0}), false},
        {"a bitmap of 20 bytes", bytes({2, 0, 0, 0, 20, 0, 0, 0}) + std::string(12, '\0'), false},
        {"an outline of no points", bytes({1, 0, 0, 0, 16, 0, 0, 0}) + no_em + bytes({0, 0, 0, 0}), true},
    };
    for (const Case& c : cases) {
        int result = 1;
        const std::string calls = replayed("DE" + floats({5, 5}) + be32(0) + c.record, &result);
        EXPECT_EQ(has(calls, "HB_DrawDataFont"), c.drawn) << c.what << ": " << calls;
        if (!c.drawn)
            EXPECT_EQ(result, -4) << c.what;
    }
}

TEST_F(Replay, RejectedOpcodesLeaveTheirTextInTheDiagnosticsTrace)
{
    // Set before the replays, since the messages are looked for in the trace they leave behind.
    // The results are not compared here; the table of the first test has both opcodes at -4.
    trace("0x1");
    int result = 1;
    replayed("AQ", &result);
    replayed("Fa", &result);
    EXPECT_NE(trace_text().find("Store Data Error: BC Command"), std::string::npos) << trace_text();
    EXPECT_NE(trace_text().find("Store Data Error: PR Command"), std::string::npos);
}

TEST_F(Replay, CommandsReachTheEngineWithTheirOperandsConverted)
{
    int result = 1;
    // Words are signed: 0xFFF6 is 65526 unsigned and -10 as the coordinate the engine gets.
    std::string calls = replayed("AB" + be16(0xFFF6) + be16(0) + be16(10) + be16(20), &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(has(calls, "HB_SetRectangleClip(1,-10,0,10,20)")) << calls;
    // The values tell truncation from its neighbours: -1.9 gives -1 where rounding down would give
    // -2, and 2.9 gives 2 where rounding to nearest would give 3.
    calls = replayed("Ab" + floats({-1.9f, 2.9f, 30.5f, 40}), &result);
    EXPECT_TRUE(has(calls, "HB_SetRectangleClip(1,-1,2,30,40)")) << "truncated toward zero: " << calls;
    calls = replayed("FF" + bytes({4}) + "EA" + bytes({0x80, 0, 2, 0, 3}), &result);
    EXPECT_TRUE(has(calls, "HB_SetGraphicsMode(1,0)")) << "flag b, then flag a: " << calls;
    // A count of 1 is followed by four words, the two end points of one line, and 0xFFFF arrives
    // as -1.
    calls = replayed("CA" + be16(1) + be16(0xFFFF) + be16(2) + be16(3) + be16(4), &result);
    EXPECT_TRUE(has(calls, "HB_DrawLine(1:-1,2,3,4)")) << "the words as floats: " << calls;
    // If the reader looked for a run in spite of the count 0, it would swallow the letters AE and
    // the line cap would not be logged.
    calls = replayed("C," + be16(0) + "AE" + bytes({3}), &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(has(calls, "HB_SetLineCap(3)")) << "a run list of no runs reads nothing more";

    // 20000 curves are 120000 floats.
    std::string curves = "BA" + floats({}) + "Bb" + floats({0, 0}) + "Bu" + be16(20000);
    // Each curve is three points, 24 bytes, so the operands come to 480000 bytes read through a
    // buffer of 1024. They must still reach the engine as one call with the count 20000.
    for (int i = 0; i < 20000; ++i)
        curves += floats({1, 1, 2, 2, 3, 3});
    calls = replayed(curves + "AE" + bytes({2}), &result);
    EXPECT_EQ(result, 0) << calls.substr(0, 400);
    EXPECT_TRUE(has(calls, "HB_AddBezierPath(20000:"));
    EXPECT_TRUE(has(calls, "HB_SetLineCap(2)")) << "and the command after them";
}

TEST_F(Replay, AnEngineFailureStopsTheReplayOnlyWhereItsResultCounts)
{
    int result = 1;
    engine_fails("HB_SetRectangleClip");
    // The refused clip ends the replay at once, so the AE behind it must not show up in the log.
    std::string calls = replayed("AB" + be16(0) + be16(0) + be16(1) + be16(1) + "AE" + bytes({2}), &result);
    EXPECT_EQ(result, -4);
    EXPECT_FALSE(has(calls, "HB_SetLineCap")) << calls;

    // The last three bytes are the background: a flag of 1, kind 3 and the gray 0x80, which the
    // engine state holds as 0x808080.
    const std::string mask_pattern =
        "AO" + be16(0) + be16(0) + bytes({2, 3, 0, 1}) + be16(8) + be16(1) + bytes({0xFF, 1, 3, 0x80});
    for (const char* failing : {"HB_SetMaskPattern", "HB_DrawImage"}) {
        engine_fails(failing);
        const std::string image = image_header(1, 1, 1, 0, 2) + gray_tail(1) + bytes({0x40});
        // Both commands are in each stream, so whichever of the two is refused, AE still comes
        // after it and shows whether the replay went on.
        calls = replayed(mask_pattern + image + "AE" + bytes({2}), &result);
        EXPECT_TRUE(has(calls, "HB_SetLineCap(2)")) << failing << ": the replay goes on";
        EXPECT_EQ(result, -4) << failing << ": and the failure shows at its end";
    }
    // The same pattern now gives 0, so a failure remembered until the end of one replay must not
    // carry over into the next.
    calls = replayed(mask_pattern, &result);
    EXPECT_EQ(result, 0) << calls;
    EXPECT_EQ(engine()->background.kind, 3) << "the mask pattern's background is the engine state's";
    EXPECT_EQ(engine()->background.colour, 0x808080u);
}

TEST_F(Replay, ImagesReadTheirRunsAsTheirPresencesSay)
{
    int result = 1;
    // Neither mask nor pixels: the header alone, nothing drawn.
    std::string calls = replayed(image_header(4, 4, 1, 0, 1) + "AE" + bytes({2}), &result);
    EXPECT_EQ(result, 0);
    // The bare name also rules out an HB_DrawImageMask call.
    EXPECT_FALSE(has(calls, "HB_DrawImage"));
    EXPECT_TRUE(has(calls, "HB_SetLineCap(2)"));

    // A mask without pixels: its run is read and drawn with the image flag 0, and the stream
    // stays in step.
    calls = replayed(image_header(8, 2, 2, 2, 1) + bytes({0xAA, 0x55}) + "AE" + bytes({3}), &result);
    EXPECT_EQ(result, 0) << calls;
    // After the width 8 and height 2, mask presence 2 is logged as the flag 1, with the mask
    // length 2 further on, and image presence 1 as the flag 0. The expected text stops there
    // because the stream supplies no image fields beyond it.
    EXPECT_TRUE(has(calls, "HB_DrawImage(10,20,1,0,0,1,0,0,8,2,1,0,2,0,")) << calls;
    EXPECT_TRUE(has(calls, "HB_SetLineCap(3)")) << "the mask's bytes were not taken for commands";

    // An indexed image with its palette, a mask and its pixels.
    const std::string indexed = image_header(2, 1, 2, 1, 2) + bytes({8, 1}) + be16(2) + be16(2) + bytes({0, 255}) +
                                bytes({1, 8, 1}) + be32(2) + bytes({0x80}) + bytes({0, 1});
    calls = replayed(indexed, &result);
    EXPECT_EQ(result, 0) << calls;
    // The numbers from 8 on are the stream's fields in their order, without the two palette bytes
    // 0 and 255. The palette comes before the pixel length; the mask's byte 0x80 then precedes the
    // index bytes 0 and 1, and a reader that swapped the runs would fall out of step.
    EXPECT_TRUE(has(calls, "HB_DrawImage(10,20,1,0,0,1,0,0,2,1,1,0,1,1,8,1,2,2,1,8,1,2)")) << calls;

    // An image mask with its data; one without data is drawn at once, and the engine's
    // refusal of it stops the replay.
    const std::string mask_head = "Cp" + floats({5, 6}) + be16(8) + be16(1) + bytes({1}) + floats({1, 0, 0, 1, 0, 0});
    calls = replayed(mask_head + be32(1) + bytes({0xF0}), &result);
    EXPECT_EQ(result, 0) << calls;
    EXPECT_TRUE(has(calls, "HB_DrawImageMask(5,6,1,0,0,1,0,0,8,1,1,1)")) << calls;
    calls = replayed(mask_head + be32(0) + "AE" + bytes({2}), &result);
    // This differs from a refused HB_DrawImage, where the replay goes on and reports -4 at its
    // end.
    EXPECT_EQ(result, -4) << calls;
    EXPECT_TRUE(has(calls, "HB_DrawImageMask(5,6,1,0,0,1,0,0,8,1,1,0)")) << calls;
    EXPECT_FALSE(has(calls, "HB_SetLineCap")) << calls;
}

// The same stream through buffers of every size gives the same calls: refills move the store
// back over the bytes not yet used, and raw runs longer than the buffer go past it.
TEST_F(Replay, EveryBufferSizeReadsTheSameCommands)
{
    std::string raster(40, '\0');
    // The 40 values all differ (39 * 7 = 273 wraps to 17), so a byte lost or doubled at a refill
    // changes the raster. They are also its exact size, 8 by 5 pixels of one byte.
    for (std::size_t i = 0; i < raster.size(); ++i)
        raster[i] = static_cast<char>(i * 7);
    const std::string block_head = be32(12);  // the skipped block: its head and 8 more bytes
    // Mixes short operands, a raw run, skipped blocks and path commands, with AF last as a marker
    // that is reached only if the commands before it used exactly their own bytes.
    const std::string stream =
        "AE" + bytes({2}) + bytes({0, 0}) + "AP" + be16(0xFFFE) + be16(3) + bytes({2, 3, 8}) + be16(8) + be16(5) +
        bytes({1}) + be32(static_cast<unsigned>(raster.size())) + raster + "DH" + be32(7) + block_head + "12345678" +
        "DI" + be16(1) + be16(2) + be32(3) + "DA" + be32(1) + be32(2) + be32(3) + be32(4) + be32(5) +
        bytes({1, 2, 3, 4, 5, 6, 7, 8, 3}) + "xyz" + bytes({9, 9}) + "Aa" + floats({1, 0, 0, 1, 12.5f, -3}) +
        "BA" + "BB" + be16(0xFFF0) + be16(20) + "BP" + be16(2) + be16(30) + be16(40) + be16(50) + be16(0xFFCE) +
        "BC" + "BD" + "AF" + bytes({2});
    int result = 1;
    // The stream is 180 bytes long and fits whole into 1024, which makes this run the reference
    // for the smaller buffers.
    const std::string expected = replayed(stream, &result, 1024);
    ASSERT_EQ(result, 0) << expected;
    EXPECT_TRUE(has(expected, "HB_SetRasterPattern(-2,3,")) << expected;
    EXPECT_TRUE(has(expected, "HB_SetLineJoin(2)")) << "the dropped and skipped commands kept the stream in step";
    // Each of these is smaller than the stream, so refills are certain. Sizes 1 to 3 cannot hold a
    // 4-byte operand whole, 1 even separates the two letters of an opcode, and the odd sizes move
    // the buffer's edge through the commands.
    for (DWORD capacity : {1u, 2u, 3u, 5u, 7u, 64u}) {
        EXPECT_EQ(replayed(stream, &result, capacity), expected) << capacity;
        EXPECT_EQ(result, 0) << capacity;
    }
}

TEST_F(Replay, DcSetsThePatternBackgroundColour)
{
    // A different colour is set first, so that the 0x404040 found later must come from the replay.
    ASSERT_EQ(dev_SetPatternBackground(channel(), 2, 3, 1, 0x10), 0);
    const std::string dc = "DC" + floats({1, 2}) + bytes({3}) + be16(2) + floats({5, 6}) + be16(3) + "abc" +
                           bytes({1}) + be16(1) + be16(2) + be16(3) + bytes({0x40}) + be16(4) + floats({1, 2, 3, 4});
    int result = 1;
    // substr(2) drops the letters DC, so DD is replayed with the same operands; the result 0 needs
    // both to be read to their last byte.
    replayed(dc + "DD" + dc.substr(2), &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(engine()->background.colour, 0x404040u);
    const std::size_t before = engine_calls().size();
    ASSERT_EQ(dev_SetHatchPattern(channel(), 0, 0, 2, 4, 3, 0xFF0000), 0);
    // The gray background is listed as the single component 64, which is 0x40, next to the red
    // hatch's three.
    EXPECT_TRUE(has(calls_since(before), "[255,0,0],[64],2")) << "the next pattern carries it: " << calls_since(before);
}

TEST_F(Replay, AStoreErrorEndsTheReplayWithMinusOne)
{
    ASSERT_TRUE(store_for_replay("AE" + bytes({2})));
    channel()->page_store.valid = 0;
    BYTE buffer[16];
    EXPECT_EQ(cmd_Replay(channel(), sizeof buffer, buffer), -1);
    EXPECT_EQ(cmd_Replay(channel(), 0, buffer), -1) << "no buffer to read through";
    EXPECT_EQ(cmd_Replay(channel(), 65536, buffer), -1);
    // The store is put back in order before the fixture's teardown, which still works on this
    // channel.
    channel()->page_store.valid = 1;
    channel()->blocks = BlockStore{};
}

// The signed variable-length integers of run lists.
TEST_F(Replay, VarIntegersCarrySignAndSevenBitGroups)
{
    struct Case {
        std::string encoded;
        LONG value;
        int length;
    };
    // The first byte holds a continuation bit 0x80, a sign bit 0x40 and six value bits; later
    // bytes hold a continuation bit and seven value bits, high groups first. So 0xC1 0x7F is
    // negative, 1 * 128 + 127, or -255. 0x40 is a negative zero and reads as 0, and leading zero
    // groups, as in 0x80 0x80 0x01, are accepted.
    const Case cases[] = {
        {bytes({0x05}), 5, 1},          {bytes({0x45}), -5, 1},
        {bytes({0x40}), 0, 1},          {bytes({0x81, 0x00}), 128, 2},
        {bytes({0xC1, 0x7F}), -255, 2}, {bytes({0x80, 0x80, 0x01}), 1, 3},
        {bytes({0xBF, 0xFF, 0x7F}), (0x3F << 14) | (0x7F << 7) | 0x7F, 3},
    };
    for (const Case& c : cases) {
        // The '!' must be the next byte read, which shows that the integer took no byte too many
        // or too few.
        ASSERT_TRUE(store_for_replay(c.encoded + "!"));
        BYTE buffer[4];
        CmdReader reader;
        rdr_Init(&reader, channel(), sizeof buffer, buffer);
        LONG value = 0;
        // The return value is the number of bytes used, not a status of 0 as rdr_Byte gives.
        EXPECT_EQ(rdr_Var(&reader, &value), c.length);
        EXPECT_EQ(value, c.value);
        BYTE next = 0;
        EXPECT_EQ(rdr_Byte(&reader, &next), 0);
        EXPECT_EQ(next, '!');
        // Empties the store so that the next encoding is not read behind this one.
        channel()->blocks = BlockStore{};
    }
    // A run list read whole, one cut after its first run (dropped, no failure), and one cut
    // inside its first run (a failed command).
    int result = 1;
    // A run is three of these integers: here 10, 20, 5 and then -1, -2, 0. The two cut streams
    // below announce three runs; one ends on the boundary after a run and gives 0, the other lacks
    // the third integer of its first run and gives -3.
    const std::string runs = "C," + be16(2) + bytes({10, 20, 5}) + bytes({0x41, 0x42, 0x00});
    replayed(runs + "AE" + bytes({2}), &result);
    EXPECT_EQ(result, 0);
    replayed("C," + be16(3) + bytes({10, 20, 5}), &result);
    EXPECT_EQ(result, 0);
    replayed("C," + be16(3) + bytes({10, 20}), &result);
    EXPECT_EQ(result, -3);
}

}  // namespace
