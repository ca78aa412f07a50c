// The whole pick-to-encoded-picture path on large generated JPEGs, side by
// side with `djpeg -dct float` on the same files. Each run is its own process,
// so the time includes starting it and the peak memory is that run's alone.
//
//   picture_bench [--runs N] [--keep]    generate, measure, print the table
//                                        (KORVANA_BENCH_SMALL=1: sources a tenth
//                                        as wide and high, one run, no goals)
//   picture_bench --pick FILE W H        one pick and encode (used by the above)
//   picture_bench --generate FILE INDEX  writes source INDEX of the table
//
// The files are generated in child processes too: a child started with
// posix_spawn reports the larger of its own peak and its parent's, so the
// parent stays small.

#include "bench_folder.h"
#include "bench_size.h"
#include "pictures/picture_pick.h"
#include "pictures/product_picture.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int target_size = 300;

int pick_once(const std::string& path, int width, int height) {
    korvana::pending_picture current_picture;
    current_picture.hold_fitted(korvana::pick_picture(path, width, height));
    return current_picture.bytes().empty() ? 1 : 0;
}

struct source_file {
    std::string name;
    int width, height;
    bool progressive, grey;
    double goal; // at most this many times the djpeg time
};

source_file source(const char* kind, int width, int height, bool progressive, bool grey,
                   double goal) {
    if (korvana::bench::small_run()) {
        width /= 10;
        height /= 10;
    }
    return {std::string(kind) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg",
            width,
            height,
            progressive,
            grey,
            goal};
}

const std::vector<source_file> files = {
    source("baseline", 4000, 3000, false, false, 0.90),
    source("baseline", 6000, 4000, false, false, 0.90),
    source("baseline", 12000, 8000, false, false, 0.75),
    source("progressive", 6000, 4000, true, false, 1.0),
    source("greyscale", 6000, 4000, false, true, 1.0),
};

// Photo-like content: smooth separable fields, block edges and noise, at
// quality 92 with the library's default 4:2:0 sampling.
void generate(const std::string& path, const source_file& s) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(2);
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(s.width);
    c.image_height = static_cast<JDIMENSION>(s.height);
    c.input_components = s.grey ? 1 : 3;
    c.in_color_space = s.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    if (s.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);

    std::vector<double> cx(static_cast<std::size_t>(s.width) * 3),
        cy(static_cast<std::size_t>(s.height) * 3);
    for (int x = 0; x < s.width; ++x) {
        const double u = static_cast<double>(x) / s.width;
        cx[x * 3] = 60 * std::sin(19 * u) + 20 * std::sin(210 * u);
        cx[x * 3 + 1] = 40 * std::cos(13 * u + 1) + 15 * std::sin(330 * u);
        cx[x * 3 + 2] = 50 * std::sin(7 * u + 2);
    }
    for (int y = 0; y < s.height; ++y) {
        const double v = static_cast<double>(y) / s.height;
        cy[y * 3] = 128 + 30 * std::sin(11 * v) + 15 * std::cos(170 * v);
        cy[y * 3 + 1] = 120 + 40 * std::sin(9 * v + 2);
        cy[y * 3 + 2] = 110 + 40 * std::cos(5 * v) + 10 * std::sin(260 * v);
    }
    std::uint32_t seed = 12345;
    std::vector<unsigned char> row(static_cast<std::size_t>(s.width) * 3);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = static_cast<int>(seed >> 24 & 15) - 8;
            const int m = static_cast<int>(seed >> 16 & 7) - 4;
            const double shade = ((x / 97 + y / 131) % 5 == 0) ? 0.6 : 1.0;
            unsigned char px[3];
            for (int i = 0; i < 3; ++i) {
                const double value =
                    (cx[x * 3 + i] + cy[y * 3 + i]) * shade + n + (i == 1 ? m : -m);
                px[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
            }
            if (s.grey)
                row[x] = static_cast<unsigned char>((px[0] * 3 + px[1] * 6 + px[2]) / 10);
            else
                std::memcpy(&row[x * 3], px, 3);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
}

struct run_result {
    double ms;
    long peak_kb;
};

run_result run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::cerr << "cannot start " << args[0] << "\n";
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << args[0] << " failed on " << args.back() << "\n";
        std::exit(2);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string self_path(const char* argv0) {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : p.string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--pick") {
        try {
            return pick_once(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    if (argc == 4 && std::string(argv[1]) == "--generate") {
        generate(argv[2], files.at(static_cast<std::size_t>(std::atoi(argv[3]))));
        return 0;
    }
    const bool small = korvana::bench::small_run();
    int runs = small ? 1 : 7;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep")
            keep = true;
    }

    const std::string folder = korvana::bench::new_temp_folder("picture-bench-").string();
    const std::string self = self_path(argv[0]);
    std::cerr << "generating into " << folder << " ...\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        run({self, "--generate", folder + "/" + files[i].name, std::to_string(i)});

    const std::string size = std::to_string(target_size);
    std::printf("pick into %dx%d and encode, %d runs each (median); djpeg -dct float -outfile "
                "/dev/null; each run a process of its own\n\n",
                target_size, target_size, runs);
    std::printf(
        "| source | file MB | pick ms | djpeg ms | ratio | goal | pick peak MB | djpeg peak "
        "MB |\n|---|---:|---:|---:|---:|---:|---:|---:|\n");
    bool all_met = true;
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        const std::vector<std::string> pick = {self, "--pick", path, size, size};
        const std::vector<std::string> djpeg = {"djpeg",    "-dct",      "float",
                                                "-outfile", "/dev/null", path};
        run(pick); // warm up the page cache and the libraries
        run(djpeg);
        std::vector<double> ours, theirs;
        long ours_peak = 0, theirs_peak = 0;
        for (int r = 0; r < runs; ++r) {
            const run_result a = run(pick);
            const run_result b = run(djpeg);
            ours.push_back(a.ms);
            theirs.push_back(b.ms);
            ours_peak = std::max(ours_peak, a.peak_kb);
            theirs_peak = std::max(theirs_peak, b.peak_kb);
        }
        const double ratio = median(ours) / median(theirs);
        const bool met = ratio <= f.goal;
        all_met = all_met && met;
        const char* verdict = small ? "not judged" : met ? "met" : "MISSED";
        std::printf("| %s | %.1f | %.1f | %.1f | %.2fx | <= %.2fx %s | %.1f | %.1f |\n",
                    f.name.c_str(), std::filesystem::file_size(path) / 1e6, median(ours),
                    median(theirs), ratio, f.goal, verdict, ours_peak / 1024.0,
                    theirs_peak / 1024.0);
        std::fflush(stdout);
    }
    if (keep)
        std::cerr << "files kept in " << folder << "\n";
    else
        std::filesystem::remove_all(folder);
    return all_met || small ? 0 : 1;
}
