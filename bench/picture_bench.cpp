// The whole pick-to-encoded-picture path, nearest and smooth, on large JPEGs,
// side by side with `djpeg -dct float` on the same files: wall and CPU time
// (medians of 15 rounds, 31 of a progressive file, each a ratio to the djpeg
// run of its round; the wall time of a run in one thread less its waits in the
// run queue) and peak memory. Each run is its own process, so the times
// include starting it and the peak memory is that run's alone. The generated
// sources are photo-like, at 12, 24 and 96 MP, without and with restart
// markers (one per MCU row, as phones write them), progressive and
// greyscale; the real photographs come from the Debian package
// lomiri-wallpapers-20.04 (bench/run installs it; without it they are
// skipped), once as shipped and once with restart markers put in by
// `jpegtran -restart 1`. The quality of the smooth and the nearest pick is
// measured against a Lanczos-3 reduction of the full decode
// (picture_quality.h).
//
//   picture_bench [--runs N] [--only TEXT] [--keep]
//                          generate, measure, print the tables and the goals
//                          (KORVANA_BENCH_GOALS=1: as goal lines, see
//                          bench_goals.h; KORVANA_BENCH_SMALL=1: sources a
//                          tenth as wide and high, one run, no goals);
//                          --only measures the sources whose name holds TEXT
//   picture_bench --pick FILE W H SLICES nearest|smooth
//                          one pick and encode (used by the above); SLICES 0:
//                          as many as the pick chooses
//   picture_bench --quality FILE OUT
//                          the quality figures of FILE's picks, written to OUT
//   picture_bench --generate FILE INDEX
//                          writes source INDEX of the table
//
// The files are generated in child processes too: a child started with
// posix_spawn reports the larger of its own peak and its parent's, so the
// parent stays small.

#include "bench_folder.h"
#include "bench_goals.h"
#include "bench_size.h"
#include "picture_quality.h"
#include "pictures/jpeg_reader.h"
#include "pictures/picture_orientation.h"
#include "pictures/picture_pick.h"
#include "pictures/product_picture.h"
#include "store/files.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int target_size = 300;

korvana::picture pick(const std::string& path, int width, int height, int slices,
                      korvana::reduction how) {
    return slices > 0 ? korvana::pick_picture_in_slices(path, width, height, slices, how)
                      : korvana::pick_picture(path, width, height, how);
}

int pick_once(const std::string& path, int width, int height, int slices, korvana::reduction how) {
    korvana::pending_picture current_picture;
    current_picture.hold_fitted(pick(path, width, height, slices, how));
    return current_picture.bytes().empty() ? 1 : 0;
}

struct source_file {
    std::string name;
    int width, height;
    bool progressive, grey;
    int restart_rows;         // MCU rows per restart interval, 0 for none
    std::string photo;        // or an installed photograph, copied
    bool add_markers = false; // with jpegtran -restart 1
};

source_file source(const char* kind, int width, int height, bool progressive, bool grey,
                   int restart_rows) {
    if (korvana::bench::small_run()) {
        width /= 10;
        height /= 10;
    }
    return {std::string(kind) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg",
            width,
            height,
            progressive,
            grey,
            restart_rows,
            {}};
}

const std::string photo_folder = "/usr/share/backgrounds/";
const std::string kleiber = photo_folder + "Kleiber_by_Lukas_Baubkus.jpg";
const std::string sea = photo_folder + "Infinite-Sea_by_Aury88.jpg";

const std::vector<source_file> files = {
    source("baseline", 4000, 3000, false, false, 0),
    source("baseline", 6000, 4000, false, false, 0),
    source("baseline", 12000, 8000, false, false, 0),
    source("restarts", 6000, 4000, false, false, 1),
    source("restarts", 12000, 8000, false, false, 1),
    source("progressive", 6000, 4000, true, false, 0),
    source("greyscale", 6000, 4000, false, true, 0),
    {"photo-bark-6028x3391.jpg", 6028, 3391, false, false, 0, kleiber},
    {"photo-bark-markers-6028x3391.jpg", 6028, 3391, false, false, 1, kleiber, true},
    {"photo-sea-progressive-4096x4096.jpg", 4096, 4096, true, false, 0, sea},
};

