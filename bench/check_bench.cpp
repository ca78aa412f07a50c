// The shop check over 100,000 products and 100,000 picture files: at most 2 s
// without the publish manifest, with it on the first check (every file whose
// size matches the manifest read and hashed) and with it once the hashes are
// known; a first check starts with no hashes known.
//
// An absolute limit holds only on a quiet machine, so each check is also
// measured against a plain read of the same picture files in the same round:
// the folder listed, every picture opened and read whole, on as many threads
// as the check reads on, nothing else. The rounds take turns (plain read, the
// three checks); a ratio's figure is the median of the rounds' ratios.
//
// The ratios' limit is the absolute goal put in terms of the plain read. On a
// quiet machine (load about 1.5 on 15 cores) the three checks took 1.09 s,
// 1.39 s and 1.36 s before they were made faster; that same code measured
// here in two runs under load gave the ratios 2.20-2.48, 3.12-3.20 and
// 2.86-3.28, so the plain read on the quiet machine took 0.41-0.50 s and 2 s
// are 4.0-4.9 plain reads: the limit is the strictest of these, 4.
#include "bench_folder.h"
#include "bench_goals.h"
#include "bench_size.h"
#include "fresh_process.h"

#include "check/shop_check.h"
#include "pictures/jpeg_writer.h"
#include "pictures/picture.h"
#include "store/sha256.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace korvana::bench {
namespace {

const int products = scaled(100'000);
const int pictures = scaled(100'000);
constexpr int apart = 10; // pictures without product, products without picture
constexpr double seconds_limit = 2.0;
constexpr double ratio_limit = 4.0;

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
        write_file(img / name, bytes);
        manifest.files["data/img/" + name] = {bytes.size(), sha256_hex(bytes)};
    }
    write_file(root / "data" / "welcome.js", "var welcome=\r\n'';\r\n");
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

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timed_check(const check_input& input, file_hashes& hashes, std::size_t& findings) {
    check_progress progress;
    const auto start = std::chrono::steady_clock::now();
    findings = check_shop(input, progress, hashes).findings.size();
    return seconds_since(start);
}

// The folder listed and each file in it read whole, on the check's threads.
double timed_plain_read(const std::filesystem::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        paths.push_back(entry.path().string());
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> total{0};
    const auto read = [&] {
        std::array<char, 1 << 16> buffer;
        std::uint64_t bytes = 0;
        for (std::size_t i; (i = next++) < paths.size();) {
            std::FILE* file = std::fopen(paths[i].c_str(), "rb");
            if (!file)
                continue;
            while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file))
                bytes += n;
            std::fclose(file);
        }
        total += bytes;
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < check_threads(); ++t)
        threads.emplace_back(read);
    read();
    for (std::thread& thread : threads)
        thread.join();
    if (total == 0)
        std::fprintf(stderr, "the plain read read nothing\n");
    return seconds_since(start);
}

struct measured {
    std::vector<double> seconds;
    std::vector<double> ratios; // to the round's plain read
    void add(double s, double plain) {
        seconds.push_back(s);
        ratios.push_back(s / plain);
    }
};

} // namespace
} // namespace korvana::bench

int main() {
    using namespace korvana;
    using namespace korvana::bench;
    const std::filesystem::path root = new_temp_folder("korvana-check-bench-");
    std::fprintf(stderr, "writing %d products and %d picture files ...\n", products, pictures);
    publish_manifest manifest;
    check_input input = make_shop(root, manifest);

    const int rounds = small_run() ? 1 : 9;
    std::vector<double> plain;
    measured none, first, again;
    std::size_t none_findings = 0, findings = 0;
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(timed_plain_read(root / "data" / "img"));
        input.manifest.reset();
        file_hashes hashes;
        none.add(timed_check(input, hashes, none_findings), plain.back());
        input.manifest = manifest;
        file_hashes fresh;
        first.add(timed_check(input, fresh, findings), plain.back());
        again.add(timed_check(input, fresh, findings), plain.back());
    }
    std::fprintf(stderr, "%d rounds on %zu threads, medians; ratio: to the round's plain read\n",
                 rounds, check_threads());
    std::fprintf(stderr, "plain read of the picture files: %.3f s\n", median(plain));
    const auto report = [](const char* what, const measured& m, std::size_t found) {
        std::fprintf(stderr, "%s: %.2f s, ratio %.2f, %zu findings\n", what, median(m.seconds),
                     median(m.ratios), found);
    };
    report("check without manifest", none, none_findings);
    report("check with manifest, first (every picture read and hashed)", first, findings);
    report("check with manifest, hashes known", again, findings);

    // 10 pictures missing, 10 without product, the link; with the manifest
    // also the unpublished welcome.js. Anything else: the shop was not written
    // whole (a full disk), and the figures mean nothing.
    bool met = true;
    if (none_findings != 2 * apart + 1 || findings != 2 * apart + 2) {
        std::fprintf(stderr, "unexpected findings: the shop's files were not all written\n");
        met = false;
    }
    if (goals_wanted() && !small_run()) {
        const auto goals = [&](const std::string& what, const measured& m) {
            met &= print_goal(what + ", s", median(m.seconds), seconds_limit);
            met &= print_goal(what + " / plain read", median(m.ratios), ratio_limit);
        };
        goals("shop check, 100,000 products and pictures", none);
        goals("shop check with manifest, first", first);
        goals("shop check with manifest, hashes known", again);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return met ? 0 : 1;
}
