// Publishing against the test support's sshd on 127.0.0.1, over SFTP as the
// program does it (the plan, the listings, the uploads, the manifest):
// - 3,000 changed pictures in a shop of 20,000 products against the same in
//   a shop of 3,000: what the owner waits for once connected, the plan
//   (stamping the shop's files, reading those changed since the last
//   publish) and the run (listings, uploads, manifest), grows with what
//   changed, not with the shop (ratio at most 1.2);
// - the peak memory of a publish of one 300 MB file at most 64 MB above the
//   program's size before it;
// - a first publish of 1,000 small pictures over a link with a round trip
//   of 30 ms (a delaying relay on 127.0.0.1) at most 40 s, beside the same
//   upload without the delay.
#include "bench_goals.h"
#include "delayed_link.h"
#include "file_helpers.h"
#include "publish/hash_cache.h"
#include "publish/known_hosts.h"
#include "publish/publish_plan.h"
#include "publish/publish_reading.h"
#include "publish/publish_run.h"
#include "sftp_remote.h"
#include "sshd_server.h"
#include "store/error.h"
#include "store/files.h"
#include "store/sha256.h"
#include "temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace korvana::bench {
namespace {

using test::sshd_server;
using test::temp_folder;
using test::write_bytes;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string picture_bytes(std::size_t n, char mark) {
    std::string bytes(4096, mark);
    const std::string number = std::to_string(n);
    std::copy(number.begin(), number.end(), bytes.begin());
    return bytes;
}

// A connection to the server through `port` (the server's or a relay's),
// its host key taken as known.
std::unique_ptr<sftp_remote> connected(const sshd_server& server, int port,
                                       const std::string& folder, const std::string& known) {
    sftp_login login;
    login.host = "127.0.0.1";
    login.port = port;
    login.user = server.user();
    login.folder = folder;
    login.key_file = server.user_key();
    auto remote = std::make_unique<sftp_remote>(login, known);
    if (remote->connect() == connect_result::connected)
        return remote;
    const std::string text = file_exists(known) ? read_file(known) : "";
    save_file(known, with_host_key(text, login.host, port, remote->unknown_key()));
    remote = std::make_unique<sftp_remote>(login, known);
    if (remote->connect() != connect_result::connected)
        throw error(error_kind::other, "no connection to the test's sshd");
    return remote;
}

// The shop's plan and run as the program does them; the seconds of both.
double publish_shop(remote& to, const std::string& shop, const std::string& program,
                    const std::string& target) {
    const std::string manifest_path = program + "veroeffentlicht.txt";
    const auto start = std::chrono::steady_clock::now();
    publish_reading read = read_for_publish(shop, program, target, false);
    const publish_plan plan = make_publish_plan(read.shop.files, read.manifest, "data/img/");
    const publish_job job{shop, manifest_path, std::move(read.shop.files), plan.uploads, {}};
    const double planned = seconds_since(start);
    const publish_outcome outcome =
        run_publish(to, job, read.manifest, [](const publish_progress&) { return true; });
    // The hash cache's save, under way meanwhile, counts too.
    if (read.shop.cache_saved.valid())
        read.shop.cache_saved.get();
    const double taken = seconds_since(start);
    std::fprintf(stderr, "  %zu files sent in %.2f s (of it the plan: %.2f s)\n", outcome.uploaded,
                 taken, planned);
    return taken;
}

// A shop of `products` pictures published before, on the server as the
// manifest says; then its first `changed` pictures changed. Seconds for the
// publish that follows.
double changed_pictures(const sshd_server& server, std::size_t products, std::size_t changed) {
    temp_folder local;
    const std::string shop = local.path() + "shop/", program = local.path() + "program/";
    const std::string name = "/shop" + std::to_string(products);
    const std::string here = server.remote_folder_here() + name + "/";
    for (const std::string& folder : {shop + "data/img", program, here + "data/img"})
        std::filesystem::create_directories(folder);
    const std::string target =
        publish_target(server.user(), "127.0.0.1", server.port(), server.remote_folder() + name);
    publish_manifest manifest{target, {}};
    std::string products_js = "var products=[";
    for (std::size_t n = 0; n < products; ++n) {
        const std::string path = "data/img/" + std::to_string(n) + ".jpg";
        const std::string before = picture_bytes(n, 'a');
        write_bytes(here + path, before);
        write_bytes(shop + path, before);
        manifest.files[path] = {before.size(), sha256_hex(before)};
        products_js += "'" + std::to_string(n) + "|Ein Produkt mit einem Namen|12,00|" +
                       std::to_string(n) + ".jpg|Beschreibung des Produkts',\n";
    }
    products_js += "];";
    for (const std::string& folder : {shop, here})
        write_bytes(folder + "data/products.js", products_js);
    manifest.files["data/products.js"] = {products_js.size(), sha256_hex(products_js)};
    save_publish_manifest(program + "veroeffentlicht.txt", manifest);
    // The files as the last publish left them: of an earlier day, and their
    // hashes kept; then the pictures change.
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shop))
        if (entry.is_regular_file())
            std::filesystem::last_write_time(entry.path(), earlier);
    read_shop_files_cached(shop, program, program + "pruefsummen.txt", false);
    for (std::size_t n = 0; n < changed; ++n)
        write_bytes(shop + "data/img/" + std::to_string(n) + ".jpg", picture_bytes(n, 'b'));
    auto remote =
        connected(server, server.port(), server.remote_folder() + name, program + "known_hosts");
    return publish_shop(*remote, shop, program, target);
}