bool available(const source_file& f) {
    return f.photo.empty() || (!korvana::bench::small_run() && std::filesystem::exists(f.photo));
}

enum class measure { wall, cpu };

// Each: the pick at most `limit` times djpeg on the file. The baseline wall
// limits are those the pick met before the restart markers were used.
struct goal {
    std::size_t file;
    measure what;
    double limit;
    const char* text;
};

// The same for the smooth pick.
const goal smooth_goals[] = {
    {3, measure::wall, 0.40, "smooth pick 24 MP with markers, wall / djpeg"},
    {1, measure::wall, 0.70, "smooth pick 24 MP without markers, wall / djpeg"},
    {1, measure::cpu, 0.75, "smooth pick 24 MP without markers, CPU / djpeg"},
    {5, measure::wall, 0.95, "smooth pick 24 MP progressive, wall / djpeg"},
    {8, measure::wall, 0.40, "smooth pick 20 MP photo with markers, wall / djpeg"},
    {7, measure::wall, 0.70, "smooth pick 20 MP photo without markers, wall / djpeg"},
    {7, measure::cpu, 0.75, "smooth pick 20 MP photo without markers, CPU / djpeg"},
    {9, measure::wall, 0.95, "smooth pick 16 MP photo progressive, wall / djpeg"},
};
// Quality of the smooth pick against the Lanczos-3 reduction, on every source.
// SSIM cannot pass 1, so its goal (at least 0.97) is judged as the distance
// from 1 (at most 0.03), which can have room to spare.
constexpr double min_fitted_psnr = 34;
constexpr double max_fitted_ssim_distance = 0.03;
constexpr double min_stored_psnr = 30;

const goal goals[] = {
    {3, measure::wall, 0.55, "pick 24 MP with markers, wall / djpeg"},
    {3, measure::cpu, 0.60, "pick 24 MP with markers, CPU / djpeg"},
    {4, measure::wall, 0.45, "pick 96 MP with markers, wall / djpeg"},
    {0, measure::wall, 0.90, "pick 12 MP without markers, wall / djpeg"},
    {0, measure::cpu, 1.30, "pick 12 MP without markers, CPU / djpeg"},
    {1, measure::wall, 0.90, "pick 24 MP without markers, wall / djpeg"},
    {1, measure::cpu, 1.30, "pick 24 MP without markers, CPU / djpeg"},
    {2, measure::wall, 0.75, "pick 96 MP without markers, wall / djpeg"},
    {2, measure::cpu, 1.30, "pick 96 MP without markers, CPU / djpeg"},
    {5, measure::wall, 1.00, "pick 24 MP progressive, wall / djpeg"},
    {6, measure::wall, 1.00, "pick 24 MP greyscale, wall / djpeg"},
};
constexpr double baseline_peak_mb = 16;

// Photo-like content: smooth separable fields, block edges and noise, at
// quality 92 with the library's default 4:2:0 sampling. A photograph is
// copied, or given restart markers.
void generate_photo(const std::string& path, const source_file& s);

void generate(const std::string& path, const source_file& s) {
    if (!s.photo.empty()) {
        generate_photo(path, s);
        return;
    }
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
    c.restart_in_rows = s.restart_rows;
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

// A run's times. On a busy machine a process stands in the run queue for a
// good part of its wall time, and that part swings with the load; the kernel
// counts it for the main thread (/proc/PID/schedstat). A run whose CPU time
// is its main thread's alone is single-threaded: its wall time less those
// waits is what it takes when a core is free whenever it is ready.
struct run_result {
    double wall_ms;
    double cpu_ms;
    long peak_kb;
    double queued_ms = 0;    // the main thread's waits for a core
    bool one_thread = false; // the CPU time is the main thread's
    double free_wall_ms() const { return wall_ms - queued_ms; }
};

// The main thread's time on a core and in the run queue, in ms, of the
// exited but not yet reaped child `pid`; zeros where the kernel does not say.
std::pair<double, double> schedule_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ran_ns = 0, queued_ns = 0;
    if (!(in >> ran_ns >> queued_ns))
        return {0, 0};
    return {ran_ns / 1e6, queued_ns / 1e6};
}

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
    siginfo_t exited{};
    waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOWAIT);
    const auto end = std::chrono::steady_clock::now();
    const auto [ran_ms, queued_ms] = schedule_of(pid);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << args[0] << " failed on " << args.back() << "\n";
        std::exit(2);
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    const double cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
    return {std::chrono::duration<double, std::milli>(end - start).count(), cpu_ms, usage.ru_maxrss,
            queued_ms, ran_ms > 0 && cpu_ms <= ran_ms * 1.02 + 0.5};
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

