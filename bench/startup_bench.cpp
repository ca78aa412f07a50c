// Start of the main window on a large catalogue (100,000 products, 10,000
// categories): from creating the window, which loads every working copy,
// until the filled window is shown and painted.
//
//   startup_bench                  repeated starts in one process, each printed
//   KORVANA_BENCH_GOALS=1 startup_bench
//       the first start of 7 fresh processes each at 100,000 and 1,000,000
//       products, printed as goals: the median at 100,000 in milliseconds,
//       the median at 1,000,000 / the median at 100,000, and the peak memory
//       at 1,000,000 / the working copies' size; with KORVANA_BENCH_SMALL=1
//       at a thousandth of the size, no goals
//   startup_bench --first FOLDER PRODUCTS CATEGORIES   one such process

#include "bench_folder.h"
#include "bench_goals.h"
#include "bench_size.h"
#include "counting_platform.h"
#include "fresh_process.h"
#include "main_form.h"
#include "widgets/list_box_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace korvana;

const int category_count = bench::scaled(10'000);

using korvana::bench::counting_platform;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A program folder with every working copy and config.ini; a product line is
// about 150 bytes, in Windows-1252 with umlauts.
fs::path make_program_folder(int products, int categories) {
    const fs::path folder = korvana::bench::new_temp_folder("korvana-bench-");
    korvana::bench::write_lines(folder / "categories.dat", categories, [](int i) {
        return std::to_string(i) +
               "|Gartenm\xF6"
               "bel & Zubeh\xF6r " +
               std::to_string(i % 97);
    });
    korvana::bench::write_lines(folder / "products.dat", products, [categories](int i) {
        return std::to_string(100'000 + i) + "|Eichentisch Nr. " + std::to_string(i) +
               "|Massiver Tisch aus ge\xF6lter Eiche f\xFCr K\xFC"
               "che und Esszimmer, "
               "F\xFC\xDF"
               "e h\xF6henverstellbar|" +
               std::to_string(i % categories) + "|80 x 120 cm|" + std::to_string(100 + i % 900) +
               ",00|19%";
    });
    for (const char* name :
         {"welcome", "agb", "impressum", "kontakt", "versand", "widerruf", "wir"})
        write_file(folder / (std::string(name) + ".dat"), "Ein Text mit \xFCmlauten.\r\n");
    write_file(folder / "config.ini", "[options]\r\ndir=/tmp/\r\n[image]\r\nwidth=200\r\n"
                                      "height=150\r\n");
    return folder;
}

// Milliseconds from creating the window until it is shown and painted.
double start_once(platform& ui, const std::string& program_dir, int products, int categories) {
    QElapsedTimer timer;
    timer.start();
    Tmain_form form(ui, program_dir);
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (form.listbox_products->count() != products ||
        form.listbox_categories->count() != categories) {
        std::fprintf(stderr, "the lists were not filled\n");
        std::exit(1);
    }
    return ms;
}

void start_application(int& argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
}

// The first start of this fresh process; prints its milliseconds.
int first_start(int argc, char** argv) {
    const std::string program_dir = std::string(argv[2]) + "/";
    const int products = std::atoi(argv[3]);
    const int categories = std::atoi(argv[4]);
    start_application(argc, argv);
    counting_platform ui;
    std::printf("%.3f\n", start_once(ui, program_dir, products, categories));
    return ui.boxes == 0 ? 0 : 1;
}

struct first_starts {
    double ms;         // the median time
    double peak_ratio; // the median peak memory / the working copies' size
};

std::uintmax_t working_copies_size(const fs::path& folder) {
    std::uintmax_t size = 0;
    for (const auto& file : fs::directory_iterator(folder))
        if (file.path().extension() == ".dat")
            size += file.file_size();
    return size;
}

// The first starts of fresh processes.
first_starts measure_first_starts(const std::string& self, int products, int runs) {
    const fs::path folder = make_program_folder(products, category_count);
    const auto size = static_cast<double>(working_copies_size(folder));
    std::vector<double> times, peaks;
    for (int i = 0; i < runs; ++i) {
        const auto run =
            bench::run_child({self, "--first", folder.string(), std::to_string(products),
                              std::to_string(category_count)});
        times.push_back(std::atof(run.output.c_str()));
        peaks.push_back(static_cast<double>(run.peak_kb) * 1024.0 / size);
    }
    fs::remove_all(folder);
    std::fprintf(stderr, "first start with %s products: median %.1f ms of %d processes\n",
                 bench::grouped(products).c_str(), bench::median(times), runs);
    return {bench::median(times), bench::median(peaks)};
}

// A small run prints its figures only; 1 when a goal is not met.
int measure_goals(const std::string& self) {
    const int runs = bench::small_run() ? 3 : 7;
    const int small = bench::scaled(100'000), large = bench::scaled(1'000'000);
    const first_starts at_small = measure_first_starts(self, small, runs);
    const first_starts at_large = measure_first_starts(self, large, runs);
    if (bench::small_run())
        return 0;
    const std::string products =
        bench::grouped(large) + " / " + bench::grouped(small) + " products";
    const bool fast = bench::print_goal("first start " + bench::grouped(small) + " products (ms)",
                                        at_small.ms, 60);
    const bool linear = bench::print_goal("first start " + products, at_large.ms / at_small.ms, 12);
    const bool small_memory = bench::print_goal("first start " + bench::grouped(large) +
                                                    " products: peak memory / files' size",
                                                at_large.peak_ratio, 2.5);
    return fast && linear && small_memory ? 0 : 1;
}

int repeated_starts(int argc, char** argv) {
    start_application(argc, argv);
    const int products = bench::scaled(100'000);
    const fs::path folder = make_program_folder(products, category_count);
    const std::string program_dir = folder.string() + "/";
    counting_platform ui;

    std::vector<double> times;
    for (int i = 0; i < (bench::small_run() ? 1 : 7); ++i)
        times.push_back(start_once(ui, program_dir, products, category_count));
    fs::remove_all(folder);

    for (std::size_t i = 0; i < times.size(); ++i)
        std::printf("run %zu: %.1f ms\n", i + 1, times[i]);
    std::sort(times.begin(), times.end());
    std::printf("start-up with %d products and %d categories: median %.1f ms, best %.1f ms, "
                "worst %.1f ms\n",
                products, category_count, times[times.size() / 2], times.front(), times.back());
    return ui.boxes == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--first")
        return first_start(argc, argv);
    if (bench::goals_wanted())
        return measure_goals(bench::own_program(argv[0]));
    return repeated_starts(argc, argv);
}
