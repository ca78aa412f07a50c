// Loading the working copies of a large catalogue (100,000 products, 10,000
// categories): load_lines, remove_empty_lines, the split of every record and
// the list lines, against a plain read of the same files into memory; and
// the check of the loaded products for missing categories and shared numbers.
//
//   store_bench [benchmark flags]   the loads in one process, repeated
//   KORVANA_BENCH_GOALS=1 store_bench
//       each load and each plain read in a fresh process, at 100,000 and
//       1,000,000 products, printed as goals: load time / plain read time
//       (medians of 9 runs) and the load's peak memory / the files' size;
//       with KORVANA_BENCH_SMALL=1 at a thousandth of the size, no goals
//   store_bench --load FOLDER, --plain FOLDER   one run of the above

#include "bench_folder.h"
#include "bench_goals.h"
#include "bench_size.h"
#include "catalogue/records.h"
#include "catalogue/references.h"
#include "fresh_process.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/native_path.h"
#include "store/text_rules.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace korvana;

const int category_count = bench::scaled(10'000);

// Record lines as the dialogs write them, in Windows-1252 with umlauts;
// a product line is about 150 bytes.
std::string category_line(int i) {
    return std::to_string(i) +
           "|Gartenm\xF6"
           "bel & Zubeh\xF6r " +
           std::to_string(i % 97);
}

std::string product_line(int i) {
    return std::to_string(100'000 + i) +
           "|Eichentisch \x84"
           "Bergen\x93 Nr. " +
           std::to_string(i) +
           "|Massiver Tisch aus ge\xF6lter Eiche f\xFCr K\xFC"
           "che und Esszimmer, F\xFC\xDF"
           "e "
           "h\xF6henverstellbar, Gr\xF6\xDF"
           "e nach Wahl|" +
           std::to_string(i % category_count) + "|80 x 120 cm|" + std::to_string(100 + i % 900) +
           ",00|19%";
}

std::string categories_of(const std::string& folder) {
    return folder + "categories.dat";
}
std::string products_of(const std::string& folder) {
    return folder + "products.dat";
}

// A temporary folder with both working copies, removed at its end.
class working_copies {
public:
    explicit working_copies(int products) {
        folder_ = korvana::path_text(korvana::bench::new_temp_folder("korvana-bench-")).value() +
                  korvana::native_separator;
        korvana::bench::write_lines(korvana::native_path(categories()), category_count,
                                    category_line);
        korvana::bench::write_lines(korvana::native_path(this->products()), products, product_line);
    }
    ~working_copies() {
        std::error_code ec;
        fs::remove_all(korvana::native_path(folder_), ec);
    }
    working_copies(const working_copies&) = delete;
    working_copies& operator=(const working_copies&) = delete;
    const std::string& folder() const { return folder_; }
    std::string categories() const { return categories_of(folder_); }
    std::string products() const { return products_of(folder_); }
    std::size_t bytes() const { return fs::file_size(categories()) + fs::file_size(products()); }

private:
    std::string folder_;
};

const working_copies& files() {
    static const working_copies copies(bench::scaled(100'000));
    return copies;
}

std::string plain_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// What start-up loads: both record lists and the lines of their list boxes.
struct loaded_catalogue {
    line_list categories, products;
    list_lines category_box, product_box;
};

loaded_catalogue load_catalogue(const std::string& folder) {
    loaded_catalogue c{
        load_record_lines(categories_of(folder)), load_record_lines(products_of(folder)), {}, {}};
    c.category_box = category_list_lines(c.categories);
    c.product_box = product_list_lines(c.products);
    return c;
}

void BM_PlainRead(benchmark::State& state) {
    const auto& copies = files();
    for (auto _ : state) {
        std::string categories = plain_read(copies.categories());
        std::string products = plain_read(copies.products());
        benchmark::DoNotOptimize(categories.data());
        benchmark::DoNotOptimize(products.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copies.bytes()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The line lists alone, without the list lines.
void BM_LoadLines(benchmark::State& state) {
    const auto& copies = files();
    for (auto _ : state) {
        auto categories = load_record_lines(copies.categories());
        auto products = load_record_lines(copies.products());
        benchmark::DoNotOptimize(categories.lines().data());
        benchmark::DoNotOptimize(products.lines().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copies.bytes()));
}
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond);

void BM_LoadAndSplitRecords(benchmark::State& state) {
    const auto& copies = files();
    for (auto _ : state) {
        const line_list categories = load_record_lines(copies.categories());
        const line_list products = load_record_lines(copies.products());
        for (const std::string_view line : categories.lines()) {
            auto record = split_category_record(line);
            benchmark::DoNotOptimize(record);
        }
        for (const std::string_view line : products.lines()) {
            auto record = split_product_record(line);
            benchmark::DoNotOptimize(record);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copies.bytes()));
}
BENCHMARK(BM_LoadAndSplitRecords)->Unit(benchmark::kMillisecond);

// What start-up does with the records: the list lines of both lists.
void BM_LoadAndBuildListLines(benchmark::State& state) {
    const auto& copies = files();
    for (auto _ : state) {
        auto loaded = load_catalogue(copies.folder());
        benchmark::DoNotOptimize(loaded.product_box.count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copies.bytes()));
}
BENCHMARK(BM_LoadAndBuildListLines)->Unit(benchmark::kMillisecond);

// The check start-up and every list change run on the products.
void BM_FindFaultyProducts(benchmark::State& state) {
    const auto loaded = load_catalogue(files().folder());
    for (auto _ : state) {
        auto faults = find_faulty_products(loaded.products, loaded.category_box);
        benchmark::DoNotOptimize(faults.data());
    }
}
BENCHMARK(BM_FindFaultyProducts)->Unit(benchmark::kMillisecond);

double elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// One run in this fresh process; prints its milliseconds.
int run_once(const std::string& what, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t seen = 0;
    if (what == "--load") {
        const loaded_catalogue loaded = load_catalogue(folder);
        seen = static_cast<std::size_t>(loaded.category_box.count() + loaded.product_box.count());
        std::printf("%.3f\n", elapsed_ms(start));
    } else {
        const std::string categories = plain_read(categories_of(folder));
        const std::string products = plain_read(products_of(folder));
        seen = categories.size() + products.size();
        std::printf("%.3f\n", elapsed_ms(start));
    }
    return seen > 0 ? 0 : 1;
}

// Plain reads and loads take turns, so that both meet the same machine. True
// when the goals are met; a small run prints its figures only.
bool measure_goals(const std::string& self, int products, int runs) {
    const working_copies copies(products);
    std::vector<double> plain, load, peak;
    for (int i = 0; i < runs; ++i) {
        plain.push_back(
            std::atof(bench::run_child({self, "--plain", copies.folder()}).output.c_str()));
        const auto loaded = bench::run_child({self, "--load", copies.folder()});
        load.push_back(std::atof(loaded.output.c_str()));
        peak.push_back(static_cast<double>(loaded.peak_kb) * 1024.0);
    }
    const std::string size = bench::grouped(products) + " products";
    const double peak_ratio = bench::median(peak) / static_cast<double>(copies.bytes());
    std::fprintf(stderr, "%s: plain read %.1f ms, load %.1f ms (medians of %d), peak %.0f MB\n",
                 size.c_str(), bench::median(plain), bench::median(load), runs,
                 bench::median(peak) / 1e6);
    if (bench::small_run())
        return true;
    const bool fast = bench::print_goal("load " + size + " / plain read",
                                        bench::median(load) / bench::median(plain), 1.5);
    const bool small =
        bench::print_goal("load " + size + ": peak memory / files' size", peak_ratio, 2.5);
    return fast && small;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::string(argv[1]) == "--load" || std::string(argv[1]) == "--plain"))
        return run_once(argv[1], argv[2]);
    if (bench::goals_wanted()) {
        const std::string self = bench::own_program(argv[0]);
        const int runs = bench::small_run() ? 3 : 9;
        bool met = true;
        for (const int products : {100'000, 1'000'000})
            met = measure_goals(self, bench::scaled(products), runs) && met;
        return met ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
