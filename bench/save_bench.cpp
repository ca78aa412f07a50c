// "Änderungen speichern" on the Products tab of the real window (offscreen)
// at 100,000 and 1,000,000 products, against the plain work behind it in the
// same run: the same two new files (products.js, products.dat) written and
// synced through the atomic save, each after the backup of the file it
// replaces, made as a save makes it (a hard link where the file system
// allows one, else a copy). Each round runs two saves and two plain runs,
// each from a synced disk, in the order save, plain, plain, save or its
// mirror (in turns), so that neither side gains from its place in the round;
// its ratio is that of the two sides' sums. The goal is the median of the
// rounds' ratios, so that a slow stretch of the disk weighs on both sides of
// a ratio alike. The quartiles of the ratios show how steady it was.
//
//   KORVANA_BENCH_GOALS=1 save_bench    the goals, one process per size
//   save_bench --size N                 one size, figures on stderr
//   KORVANA_BENCH_SMALL=1               at a thousandth of the size

#include "bench_folder.h"
#include "bench_goals.h"
#include "bench_size.h"
#include "counting_platform.h"
#include "fresh_process.h"
#include "main_form.h"
#include "secondary_windows.h"
#include "store/backup_sets.h"
#include "store/files.h"
#include "widgets/list_box_view.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace korvana;

constexpr int category_count = 10'000;

// A program folder with the products and their categories, and the shop's
// data folder beside it; a product line is about 150 bytes.
struct bench_folders : bench::bench_shop {
    explicit bench_folders(int products) : bench_shop("korvana-save-bench-") {
        fs::create_directories(root / "shop" / "data" / "img");
        bench::write_lines(program_dir + "categories.dat", category_count, [](int i) {
            return std::to_string(i) + "|Gartenm\xF6"
                                       "bel";
        });
        bench::write_lines(program_dir + "products.dat", products, [](int i) {
            return std::to_string(100'000 + i) + "|Eichentisch Nr. " + std::to_string(i) +
                   "|Massiver Tisch aus ge\xF6lter Eiche f\xFCr K\xFC"
                   "che und Esszimmer, F\xFC\xDF"
                   "e h\xF6henverstellbar|" +
                   std::to_string(i % category_count) + "|80 x 120 cm|" +
                   std::to_string(100 + i % 900) + ",00|19%";
        });
    }
};

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The plain work of a save of these files, on files of their own beside the
// real ones (so that the program's files stay as it left them): each
// replaced file kept in a fresh folder as the save keeps it, then the new
// bytes written, synced and renamed into place by the atomic save.
double plain_save(const std::vector<std::pair<std::string, std::string>>& files,
                  const fs::path& backup) {
    fs::remove_all(backup);
    fs::create_directories(backup);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [path, bytes] : files) {
        const fs::path kept = backup / fs::path(path).filename();
        std::error_code ec;
        fs::create_hard_link(path, kept, ec);
        if (ec)
            fs::copy_file(path, kept);
        save_file(path, bytes);
    }
    const double ms = ms_since(start);
    fs::remove_all(backup);
    return ms;
}

// One size in this process; prints the medians' ratio as a goal line.
int measure(int products, int runs) {
    const bench_folders folders(products);
    bench::counting_platform ui;
    auto form = std::make_unique<Tmain_form>(ui, folders.program_dir);
    create_secondary_windows(ui, *form);
    form->show();
    form->pagecontrol->setCurrentWidget(form->page_products);
    QCoreApplication::processEvents();
    if (form->listbox_products->count() != products || ui.boxes != 0) {
        std::fprintf(stderr, "the Products tab did not open with %d products\n", products);
        return 1;
    }
    const auto save = [&] {
        const auto start = std::chrono::steady_clock::now();
        form->button_products_save->click();
        const double ms = ms_since(start);
        QCoreApplication::processEvents();
        // The old sets the save drops go in a thread of their own while the
        // user goes on; the next side is timed once they are gone.
        backup_set_names(folders.program_dir);
        return ms;
    };
    save(); // the shop's files exist from here on, as in every later save
    const std::string js = folders.data_dir + "products.js";
    const std::string dat = folders.program_dir + "products.dat";
    const std::vector<std::pair<std::string, std::string>> files{
        {folders.data_dir + "plain.js", read_file(js)},
        {folders.program_dir + "plain.dat", read_file(dat)}};
    for (const auto& [path, bytes] : files)
        save_file(path, bytes);
    std::vector<double> saves, plain, ratios;
    for (int i = 0; i < runs; ++i) {
        const auto timed = [](auto run) {
            ::sync(); // neither side pays for what the other left to write
            return run();
        };
        const auto plain_run = [&] { return plain_save(files, folders.root / "plain-backup"); };
        double saved = 0, written = 0;
        for (int turn = 0; turn < 4; ++turn) {
            const bool saving = (turn == 0 || turn == 3) == (i % 2 == 0);
            const double ms = saving ? timed(save) : timed(plain_run);
            (saving ? saves : plain).push_back(ms);
            (saving ? saved : written) += ms;
        }
        ratios.push_back(saved / written);
    }
    if (ui.boxes != 0 || fs::file_size(js) != files[0].second.size() ||
        fs::file_size(dat) != files[1].second.size() ||
        finished_backup_set_names(folders.program_dir).empty()) {
        std::fprintf(stderr, "a save did not run through\n");
        return 1;
    }
    const double ratio = bench::median(ratios);
    std::fprintf(stderr,
                 "%s products: save %.1f ms, plain write+sync+backup %.1f ms (medians of %d "
                 "each, in %d rounds); ratio per round: median %.2f, quartiles %.2f-%.2f, range "
                 "%.2f-%.2f\n",
                 bench::grouped(products).c_str(), bench::median(saves), bench::median(plain),
                 2 * runs, runs, ratio, bench::quantile(ratios, 0.25),
                 bench::quantile(ratios, 0.75), bench::quantile(ratios, 0),
                 bench::quantile(ratios, 1));
    if (!bench::small_run())
        bench::print_goal("Products save " + bench::grouped(products) +
                              " products / plain write+sync+backup",
                          ratio, 1.3);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--size") {
        QApplication app(argc, argv);
        const int products = std::atoi(argv[2]);
        return measure(products, bench::small_run() ? 3 : products > 100'000 ? 15 : 81);
    }
    if (!bench::goals_wanted()) {
        std::fprintf(stderr, "usage: save_bench --size N, or KORVANA_BENCH_GOALS=1 save_bench\n");
        return 2;
    }
    // Each size in a process of its own, so that one's memory does not
    // weigh on the other; the goal lines pass through.
    const std::string self = bench::own_program(argv[0]);
    bool met = true;
    for (const int products : {100'000, 1'000'000}) {
        const auto child =
            bench::run_child({self, "--size", std::to_string(bench::scaled(products))});
        std::fputs(child.output.c_str(), stdout);
        std::fflush(stdout);
        met = met && child.output.find("\tnot met") == std::string::npos;
    }
    return met ? 0 : 1;
}