void generate_photo(const std::string& path, const source_file& s) {
    if (s.add_markers)
        run({"jpegtran", "-copy", "all", "-restart", "1", "-outfile", path, s.photo});
    else
        std::filesystem::copy_file(s.photo, path);
}

// The medians of one way of picking, or of djpeg.
struct timing {
    double wall_ms = 0, cpu_ms = 0, peak_mb = 0;
};

// The medians of one source, the picks' and djpeg's runs taking turns. A
// ratio is the median of each round's pick over the djpeg run of the same
// round, so a busy moment weighs on both sides of it alike. The wall times
// of a round are taken less their waits in the run queue where the pick ran
// in one thread (djpeg always does); a pick in several threads and its djpeg
// run are compared as measured.
struct figures {
    timing nearest, smooth, djpeg;
    double nearest_ratios[2] = {0, 0}, smooth_ratios[2] = {0, 0}; // by measure
    bool measured = false;
    double ratio(measure m) const { return nearest_ratios[static_cast<int>(m)]; }
    double smooth_ratio(measure m) const { return smooth_ratios[static_cast<int>(m)]; }
};

figures measure_file(const std::string& self, const std::string& path, int runs) {
    const std::string size = std::to_string(target_size);
    const std::vector<std::vector<std::string>> commands = {
        {self, "--pick", path, size, size, "0", "nearest"},
        {self, "--pick", path, size, size, "0", "smooth"},
        {"djpeg", "-dct", "float", "-outfile", "/dev/null", path}};
    for (const auto& c : commands)
        run(c); // warm up the page cache and the libraries
    std::vector<std::vector<run_result>> results(commands.size());
    for (int r = 0; r < runs; ++r)
        for (std::size_t i = 0; i < commands.size(); ++i) {
            // Every other round in the reverse order: none always runs first.
            const std::size_t c = r % 2 ? commands.size() - 1 - i : i;
            results[c].push_back(run(commands[c]));
        }
    figures f;
    timing* timings[] = {&f.nearest, &f.smooth, &f.djpeg};
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::vector<double> wall, cpu;
        double peak = 0;
        for (const run_result& result : results[c]) {
            wall.push_back(result.one_thread ? result.free_wall_ms() : result.wall_ms);
            cpu.push_back(result.cpu_ms);
            peak = std::max(peak, result.peak_kb / 1024.0);
        }
        *timings[c] = {median(wall), median(cpu), peak};
    }
    double* ratios[] = {f.nearest_ratios, f.smooth_ratios};
    for (std::size_t c = 0; c < 2; ++c) {
        std::vector<double> wall, cpu;
        for (int r = 0; r < runs; ++r) {
            const run_result &pick = results[c][r], &reference = results[2][r];
            wall.push_back(pick.one_thread ? pick.free_wall_ms() / reference.free_wall_ms()
                                           : pick.wall_ms / reference.wall_ms);
            cpu.push_back(pick.cpu_ms / reference.cpu_ms);
        }
        ratios[c][static_cast<int>(measure::wall)] = median(wall);
        ratios[c][static_cast<int>(measure::cpu)] = median(cpu);
    }
    f.measured = true;
    return f;
}

// The quality figures of one pick: the fitted picture and the stored file
// against the Lanczos-3 reduction, on the picture's rectangle.
struct quality {
    double fitted_psnr = 0, fitted_ssim = 0, stored_psnr = 0;
};

quality quality_of(const korvana::picture& fitted, const korvana::picture& reference,
                   const korvana::fit_rectangle& rect) {
    korvana::pending_picture current_picture;
    current_picture.hold_fitted(fitted);
    const korvana::picture stored = korvana::decode_jpeg(current_picture.bytes());
    const korvana::picture shown = korvana::bench::crop(fitted, rect);
    return {korvana::bench::psnr(shown, reference), korvana::bench::ssim(shown, reference),
            korvana::bench::psnr(korvana::bench::crop(stored, rect), reference)};
}

