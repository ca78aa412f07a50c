// Start of the main window on a large catalogue (100,000 products, 10,000
// categories): from creating the window, which loads every working copy,
// until the filled window is shown. Prints the time of each run.

#include "bench_folder.h"
#include "bench_size.h"
#include "counting_platform.h"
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

const int product_count = bench::scaled(100'000);
const int category_count = bench::scaled(10'000);
const int runs = bench::small_run() ? 1 : 7;

using korvana::bench::counting_platform;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A program folder with every working copy and config.ini; a product line is
// about 150 bytes, in Windows-1252 with umlauts.
fs::path make_program_folder() {
    const fs::path folder = korvana::bench::new_temp_folder("korvana-bench-");
    std::string categories, products;
    for (int i = 0; i < category_count; ++i)
        categories += std::to_string(i) +
                      "|Gartenm\xF6"
                      "bel & Zubeh\xF6r " +
                      std::to_string(i % 97) + "\r\n";
    for (int i = 0; i < product_count; ++i)
        products += std::to_string(100'000 + i) + "|Eichentisch Nr. " + std::to_string(i) +
                    "|Massiver Tisch aus ge\xF6lter Eiche f\xFCr K\xFC"
                    "che und Esszimmer, "
                    "F\xFC\xDF"
                    "e h\xF6henverstellbar|" +
                    std::to_string(i % category_count) + "|80 x 120 cm|" +
                    std::to_string(100 + i % 900) + ",00|19%\r\n";
    write_file(folder / "categories.dat", categories);
    write_file(folder / "products.dat", products);
    for (const char* name :
         {"welcome", "agb", "impressum", "kontakt", "versand", "widerruf", "wir"})
        write_file(folder / (std::string(name) + ".dat"), "Ein Text mit \xFCmlauten.\r\n");
    write_file(folder / "config.ini", "[options]\r\ndir=/tmp/\r\n[image]\r\nwidth=200\r\n"
                                      "height=150\r\n");
    return folder;
}

// Milliseconds from creating the window until it is shown and painted.
double start_once(platform& ui, const std::string& program_dir) {
    QElapsedTimer timer;
    timer.start();
    Tmain_form form(ui, program_dir);
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (form.listbox_products->count() != product_count ||
        form.listbox_categories->count() != category_count) {
        std::fprintf(stderr, "the lists were not filled\n");
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path folder = make_program_folder();
    const std::string program_dir = folder.string() + "/";
    counting_platform ui;

    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(start_once(ui, program_dir));
    fs::remove_all(folder);

    for (std::size_t i = 0; i < times.size(); ++i)
        std::printf("run %zu: %.1f ms\n", i + 1, times[i]);
    std::sort(times.begin(), times.end());
    std::printf("start-up with %d products and %d categories: median %.1f ms, best %.1f ms, "
                "worst %.1f ms\n",
                product_count, category_count, times[times.size() / 2], times.front(),
                times.back());
    return ui.boxes == 0 ? 0 : 1;
}
