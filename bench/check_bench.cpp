// The shop check over 100,000 products and 100,000 picture files: at most 2 s
// without the publish manifest, with it on the first check (every file whose
// size matches the manifest read and hashed) and with it once the hashes are
// known. Each figure is the median of 5 checks, the three kinds taking turns;
// a first check starts with no hashes known.
#include "bench_folder.h"
#include "bench_goals.h"
#include "bench_size.h"
#include "fresh_process.h"

#include "check/shop_check.h"
#include "pictures/jpeg_writer.h"
#include "pictures/picture.h"
#include "store/sha256.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace korvana::bench {
namespace {

const int products = scaled(100'000);
const int pictures = scaled(100'000);
constexpr int apart = 10; // pictures without product, products without picture

void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A shop whose pictures are distinct files: all products but the last ten have
// theirs, and ten picture files belong to no product.
check_input make_shop(const std::filesystem::path& root, publish_manifest& manifest) {
    const std::filesystem::path img = root / "data" / "img";
    std::filesystem::create_directories(img);
    std::filesystem::create_directories(root / "program");
    const std::string jpeg = encode_jpeg(white_picture(300, 300));
    for (int i = 0; i < pictures; ++i) {
        const int number = i < products - apart ? i : products + i;
        std::string bytes = jpeg;
        bytes.append(std::to_string(i)); // distinct contents, as real pictures are
        const std::string name = std::to_string(number) + ".jpg";
        write(img / name, bytes);
        manifest.files["data/img/" + name] = {bytes.size(), sha256_hex(bytes)};
    }
    write(root / "data" / "welcome.js", "var welcome=\r\n'';\r\n");
    check_input input;
    std::vector<std::string> lines;
    lines.reserve(products);
    for (int i = 0; i < products; ++i)
        lines.push_back(std::to_string(i) + "|Produkt " + std::to_string(i) +
                        "|<p>Beschreibung</p>|" + std::to_string(i % 10) + "|1 St|4,90 \x80|19 %");
    input.products = line_list(std::move(lines));
    for (int c = 0; c < 10; ++c)
        input.category_keys.push_back(std::to_string(c));
    input.texts[1] = "<b>AGB</b> <a href=\"agb.html\">hier</a>";
    input.data_dir = (root / "data").string() + "/";
    input.image_width = 300;
    input.image_height = 300;
    input.program_dir = (root / "program").string() + "/";
    return input;
}

double timed_check(const check_input& input, file_hashes& hashes, std::size_t& findings) {
    check_progress progress;
    const auto start = std::chrono::steady_clock::now();
    findings = check_shop(input, progress, hashes).findings.size();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace
} // namespace korvana::bench

int main() {
    using namespace korvana;
    using namespace korvana::bench;
    const std::filesystem::path root = new_temp_folder("korvana-check-bench-");
    std::fprintf(stderr, "writing %d products and %d picture files ...\n", products, pictures);
    publish_manifest manifest;
    check_input input = make_shop(root, manifest);

    const int runs = small_run() ? 1 : 5;
    std::vector<double> plain, first, again;
    std::size_t plain_findings = 0, findings = 0;
    for (int run = 0; run < runs; ++run) {
        input.manifest.reset();
        file_hashes hashes;
        plain.push_back(timed_check(input, hashes, plain_findings));
        input.manifest = manifest;
        file_hashes fresh;
        first.push_back(timed_check(input, fresh, findings));
        again.push_back(timed_check(input, fresh, findings));
    }
    std::fprintf(stderr, "check without manifest: median %.2f s, %zu findings\n", median(plain),
                 plain_findings);
    std::fprintf(stderr,
                 "check with manifest, first (every picture read and hashed): median %.2f s\n",
                 median(first));
    std::fprintf(stderr, "check with manifest, again: median %.2f s, %zu findings (%d runs)\n",
                 median(again), findings, runs);

    bool met = true;
    if (goals_wanted() && !small_run()) {
        met &= print_goal("shop check, 100,000 products and pictures, s", median(plain), 2.0);
        met &= print_goal("shop check with manifest, first, s", median(first), 2.0);
        met &= print_goal("shop check with manifest, hashes known, s", median(again), 2.0);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return met ? 0 : 1;
}
