// Start of the main window on a large catalogue (100,000 products, 10,000
// categories): from creating the window, which loads every working copy,
// until the filled window is shown and painted.
//
//   startup_bench                  repeated starts in one process, each printed
//   KORVANA_BENCH_GOALS=1 startup_bench
//       the first start of a fresh process, 9 times each with an empty
//       catalogue, 100,000 and 1,000,000 products, the three taking turns;
//       printed as goals: the median of each round's start at 100,000 and at
//       1,000,000 over the empty start beside it, the median at 1,000,000 /
//       the median at 100,000, and the peak memory at 1,000,000 / the working
//       copies' size; with KORVANA_BENCH_SMALL=1 at a thousandth of the size,
//       no goals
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

using korvana::bench::write_file;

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

std::uintmax_t working_copies_size(const fs::path& folder) {
    std::uintmax_t size = 0;
    for (const auto& file : fs::directory_iterator(folder))
        if (file.path().extension() == ".dat")
            size += file.file_size();
    return size;
}

// A program folder and the first starts of fresh processes on it.
struct catalogue {
    int products, categories;
    fs::path folder;
    std::vector<double> ms, peaks; // the peak memory / the working copies' size
};

void start_fresh(const std::string& self, catalogue& c) {
    const auto run = bench::run_child({self, "--first", c.folder.string(),
                                       std::to_string(c.products), std::to_string(c.categories)});
    c.ms.push_back(std::atof(run.output.c_str()));
    const auto size =
        static_cast<double>(std::max<std::uintmax_t>(working_copies_size(c.folder), 1));
    c.peaks.push_back(static_cast<double>(run.peak_kb) * 1024.0 / size);
}

// The median of each round's start over the empty start of the same round.
double median_ratio(const catalogue& c, const catalogue& empty) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < c.ms.size(); ++i)
        ratios.push_back(c.ms[i] / empty.ms[i]);
    return bench::median(ratios);
}

// A small run prints its figures only; 1 when a goal is not met.
int measure_goals(const std::string& self) {
    const int runs = bench::small_run() ? 3 : 9;
    const int small = bench::scaled(100'000), large = bench::scaled(1'000'000);
    catalogue empty{0, 0, make_program_folder(0, 0), {}, {}};
    catalogue at_small{small, category_count, make_program_folder(small, category_count), {}, {}};
    catalogue at_large{large, category_count, make_program_folder(large, category_count), {}, {}};
    // Each round starts all three, so a busy moment weighs on each alike.
    for (int i = 0; i < runs; ++i)
        for (catalogue* c : {&empty, &at_small, &at_large})
            start_fresh(self, *c);
    for (const catalogue* c : {&empty, &at_small, &at_large}) {
        fs::remove_all(c->folder);
        std::fprintf(stderr,
                     "first start with %s products: median %.1f ms (%.1f to %.1f) of %d "
                     "processes\n",
                     bench::grouped(c->products).c_str(), bench::median(c->ms),
                     *std::min_element(c->ms.begin(), c->ms.end()),
                     *std::max_element(c->ms.begin(), c->ms.end()), runs);
    }
    const double small_ratio = median_ratio(at_small, empty);
    const double large_ratio = median_ratio(at_large, empty);
    std::fprintf(stderr, "over the empty start beside it: median %.2f at %s, %.2f at %s\n",
                 small_ratio, bench::grouped(small).c_str(), large_ratio,
                 bench::grouped(large).c_str());
    if (bench::small_run())
        return 0;
    const auto over_empty = [](int products) {
        return "first start " + bench::grouped(products) + " products / empty catalogue";
    };
    const bool small_fast = bench::print_goal(over_empty(small), small_ratio, 1.8);
    const bool large_fast = bench::print_goal(over_empty(large), large_ratio, 8);
    const bool linear = bench::print_goal(
        "first start " + bench::grouped(large) + " / " + bench::grouped(small) + " products",
        bench::median(at_large.ms) / bench::median(at_small.ms), 12);
    const bool small_memory = bench::print_goal("first start " + bench::grouped(large) +
                                                    " products: peak memory / files' size",
                                                bench::median(at_large.peaks), 2.5);
    return small_fast && large_fast && linear && small_memory ? 0 : 1;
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