// Writes the smooth pick's figures, then the nearest pick's, to `out`.
int measure_quality(const std::string& path, const std::string& out) {
    const korvana::picture stored = korvana::decode_jpeg(korvana::read_file(path));
    korvana::jpeg_reader header;
    const std::string bytes = korvana::read_file(path);
    header.open_bytes(bytes);
    const korvana::picture upright =
        korvana::apply_orientation(stored, header.read_header().orientation);
    const korvana::fit_rectangle rect =
        korvana::fit_rect(upright.width, upright.height, target_size, target_size);
    const korvana::picture reference =
        korvana::bench::lanczos_reduce(upright, rect.width(), rect.height());
    std::ofstream to(out);
    for (const auto how : {korvana::reduction::smooth, korvana::reduction::nearest}) {
        const quality q =
            quality_of(korvana::pick_picture(path, target_size, target_size, how), reference, rect);
        to << q.fitted_psnr << " " << q.fitted_ssim << " " << q.stored_psnr << "\n";
    }
    return to ? 0 : 1;
}

struct qualities {
    quality smooth, nearest;
    bool measured = false;
};

qualities read_quality(const std::string& self, const std::string& path,
                       const std::string& folder) {
    const std::string out = folder + "/quality.txt";
    run({self, "--quality", path, out});
    std::ifstream from(out);
    qualities q;
    from >> q.smooth.fitted_psnr >> q.smooth.fitted_ssim >> q.smooth.stored_psnr >>
        q.nearest.fitted_psnr >> q.nearest.fitted_ssim >> q.nearest.stored_psnr;
    q.measured = static_cast<bool>(from);
    return q;
}

// Prints each goal of the measured sources; true when all are met.
bool print_goals(const std::vector<figures>& measured, const std::vector<qualities>& scores) {
    bool all_met = true;
    const bool lines = korvana::bench::goals_wanted();
    auto report = [&](const std::string& text, double value, double limit, bool at_least,
                      int digits = 2) {
        const bool met = at_least ? value >= limit : value <= limit;
        if (lines) {
            all_met = korvana::bench::print_goal(text, value, limit, at_least, digits) && all_met;
        } else {
            all_met = met && all_met;
            std::printf("%s: %.*f, at %s %.*f: %s\n", text.c_str(), digits, value,
                        at_least ? "least" : "most", digits, limit, met ? "met" : "not met");
        }
    };
    std::printf("\n");
    for (const goal& g : goals)
        if (measured[g.file].measured)
            report(g.text, measured[g.file].ratio(g.what), g.limit, false);
    for (const goal& g : smooth_goals)
        if (measured[g.file].measured)
            report(g.text, measured[g.file].smooth_ratio(g.what), g.limit, false);
    double peak = 0, smooth_peak = 0;
    bool any = false;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (measured[i].measured && !files[i].progressive) {
            peak = std::max(peak, measured[i].nearest.peak_mb);
            smooth_peak = std::max(smooth_peak, measured[i].smooth.peak_mb);
            any = true;
        }
    if (any) {
        report("pick peak memory, every baseline source, MB", peak, baseline_peak_mb, false);
        report("smooth pick peak memory, every baseline source, MB", smooth_peak, baseline_peak_mb,
               false);
    }
    quality worst{1e9, 1e9, 1e9};
    bool any_quality = false;
    for (const qualities& q : scores)
        if (q.measured) {
            worst.fitted_psnr = std::min(worst.fitted_psnr, q.smooth.fitted_psnr);
            worst.fitted_ssim = std::min(worst.fitted_ssim, q.smooth.fitted_ssim);
            worst.stored_psnr = std::min(worst.stored_psnr, q.smooth.stored_psnr);
            any_quality = true;
        }
    if (any_quality) {
        report("smooth pick PSNR vs Lanczos-3, every source, dB", worst.fitted_psnr,
               min_fitted_psnr, true);
        report("smooth pick 1 - SSIM vs Lanczos-3, every source", 1 - worst.fitted_ssim,
               max_fitted_ssim_distance, false, 4);
        report("smooth pick stored JPEG PSNR vs Lanczos-3, every source, dB", worst.stored_psnr,
               min_stored_psnr, true);
    }
    return all_met;
}