// A first publish of `pictures` small pictures through `port`.
double first_publish(const sshd_server& server, int port, std::size_t pictures) {
    temp_folder local;
    const std::string shop = local.path() + "shop/", program = local.path() + "program/";
    const std::string name = "/first" + std::to_string(port);
    std::filesystem::create_directories(shop + "data/img");
    std::filesystem::create_directories(program);
    for (std::size_t n = 0; n < pictures; ++n)
        write_bytes(shop + "data/img/" + std::to_string(n) + ".jpg", picture_bytes(n, 'c'));
    write_bytes(shop + "data/products.js", "var products=[];");
    write_bytes(shop + "index.html", "<html></html>");
    auto remote = connected(server, port, server.remote_folder() + name, program + "known_hosts");
    const double taken = publish_shop(
        *remote, shop, program,
        publish_target(server.user(), "127.0.0.1", port, server.remote_folder() + name));
    std::filesystem::remove_all(server.remote_folder_here() + name);
    return taken;
}

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double memory_mb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stod(line.substr(name.size() + 1)) / 1024;
    return 0;
}

// MB the program's peak grows by while it publishes one file of `mb` MB.
double publish_memory(const sshd_server& server, std::size_t mb) {
    temp_folder local;
    const std::string shop = local.path() + "shop/", program = local.path() + "program/";
    std::filesystem::create_directories(shop + "data/img");
    std::filesystem::create_directories(program);
    {
        std::ofstream big(shop + "data/img/1.jpg", std::ios::binary);
        const std::string piece(1 << 20, '\x5a');
        for (std::size_t n = 0; n < mb; ++n)
            big.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    const std::string name = "/memory";
    auto remote =
        connected(server, server.port(), server.remote_folder() + name, program + "known_hosts");
    // The peak starts again from the present size (Linux 4.0 on).
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = memory_mb("VmRSS");
    publish_shop(
        *remote, shop, program,
        publish_target(server.user(), "127.0.0.1", server.port(), server.remote_folder() + name));
    const double peak = memory_mb("VmHWM");
    std::filesystem::remove_all(server.remote_folder_here() + name);
    std::fprintf(stderr, "%zu MB file: %.1f MB before, peak %.1f MB\n", mb, before, peak);
    return peak - before;
}

} // namespace
} // namespace korvana::bench

int main() {
    using namespace korvana;
    using namespace korvana::bench;
    // The shops and the server's folder in memory where the system has a
    // memory file system: the disk's write-back of the set-up's files would
    // fall into the measurements at random.
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    if (const auto why = test::sshd_server::unavailable()) {
        std::fprintf(stderr, "no sshd: %s\n", why->c_str());
        return 0;
    }
    test::sshd_server server;
    bool met = true;

    const double memory = publish_memory(server, 300);

    // Interleaved rounds, each shop first in turn, and the median of the
    // rounds' ratios, so a slow moment of the machine falls on both sides.
    std::vector<double> smalls, larges, ratios;
    for (int round = 0; round < 15; ++round) {
        std::fprintf(stderr, "3,000 changed pictures, shop of 3,000 / 20,000 products:\n");
        double small = 0, large = 0;
        if (round % 2 == 0) {
            small = changed_pictures(server, 3000, 3000);
            large = changed_pictures(server, 20000, 3000);
        } else {
            large = changed_pictures(server, 20000, 3000);
            small = changed_pictures(server, 3000, 3000);
        }
        smalls.push_back(small);
        larges.push_back(large);
        ratios.push_back(large / small);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::fprintf(stderr,
                 "3,000 changed pictures (medians): %.2f s in a shop of 3,000, %.2f s of 20,000; "
                 "ratios %.2f to %.2f\n",
                 median(smalls), median(larges), *std::min_element(ratios.begin(), ratios.end()),
                 *std::max_element(ratios.begin(), ratios.end()));

    std::fprintf(stderr, "first publish of 1,000 pictures, direct / 30 ms round trip:\n");
    const double direct = first_publish(server, server.port(), 1000);
    double delayed = 0;
    {
        test::delayed_link link(server.port(), std::chrono::milliseconds(15));
        delayed = first_publish(server, link.port(), 1000);
    }
    std::fprintf(stderr, "1,000 pictures: %.2f s direct, %.2f s over 30 ms\n", direct, delayed);

    if (goals_wanted()) {
        met &= print_goal("peak memory of publishing a 300 MB file above idle, MB", memory, 64.0);
        met &=
            print_goal("publish of 3,000 changed pictures, plan and run, shop of 20,000 / of 3,000",
                       median(ratios), 1.2);
        met &=
            print_goal("first publish of 1,000 pictures over 30 ms round trip, s", delayed, 40.0);
    }
    return met ? 0 : 1;
}
