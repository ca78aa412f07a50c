#include "check/shop_check.h"

#include "catalogue/list_lines.h"
#include "catalogue/price_forms.h"
#include "catalogue/record_checks.h"
#include "catalogue/records.h"
#include "catalogue/references.h"
#include "check/html_check.h"
#include "check/jpeg_header.h"
#include "pictures/picture_file.h"
#include "publish/publish_plan.h"
#include "publish/shop_files.h"
#include "store/codec.h"
#include "store/error.h"

#include <algorithm>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace korvana {
namespace {

// Runs `work(i)` for i in [0, count) on a few threads, counting each in
// `progress.done`; stops early when the check is cancelled. The first error
// a call raised is raised again once all threads have ended.
template <typename Work>
void for_each_shared(std::size_t count, check_progress& progress, Work work) {
    constexpr std::size_t chunk = 64;
    const std::size_t threads = check_threads();
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    const auto run = [&] {
        for (;;) {
            const std::size_t start = next.fetch_add(chunk);
            if (start >= count || progress.cancel)
                return;
            const std::size_t end = std::min(start + chunk, count);
            try {
                for (std::size_t i = start; i < end; ++i)
                    work(i);
            } catch (...) {
                const std::lock_guard lock(failure_mutex);
                if (!failure)
                    failure = std::current_exception();
                progress.cancel = true;
            }
            progress.done += end - start;
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < std::min(threads, count / chunk + 1); ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

void begin(check_progress& progress, check_step step, std::size_t total) {
    progress.done = 0;
    progress.total = total;
    progress.step = step;
}

class check_run {
public:
    check_run(const check_input& input, check_progress& progress, file_hashes& hashes)
        : in_(input), progress_(progress), hashes_(hashes) {}

    std::vector<finding> run() {
        // The shop's folders are walked while the pictures are read.
        std::future<std::vector<std::string>> published;
        if (in_.manifest)
            published = std::async(std::launch::async, published_paths, shop_root(in_.data_dir),
                                   in_.program_dir);
        check_records();
        if (!progress_.cancel)
            check_pictures();
        if (!progress_.cancel)
            check_texts();
        if (in_.manifest) {
            const std::vector<std::string> files = published.get();
            if (!progress_.cancel)
                check_published(files);
        }
        return std::move(findings_);
    }

private:
    finding_place product_place(int index) const { return {place_kind::product, index, {}}; }

    std::string product_where(int index) const {
        const product_record record = split_product_record(in_.products.get(index));
        return product_place_name(record.number, record.name);
    }

    void add(check_rule rule, finding_place place, std::string where,
             std::initializer_list<std::string_view> details = {}) {
        findings_.push_back(
            {rule, std::move(place), std::move(where), rule_message(rule, details)});
    }

    void add_file(check_rule rule, const std::string& path,
                  std::initializer_list<std::string_view> details = {}) {
        add(rule, {place_kind::file, -1, path}, path, details);
    }

    void check_records() {
        begin(progress_, check_step::products, static_cast<std::size_t>(in_.products.count()));
        const list_lines categories(in_.category_keys);
        for (const faulty_product& fault : find_faulty_products(in_.products, categories)) {
            const product_record record = split_product_record(in_.products.get(fault.index));
            const std::string where = product_place_name(record.number, record.name);
            if (fault.missing_category && record.cat.empty())
                add(check_rule::no_category, product_place(fault.index), where);
            else if (fault.missing_category)
                add(check_rule::missing_category, product_place(fault.index), where,
                    {cp1252_to_utf8(record.cat)});
            if (fault.duplicate_number)
                add(check_rule::shared_number, product_place(fault.index), where,
                    {cp1252_to_utf8(record.number)});
        }
        for (int i = 0; i < in_.products.count(); ++i)
            check_price(i);
        progress_.done = progress_.total.load();
    }

    // The price must read as one of the shop's price forms.
    void check_price(int index) {
        const product_record record = split_product_record(in_.products.get(index));
        if (record.price.find_first_not_of(" \t") == std::string::npos)
            add(check_rule::no_price, product_place(index), product_where(index));
        else if (!parse_price(record.price))
            add(check_rule::not_a_price, product_place(index), product_where(index),
                {cp1252_to_utf8(record.price)});
    }

    // A picture's file, read on one of the threads; what was found there is
    // kept for the publishing step.
    struct picture_job {
        int product;
        std::string name;       // below the shop root; empty when found in another letter case
        std::string other_case; // the path of a file found in another letter case
        file_stamp stamp;
        std::optional<jpeg_size> header;
        bool gone = false;     // removed since the folder was read
        bool compared = false; // its hash compared with the manifest's
        bool changed = false;  // and found different
    };

    struct picture_name {
        int product;
        std::string name; // "<number>.jpg"
        bool waiting;     // its picture waits for the save
    };

    // The picture file names of the products whose numbers can name one.
    std::vector<picture_name> picture_names() const {
        std::unordered_set<std::string> waiting;
        for (const std::string& number : in_.waiting_pictures)
            waiting.insert(product_number_key(number));
        std::vector<picture_name> names;
        names.reserve(static_cast<std::size_t>(in_.products.count()));
        for (int i = 0; i < in_.products.count(); ++i) {
            const std::string_view number = product_number_of(in_.products.get(i));
            if (names_picture_file(number))
                names.push_back({i, text_to_path(number) + ".jpg",
                                 !waiting.empty() && waiting.contains(product_number_key(number))});
        }
        return names;
    }

    // A picture the manifest lists with its size is read once: its header
    // comes from the first piece its hash is taken from.
    void read_picture(picture_job& job) {
        const std::string path = job.name.empty() ? job.other_case : local_path_of(root_, job.name);
        if (!job.name.empty()) { // found in the listing: stamped here
            const std::optional<file_stamp> stamp = stamp_of(path);
            job.gone = !stamp;
            if (job.gone)
                return;
            job.stamp = *stamp;
        }
        if (in_.manifest && !job.name.empty()) {
            const auto last = in_.manifest->files.find(job.name);
            if (last != in_.manifest->files.end() && last->second.size == job.stamp.size) {
                std::optional<std::string> sha256 = hashes_.known(path, job.stamp);
                if (sha256)
                    job.header = jpeg_size_of_file(path);
                else if (!(sha256 = hash_picture(path, job)))
                    return; // unreadable
                job.compared = true;
                job.changed = *sha256 != last->second.sha256;
                return;
            }
        }
        job.header = jpeg_size_of_file(path);
    }

    // The picture's hash and header from one read; kept for the next check.
    std::optional<std::string> hash_picture(const std::string& path, picture_job& job) {
        bool whole = false;
        file_digest digest;
        try {
            digest = digest_of_file(path, [&](std::string_view first) {
                job.header = jpeg_size_of(first);
                whole = first.size() < digest_piece_size;
            });
        } catch (const error&) {
            job.header.reset(); // found as unreadable
            return std::nullopt;
        }
        if (!job.header && !whole) // a frame header beyond the first piece
            job.header = jpeg_size_of_file(path);
        // Changed while it was read: its hash belongs to no stamp.
        if (digest.size == job.stamp.size)
            hashes_.remember(path, job.stamp, digest.sha256);
        return std::move(digest.sha256);
    }

    void check_pictures() {
        const std::string folder = picture_folder(in_.data_dir);
        const std::string below_root = picture_folder_of(in_.data_dir);
        // The folder is read while the products' picture names are worked out;
        // the pictures are stamped as they are read, on the threads that read.
        auto listing = std::async(std::launch::async, file_names_in, folder);
        const std::vector<picture_name> names = picture_names();
        const std::vector<std::string> files = listing.get(); // sorted

        std::vector<bool> matched(files.size()); // named by a product exactly
        jobs_.reserve(names.size());
        for (const picture_name& picture : names) {
            const int i = picture.product;
            if (picture.waiting)
                continue;
            const auto found = std::lower_bound(files.begin(), files.end(), picture.name);
            if (found != files.end() && *found == picture.name) {
                matched[static_cast<std::size_t>(found - files.begin())] = true;
                // As the publishing step names it, for the hashes kept.
                jobs_.push_back({i, below_root + picture.name, {}, {}, {}});
            } else if (const auto stamp = stamp_of(folder + picture.name)) {
                // Another letter case, where the file system ignores it.
                jobs_.push_back({i, {}, folder + picture.name, *stamp, {}});
            } else {
                add(check_rule::missing_picture, product_place(i), product_where(i));
            }
        }

        begin(progress_, check_step::pictures, jobs_.size());
        for_each_shared(jobs_.size(), progress_, [&](std::size_t j) { read_picture(jobs_[j]); });
        if (progress_.cancel)
            return;
        if (in_.manifest)
            pictures_read_.reserve(jobs_.size());
        for (const picture_job& job : jobs_) {
            if (job.gone) {
                add(check_rule::missing_picture, product_place(job.product),
                    product_where(job.product));
                continue;
            }
            judge_picture(job);
            if (in_.manifest && !job.name.empty())
                pictures_read_.emplace(job.name, &job);
        }
        find_pictures_without_product(files, matched, names, below_root);
    }

    // The picture files no product names, its number compared as numbers
    // compare (letter case, blanks); most are named exactly and need no look.
    void find_pictures_without_product(const std::vector<std::string>& files,
                                       const std::vector<bool>& matched,
                                       const std::vector<picture_name>& names,
                                       const std::string& below_root) {
        std::vector<std::size_t> others;
        std::unordered_set<std::string> unnamed; // their keys
        for (std::size_t f = 0; f < files.size(); ++f)
            if (!matched[f] && is_picture_name(files[f])) {
                others.push_back(f);
                unnamed.insert(product_number_key(files[f]));
            }
        for (std::size_t n = 0; n < names.size() && !unnamed.empty(); ++n)
            unnamed.erase(product_number_key(names[n].name));
        for (const std::size_t f : others)
            if (unnamed.contains(product_number_key(files[f])))
                add_file(check_rule::picture_without_product, below_root + files[f]);
    }

    static bool is_picture_name(std::string_view name) {
        return name.size() > 4 && !name.starts_with('.') && name.ends_with(".jpg");
    }

    // The product's place is named only for a finding: most pictures have none.
    void judge_picture(const picture_job& job) {
        if (!job.header) {
            add(check_rule::unreadable_picture, product_place(job.product),
                product_where(job.product));
            return;
        }
        const jpeg_size has = *job.header;
        if (has.width != static_cast<std::uint32_t>(in_.image_width) ||
            has.height != static_cast<std::uint32_t>(in_.image_height))
            add(check_rule::wrong_picture_size, product_place(job.product),
                product_where(job.product),
                {std::to_string(has.width), std::to_string(has.height),
                 std::to_string(in_.image_width), std::to_string(in_.image_height)});
        const std::uint64_t size = job.stamp.size;
        if (size > oversized_picture_bytes(has.width, has.height))
            add(check_rule::oversized_picture, product_place(job.product),
                product_where(job.product),
                {std::to_string((size + 1023) / 1024), std::to_string(has.width),
                 std::to_string(has.height),
                 std::to_string((usual_picture_bytes(has.width, has.height) + 1023) / 1024)});
    }

    void check_texts() {
        begin(progress_, check_step::texts, shop_text_count);
        const std::string root = shop_root(in_.data_dir);
        for (std::size_t t = 0; t < shop_text_count; ++t) {
            const finding_place place{place_kind::text, static_cast<int>(t), {}};
            const std::string where(text_page_table[t].name);
            for (const std::string& tag : unclosed_tags(in_.texts[t]))
                add(check_rule::unclosed_tag, place, where, {cp1252_to_utf8(tag)});
            for (const std::string& link : shop_links(in_.texts[t])) {
                const std::string file = root + text_to_path(linked_file(link));
                if (!file_exists(file) && !folder_exists(file))
                    add(check_rule::dead_link, place, where, {cp1252_to_utf8(link)});
            }
            ++progress_.done;
        }
    }

    // Every published file against the manifest. The pictures' stamps and
    // hashes are those of the pictures' step; the other files are stamped and,
    // where the size matches, hashed here.
    void check_published(const std::vector<std::string>& files) {
        std::vector<std::optional<check_rule>> verdicts(files.size());
        begin(progress_, check_step::publishing, files.size());
        const publish_manifest& manifest = *in_.manifest;
        for_each_shared(files.size(), progress_, [&](std::size_t i) {
            const auto last = manifest.files.find(files[i]);
            if (last == manifest.files.end()) {
                verdicts[i] = check_rule::not_published;
                return;
            }
            if (const auto read = pictures_read_.find(files[i]); read != pictures_read_.end()) {
                const picture_job& picture = *read->second;
                if (!picture.header)
                    return; // found unreadable
                if (picture.stamp.size != last->second.size || picture.changed)
                    verdicts[i] = check_rule::changed_since_published;
                if (picture.compared || verdicts[i])
                    return;
            }
            const std::string path = local_path_of(root_, files[i]);
            const std::optional<file_stamp> stamp = stamp_of(path);
            if (!stamp)
                return; // gone since the folder was read
            if (last->second.size != stamp->size ||
                last->second.sha256 != hashes_.sha256_of(path, *stamp))
                verdicts[i] = check_rule::changed_since_published;
        });
        if (progress_.cancel)
            return;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (verdicts[i])
                add_file(*verdicts[i], files[i]);
    }

    const check_input& in_;
    check_progress& progress_;
    file_hashes& hashes_;
    std::vector<finding> findings_;
    const std::string root_ = shop_root(in_.data_dir);
    std::vector<picture_job> jobs_;
    // With a manifest: the pictures read, by their paths below the root.
    std::unordered_map<std::string_view, const picture_job*> pictures_read_;
};

} // namespace

std::string_view check_step_name(check_step step) {
    switch (step) {
    case check_step::products:
        return "Produkte";
    case check_step::pictures:
        return "Bilder";
    case check_step::texts:
        return "Texte";
    case check_step::publishing:
        return "Veröffentlichung";
    case check_step::done:
        break;
    }
    return "";
}

std::size_t check_threads() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

check_result check_shop(const check_input& input, check_progress& progress, file_hashes& hashes) {
    check_result result;
    result.findings = check_run(input, progress, hashes).run();
    result.cancelled = progress.cancel;
    sort_findings(result.findings);
    progress.step = check_step::done;
    return result;
}

} // namespace korvana
