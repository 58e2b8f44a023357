// The JPEG coder of the image compression stage (img_JpegCode into the image queue's kind of
// temporary file and back over the image) against cjpeg on the same pixels as a PPM file, with the same settings
// (quality 83, the fast integer transform, baseline), and against libjpeg itself called in
// this process on the same rows with the same settings, so that our coder's own cost shows
// apart from a program's start: the best time of several runs of each, and the coded bytes.
//
// usage: bench_jpeg_stage [--side ours|peer|library]   (one side only: its best time and size)
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_jpeg_library.h"
#include "bench/bench_pairs.h"
#include "driver_core/base/runtime_locks.h"
#include "platform/win32/state_dir.h"
#include "render/base/temp_file.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_spill_file.h"
#include "render/frontend/jpeg_coder.h"
#include "render/testing/photo_image.h"

extern char** environ;

namespace {

constexpr std::uint32_t kWidth = 2480;  // A4 at 300 dpi
constexpr std::uint32_t kHeight = 3508;

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Best {
    double ms = 0;
    double bytes = 0;
};

struct Bench {
    std::string dir;
    std::vector<std::uint8_t> image;
    std::string ppm;
    TempFile file{};
    ImageSpill spill{};

    bool set_up()
    {
        dir = win32::create_temporary_directory("bench_jpeg_stage");
        if (dir.empty() || !rt_CreateLocks(RT_MODULE_RENDERING))
            return false;
        win32::set_state_directory(dir);
        image = render_testing::photo_like_image(kWidth, kHeight, 3);
        // The peer reads the same bytes in the order our coder hands them to the library.
        ppm = dir + "/photo.ppm";
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        img_SpillOnTempFile(&spill, &file);
        return out.good() && tmpf_Init(&file, 0, nullptr) == 0;
    }
    void tear_down()
    {
        tmpf_Delete(&file);
        win32::remove_directory_tree(dir);
    }

    bool ours(Best* best, int runs)
    {
        std::vector<std::uint8_t> data(image.size());
        for (int i = 0; i < runs; ++i) {
            std::memcpy(data.data(), image.data(), image.size());
            LONG kind = IMG_KIND_TRIPLETS;
            BYTE compression = 1;
            DWORD size = static_cast<DWORD>(data.size());
            const double start = now_ms();
            const int result = img_JpegCode(&spill, &kind, kWidth, kHeight, &compression, &size, data.data());
            const double ms = now_ms() - start;
            if (result != 0) {
                std::fprintf(stderr, "img_JpegCode answered %d\n", result);
                return false;
            }
            if (i == 0 || ms < best->ms)
                best->ms = ms;
            best->bytes = size;
        }
        return true;
    }

    // libjpeg straight from the pixels into memory, as our coder sets it up.
    bool library(Best* best, int runs)
    {
        for (int i = 0; i < runs; ++i) {
            const double start = now_ms();
            const std::size_t bytes = bench_jpeg_library_code(image.data(), kWidth, kHeight, kJpegQuality);
            const double ms = now_ms() - start;
            if (bytes == 0)
                return false;
            if (i == 0 || ms < best->ms)
                best->ms = ms;
            best->bytes = static_cast<double>(bytes);
        }
        return true;
    }

    bool peer(Best* best, int runs)
    {
        const std::string out = dir + "/photo.jpg";
        std::vector<std::string> words = {CJPEG_PROGRAM, "-quality", "83", "-dct", "fast", "-baseline",
                                          "-outfile", out, ppm};
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        for (int i = 0; i < runs; ++i) {
            const double start = now_ms();
            pid_t pid = 0;
            int status = 0;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
                ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "cjpeg failed\n");
                return false;
            }
            const double ms = now_ms() - start;
            if (i == 0 || ms < best->ms)
                best->ms = ms;
            struct stat st {};
            ::stat(out.c_str(), &st);
            best->bytes = static_cast<double>(st.st_size);
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string side = argc > 2 && std::string(argv[1]) == "--side" ? argv[2] : "";
    const int runs = bench_repetitions();
    Bench bench;
    if (!bench.set_up()) {
        std::fprintf(stderr, "bench_jpeg_stage: cannot set up the image\n");
        return 1;
    }
    Best ours, peer, library;
    bool ok = true;
    // The sides alternate in rounds, so that a busy moment weighs on each.
    for (int round = 0; round < runs && ok; ++round) {
        Best o, p, l;
        if (side.empty() || side == "ours")
            ok = ok && bench.ours(&o, 1);
        if (side.empty() || side == "peer")
            ok = ok && bench.peer(&p, 1);
        if (side.empty() || side == "library")
            ok = ok && bench.library(&l, 1);
        if (round == 0 || o.ms < ours.ms)
            ours.ms = o.ms;
        if (round == 0 || p.ms < peer.ms)
            peer.ms = p.ms;
        if (round == 0 || l.ms < library.ms)
            library.ms = l.ms;
        ours.bytes = o.bytes;
        peer.bytes = p.bytes;
        library.bytes = l.bytes;
    }
    bench.tear_down();
    if (!ok)
        return 1;
    std::printf("image %u x %u triplets, %d runs each: ours %.1f ms %.0f bytes, cjpeg %.1f ms %.0f bytes, "
                "libjpeg in this process %.1f ms %.0f bytes\n",
                kWidth, kHeight, runs, ours.ms, ours.bytes, peer.ms, peer.bytes, library.ms, library.bytes);
    if (!side.empty())
        return 0;
    const std::string program = argv[0];
    bench_print_pair({"render.jpeg.time", "ms", ours.ms, peer.ms, "<=1.1", program + " --side ours",
                      program + " --side peer"});
    bench_print_pair({"render.jpeg.size", "KiB", ours.bytes / 1024, peer.bytes / 1024, "<=1.1", program + " --side ours",
                      program + " --side peer"});
    bench_print_pair({"render.jpeg.library.time", "ms", ours.ms, library.ms, "<=1.1", program + " --side ours",
                      program + " --side library"});
    bench_print_pair({"render.jpeg.library.size", "bytes", ours.bytes, library.bytes, "<=1.0", program + " --side ours",
                      program + " --side library"});
    return 0;
}
