#include "publish/publish_run.h"

#include "publish/publish_plan.h"
#include "publish/server_check.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/sha256.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace korvana {
namespace {

std::uint64_t total_size(const std::vector<shop_file>& files) {
    std::uint64_t total = 0;
    for (const shop_file& file : files)
        total += file.size;
    return total;
}

error server_error(const std::string& what, const error& cause, std::size_t done,
                   std::size_t files) {
    return error(error_kind::other, what + "\rMeldung des Servers: " + cause.what() + "\r\r" +
                                        std::to_string(done) + " von " + std::to_string(files) +
                                        " Dateien sind vollständig auf dem Server; die nächste "
                                        "Veröffentlichung setzt dort fort.");
}

// A shop file read in pieces for its upload, its size and digest taken on
// the way: what is recorded is what was sent, should the file have changed
// since the plan was made. Open only while it is read.
class file_reader {
public:
    explicit file_reader(std::string path) : path_(std::move(path)) {}
    ~file_reader() { close(); }
    file_reader(const file_reader&) = delete;
    file_reader& operator=(const file_reader&) = delete;

    std::size_t read(char* buffer, std::size_t size) {
        if (!file_ && size_ == 0 && !(file_ = open_for_reading(path_)))
            throw file_open_error(path_);
        if (!file_)
            return 0;
        const std::size_t n = std::fread(buffer, 1, size, file_);
        if (n < size && std::ferror(file_))
            throw file_open_error(path_);
        hasher_.add(std::string_view(buffer, n));
        size_ += n;
        if (n == 0)
            close();
        return n;
    }
    published_file published() { return {size_, hex_of(hasher_.finish())}; }

private:
    void close() {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }
    std::FILE* file_ = nullptr;
    std::string path_;
    sha256_hasher hasher_;
    std::uint64_t size_ = 0;
};

} // namespace

std::string upload_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name_at) + temp_file_name(std::string_view(path).substr(name_at));
}

namespace {

// The job's uploads with the files the server lost, in the plan's order; the
// leftovers of earlier cuts removed, and the removals of pictures gone there
// already recorded.
std::vector<shop_file> check_server(remote& server, const publish_job& job,
                                    manifest_journal& journal, std::vector<std::string>& removals,
                                    publish_outcome& outcome) {
    std::vector<std::string> paths = job.removals;
    for (const shop_file& file : job.shop)
        paths.push_back(file.path);
    server_listing listing;
    for (const std::string& folder : folders_of(paths)) {
        try {
            listing[folder] = server.list(folder);
        } catch (const error& cause) {
            throw server_error("Der Ordner " + (folder.empty() ? std::string(".") : folder) +
                                   " auf dem Server konnte nicht gelesen werden.",
                               cause, 0, job.uploads.size() + job.removals.size());
        }
    }
    const server_findings found =
        check_listing(listing, job.shop, job.uploads, job.removals, journal.manifest());
    for (const std::string& leftover : found.leftovers) {
        try {
            server.remove(leftover);
        } catch (const error&) {
            // Overwritten by the next upload of its file at the latest.
        }
    }
    for (const std::string& path : found.gone)
        journal.removed(path);
    for (const std::string& path : job.removals)
        if (std::find(found.gone.begin(), found.gone.end(), path) == found.gone.end())
            removals.push_back(path);
    std::vector<shop_file> uploads = job.uploads;
    uploads.insert(uploads.end(), found.lost.begin(), found.lost.end());
    std::stable_sort(uploads.begin(), uploads.end(), [](const shop_file& a, const shop_file& b) {
        return publish_order_of(a.path) < publish_order_of(b.path);
    });
    outcome.lost = found.lost.size();
    return uploads;
}

publish_outcome send_files(remote& server, const std::vector<shop_file>& uploads,
                           const std::vector<std::string>& removals, const publish_job& job,
                           manifest_journal& journal, const publish_progress_report& progress,
                           publish_outcome outcome) {
    publish_progress state;
    state.files = outcome.files = uploads.size() + removals.size();
    state.total = total_size(uploads);

    // Several files at once within a group, the groups one after another.
    for (std::size_t from = 0; from < uploads.size();) {
        std::size_t to = from;
        while (to < uploads.size() &&
               publish_order_of(uploads[to].path) == publish_order_of(uploads[from].path))
            ++to;
        std::vector<std::unique_ptr<file_reader>> readers;
        std::vector<outgoing_file> files;
        // A shop file that cannot be read is said as such, not as the server's.
        std::exception_ptr unreadable;
        for (std::size_t i = from; i < to; ++i) {
            readers.push_back(
                std::make_unique<file_reader>(local_path_of(job.shop_root, uploads[i].path)));
            file_reader& reader = *readers.back();
            files.push_back({upload_name_of(uploads[i].path), uploads[i].path,
                             [&reader, &unreadable](char* buffer, std::size_t size) {
                                 try {
                                     return reader.read(buffer, size);
                                 } catch (const error&) {
                                     unreadable = std::current_exception();
                                     throw;
                                 }
                             }});
        }
        std::vector<std::uint64_t> taken(files.size(), 0);
        bool complete = false;
        try {
            complete = server.send_files(
                files,
                [&](std::size_t i, std::uint64_t bytes) {
                    if (bytes == 0) {
                        state.file = std::max(state.file, from + i + 1);
                        state.path = uploads[from + i].path;
                    }
                    state.done += bytes - taken[i];
                    taken[i] = bytes;
                    return progress(state);
                },
                [&](std::size_t i) {
                    const published_file sent_file = readers[i]->published();
                    state.done += sent_file.size - taken[i];
                    taken[i] = sent_file.size;
                    journal.sent(uploads[from + i].path, sent_file);
                    ++outcome.uploaded;
                });
        } catch (const upload_failure& failure) {
            if (unreadable)
                std::rethrow_exception(unreadable);
            const std::string shown = uploads[from + failure.file].path;
            throw server_error(failure.replacing ? "Die Datei " + shown +
                                                       " konnte auf dem Server nicht ersetzt "
                                                       "werden."
                                                 : "Die Datei " + shown +
                                                       " konnte nicht auf den Server "
                                                       "übertragen werden.",
                               failure, outcome.uploaded, state.files);
        }
        if (!complete)
            return outcome.cancelled = true, outcome;
        from = to;
    }

    for (const std::string& path : removals) {
        ++state.file;
        state.path = path;
        if (!progress(state))
            return outcome.cancelled = true, outcome;
        try {
            server.remove(path);
        } catch (const error& cause) {
            throw server_error("Das Bild " + path + " konnte auf dem Server nicht gelöscht werden.",
                               cause, state.file - 1, state.files);
        }
        journal.removed(path);
        ++outcome.removed;
    }
    return outcome;
}

} // namespace

publish_outcome run_publish(remote& server, const publish_job& job, publish_manifest& manifest,
                            const publish_progress_report& progress) {
    manifest_journal journal(job.manifest_path, manifest);
    publish_outcome outcome;
    try {
        std::vector<std::string> removals;
        const std::vector<shop_file> uploads =
            check_server(server, job, journal, removals, outcome);
        outcome = send_files(server, uploads, removals, job, journal, progress, outcome);
    } catch (...) {
        try {
            journal.finish();
        } catch (const error&) {
            // The journal stays and is read with the manifest next time.
        }
        throw;
    }
    journal.finish();
    return outcome;
}

} // namespace korvana