korvana::reduction reduction_named(const std::string& name) {
    return name == "smooth" ? korvana::reduction::smooth : korvana::reduction::nearest;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--pick") {
        try {
            return pick_once(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                             reduction_named(argv[6]));
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    if (argc == 4 && std::string(argv[1]) == "--quality") {
        try {
            return measure_quality(argv[2], argv[3]);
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
    int runs = small ? 1 : 15;
    bool keep = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--keep")
            keep = true;
    }

    const std::string folder = korvana::bench::new_temp_folder("picture-bench-").string();
    const std::string self = self_path(argv[0]);
    auto wanted = [&](const source_file& f) {
        return f.name.find(only) != std::string::npos && available(f);
    };
    std::cerr << "generating into " << folder << " ...\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (wanted(files[i]))
            run({self, "--generate", folder + "/" + files[i].name, std::to_string(i)});
        else if (!available(files[i]) && !small)
            std::printf("skipped %s: %s is not installed (Debian package "
                        "lomiri-wallpapers-20.04; bench/run installs it)\n",
                        files[i].name.c_str(), files[i].photo.c_str());
    }

    std::printf("pick into %dx%d and encode, nearest and smooth, %d runs each (median; %d of "
                "the progressive sources); djpeg -dct float -outfile /dev/null; each run a process "
                "of its own, the three taking "
                "turns; a ratio is the median of each round's run over djpeg's; the wall times "
                "of runs in one thread less their waits in the run queue\n\n",
                target_size, target_size, runs, runs * 2 + 1);
    std::printf("| source | file MB | djpeg ms | djpeg CPU ms | djpeg peak MB | pick ms | wall | "
                "CPU | peak MB | smooth ms | wall | CPU | peak MB |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::vector<figures> measured(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!wanted(files[i]))
            continue;
        const std::string path = folder + "/" + files[i].name;
        // A multi-scan file's runs swing with how long the system takes to
        // set up the fresh memory of its coefficient buffers: more rounds.
        const figures f = measure_file(self, path, files[i].progressive ? runs * 2 + 1 : runs);
        measured[i] = f;
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %.1f | %.1f | %.2f | "
                    "%.2f | %.1f |\n",
                    files[i].name.c_str(), std::filesystem::file_size(path) / 1e6, f.djpeg.wall_ms,
                    f.djpeg.cpu_ms, f.djpeg.peak_mb, f.nearest.wall_ms, f.ratio(measure::wall),
                    f.ratio(measure::cpu), f.nearest.peak_mb, f.smooth.wall_ms,
                    f.smooth_ratio(measure::wall), f.smooth_ratio(measure::cpu), f.smooth.peak_mb);
        std::fflush(stdout);
    }

    std::printf("\nquality against a Lanczos-3 reduction of the full decode, on the picture's "
                "rectangle (fitted: the picture picked; stored: its JPEG at quality 90)\n\n"
                "| source | smooth PSNR dB | smooth SSIM | smooth stored PSNR dB | nearest PSNR dB "
                "| nearest SSIM | nearest stored PSNR dB |\n"
                "|---|---:|---:|---:|---:|---:|---:|\n");
    std::vector<qualities> scores(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!wanted(files[i]))
            continue;
        const qualities q = read_quality(self, folder + "/" + files[i].name, folder);
        scores[i] = q;
        std::printf("| %s | %.2f | %.4f | %.2f | %.2f | %.4f | %.2f |\n", files[i].name.c_str(),
                    q.smooth.fitted_psnr, q.smooth.fitted_ssim, q.smooth.stored_psnr,
                    q.nearest.fitted_psnr, q.nearest.fitted_ssim, q.nearest.stored_psnr);
        std::fflush(stdout);
    }
    if (keep)
        std::cerr << "files kept in " << folder << "\n";
    else
        std::filesystem::remove_all(folder);
    if (small)
        return 0; // a smoke run: the goals are not judged at this size
    return print_goals(measured, scores) ? 0 : 1;
}
