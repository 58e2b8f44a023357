// MultiByteToWideChar and WideCharToMultiByte of code page 1252 against one iconv call over
// the same text: a line of 1024 bytes of Western European text, every byte the code page maps.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>

#include "bench/bench_pairs.h"
#include "platform/win32/code_page.h"

namespace {

// Printable text with the accented letters and signs of 1252, 1024 bytes.
const std::string& ansi_text()
{
    // Built once, on the first call, and shared by the benchmarks that follow, which fetch it
    // before their timed loops.
    static const std::string text = [] {
        std::string t;
        // The literal is split after \xE7 and the last \xDF because a hex escape takes every hex
        // digit that follows: the "ade" of "fa\xE7ade" would otherwise join the escape.
        const std::string words = "Caf\xE9 cr\xE8me, na\xEFve fa\xE7" "ade \x80 42 \xA7 \xC6sop's \xDF-Stra\xDF" "e; ";
        while (t.size() < 1024) t += words;
        // The phrase is 49 bytes, so the loop stops at 21 copies, 1029 bytes, and this cuts the
        // last 5. One byte is one character here, so the cut splits none.
        t.resize(1024);
        return t;
    }();
    return text;
}

const std::u16string& wide_text()
{
    static const std::u16string text = [] {
        // One UTF-16 unit per byte is enough, as code page 1252 has no character outside the basic
        // plane: \x80 becomes the single unit U+20AC.
        std::u16string t(ansi_text().size(), u'\0');
        MultiByteToWideChar(1252, 0, ansi_text().data(), static_cast<int>(ansi_text().size()), t.data(),
                            static_cast<int>(t.size()));
        return t;
    }();
    return text;
}

void BM_OurDecode(benchmark::State& state)
{
    const std::string& in = ansi_text();
    std::u16string out(in.size(), u'\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(MultiByteToWideChar(1252, 0, in.data(), static_cast<int>(in.size()), out.data(),
                                                     static_cast<int>(out.size())));
}

void BM_IconvDecode(benchmark::State& state)
{
    const std::string& in = ansi_text();
    std::u16string out(in.size(), u'\0');
    // Naming the byte order keeps iconv from putting a byte order mark before the text, so 1024
    // bytes in give exactly the 2048 bytes that out holds.
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    for (auto _ : state) {
        // iconv advances both pointers and counts both lengths down, so each pass sets them again;
        // otherwise the second would have no input left.
        char* from = const_cast<char*>(in.data());
        std::size_t from_left = in.size();
        char* to = reinterpret_cast<char*>(out.data());
        std::size_t to_left = out.size() * 2;
        // Null buffers put the descriptor back in its initial state before each pass.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(iconv(cd, &from, &from_left, &to, &to_left));
    }
    iconv_close(cd);
}

void BM_OurEncode(benchmark::State& state)
{
    const std::u16string& in = wide_text();
    std::string out(in.size(), '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(WideCharToMultiByte(1252, 0, in.data(), static_cast<int>(in.size()), out.data(),
                                                     static_cast<int>(out.size()), nullptr, nullptr));
}

void BM_IconvEncode(benchmark::State& state)
{
    const std::u16string& in = wide_text();
    std::string out(in.size(), '\0');
    iconv_t cd = iconv_open("CP1252", "UTF-16LE");
    for (auto _ : state) {
        char* from = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
        // iconv counts bytes, not units: 1024 units are 2048 bytes.
        std::size_t from_left = in.size() * 2;
        char* to = out.data();
        std::size_t to_left = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(iconv(cd, &from, &from_left, &to, &to_left));
    }
    iconv_close(cd);
}

}  // namespace

BENCHMARK(BM_OurDecode);
BENCHMARK(BM_IconvDecode);
BENCHMARK(BM_OurEncode);
BENCHMARK(BM_IconvEncode);

int main(int argc, char** argv)
{
    // The benchmark names here must match the functions registered above.
    static const BenchGooglePair pairs[] = {
        {"win32.code_page.decode", "BM_OurDecode", "BM_IconvDecode", "<=1.0"},
        {"win32.code_page.encode", "BM_OurEncode", "BM_IconvEncode", "<=1.0"},
    };
    return bench_google_main(argc, argv, pairs, sizeof pairs / sizeof pairs[0]);
}
