// Loading the working copies of a large catalogue (100,000 products, 10,000
// categories): load_lines, remove_empty_lines and the split of every record,
// against a plain read of the same files into memory.

#include "bench_size.h"
#include "catalogue/records.h"
#include "store/line_list.h"
#include "store/text_rules.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace korvana;

const int product_count = bench::scaled(100'000);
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

// The working copies, written once into a temporary folder that goes at exit.
class working_copies {
public:
    working_copies() {
        std::string pattern = (fs::temp_directory_path() / "korvana-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern + "/";
        write(categories(), category_count, category_line);
        write(products(), product_count, product_line);
    }
    ~working_copies() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string categories() const { return folder_ + "categories.dat"; }
    std::string products() const { return folder_ + "products.dat"; }
    std::size_t bytes() const { return fs::file_size(categories()) + fs::file_size(products()); }

private:
    template <class make_line>
    static void write(const std::string& path, int count, make_line line) {
        std::string content;
        for (int i = 0; i < count; ++i)
            content += line(i) + "\r\n";
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string folder_;
};

const working_copies& files() {
    static const working_copies copies;
    return copies;
}

std::string plain_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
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

// The line lists alone, without the split.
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
        line_list categories;
        categories.load_lines(copies.categories());
        remove_empty_lines(categories);
        line_list products;
        products.load_lines(copies.products());
        remove_empty_lines(products);
        for (const auto& line : categories.lines()) {
            auto record = split_category_record(line);
            benchmark::DoNotOptimize(record);
        }
        for (const auto& line : products.lines()) {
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
        auto categories = category_list_lines(load_record_lines(copies.categories()));
        auto products = product_list_lines(load_record_lines(copies.products()));
        benchmark::DoNotOptimize(categories.count());
        benchmark::DoNotOptimize(products.count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copies.bytes()));
}
BENCHMARK(BM_LoadAndBuildListLines)->Unit(benchmark::kMillisecond);

} // namespace
