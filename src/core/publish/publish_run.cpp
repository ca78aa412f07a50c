#include "publish/publish_run.h"

#include "publish/publish_plan.h"
#include "publish/server_check.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/sha256.h"

#include <algorithm>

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
// since the plan was made.
class file_reader {
public:
    explicit file_reader(const std::string& path) : file_(open_for_reading(path)), path_(path) {
        if (!file_)
            throw file_open_error(path);
    }
    ~file_reader() { std::fclose(file_); }
    file_reader(const file_reader&) = delete;
    file_reader& operator=(const file_reader&) = delete;

    std::size_t read(char* buffer, std::size_t size) {
        const std::size_t n = std::fread(buffer, 1, size, file_);
        if (n < size && std::ferror(file_))
            throw file_open_error(path_);
        hasher_.add(std::string_view(buffer, n));
        size_ += n;
        return n;
    }
    published_file published() { return {size_, hex_of(hasher_.finish())}; }

private:
    std::FILE* file_;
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

    for (const shop_file& file : uploads) {
        ++state.file;
        state.path = file.path;
        if (!progress(state))
            return outcome.cancelled = true, outcome;
        file_reader reader(local_path_of(job.shop_root, file.path));
        const std::uint64_t before = state.done;
        const std::string shown = file.path;
        const std::size_t done = state.file - 1;
        bool sent = false;
        try {
            sent = server.upload(
                upload_name_of(file.path),
                [&](char* buffer, std::size_t size) { return reader.read(buffer, size); },
                [&](std::uint64_t bytes_sent) {
                    state.done = before + bytes_sent;
                    return progress(state);
                });
        } catch (const error& cause) {
            throw server_error("Die Datei " + shown +
                                   " konnte nicht auf den Server übertragen "
                                   "werden.",
                               cause, done, state.files);
        }
        if (!sent)
            return outcome.cancelled = true, outcome;
        try {
            server.replace(upload_name_of(file.path), file.path);
        } catch (const error& cause) {
            throw server_error("Die Datei " + shown +
                                   " konnte auf dem Server nicht ersetzt "
                                   "werden.",
                               cause, done, state.files);
        }
        const published_file sent_file = reader.published();
        state.done = before + sent_file.size;
        journal.sent(file.path, sent_file);
        ++outcome.uploaded;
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
