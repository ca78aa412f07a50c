// Times the product-picture pick of a JPEG file into 300 x 300 against a full
// decode of the same file by the same libjpeg, in one run, the two taking
// turns; prints their medians and the pick's ratio. It runs on Windows too
// (under Wine), where the picture benchmark cannot.
//
//   pick_timing <jpeg file> [runs]

#include "pictures/jpeg_reader.h"
#include "pictures/picture_pick.h"
#include "store/command_line.h"
#include "store/console_output.h"
#include "store/error.h"
#include "store/files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

double elapsed_ms(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = korvana::command_line_arguments(argc, argv);
    if (args.empty() || args.size() > 2) {
        korvana::print_line(korvana::console_stream::errors,
                            "usage: pick_timing <jpeg file> [runs]");
        return 2;
    }
    const std::string& path = args[0];
    const int runs = args.size() == 2 ? std::max(1, std::atoi(args[1].c_str())) : 5;
    try {
        std::vector<double> decode, pick;
        for (int i = 0; i < runs; ++i) {
            decode.push_back(elapsed_ms([&] { korvana::decode_jpeg(korvana::read_file(path)); }));
            pick.push_back(elapsed_ms([&] { korvana::pick_picture(path, 300, 300); }));
        }
        const double d = median(decode), p = median(pick);
        char line[120];
        std::snprintf(line, sizeof line, "decode %.1f ms, pick %.1f ms, pick / decode %.2f", d, p,
                      p / d);
        korvana::print_line(korvana::console_stream::output, line);
    } catch (const korvana::error& e) {
        korvana::print_line(korvana::console_stream::errors, korvana::console_text(e.what()));
        return 1;
    }
    return 0;
}
