/*
 * Sends the changed files group by group, adds those the server turns out to have lost, and
 * removes pictures last. run_publish wraps the manifest in a journal and hands it to a
 * publish_steps, whose run() starts the listings, sends the first group and takes the listings
 * before any step that depends on them. found_, outcome_ and state_ carry what one step learned to
 * the next. Each file goes through its own file_reader, whose size and hash are journalled once
 * the file is in place. A cancel travels back as a false return, a failure as an exception.
 */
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
#include <optional>

namespace korvana {
namespace {

std::uint64_t total_size(const std::vector<shop_file>& files) {
    std::uint64_t total = 0;
    for (const shop_file& file : files)
        total += file.size;
    return total;
}

// The common form for failures on the server's side. `done` counts the steps finished so far and
// `files` the whole run, so a stop after 3 of 10 reads "3 von 10 Dateien".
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
        // Opened at the first read, so a group of many files does not hold a handle for each.
        // size_ == 0 keeps a file read to its end from being opened again: a further call finds no
        // file_ and returns 0. An empty file is opened anew by such a call and gives 0 again.
        if (!file_ && size_ == 0 && !(file_ = open_for_reading(path_)))
            throw file_open_error(path_);
        if (!file_)
            return 0;
        const std::size_t n = std::fread(buffer, 1, size, file_);
        // A short count means the end or a failure, and only ferror tells them apart; without it a
        // read error would pass as the end, and the cut-off content would be recorded as the file.
        if (n < size && std::ferror(file_))
            throw file_open_error(path_);
        hasher_.add(std::string_view(buffer, n));
        size_ += n;
        // Closed at the end of the data rather than by the destructor, since the readers of a
        // group live until send returns.
        if (n == 0)
            close();
        return n;
    }
    // For one call after the last read, as it finishes the hash; send makes it when the file is in
    // place.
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

// One run: the listings begin, the files known to have changed go group by
// group while they are under way; with the first group sent the listings
// are taken, and the files the server lost join their groups.
class publish_steps {
public:
    publish_steps(remote& server, const publish_job& job, manifest_journal& journal,
                  const publish_progress_report& progress)
        : server_(server), job_(job), journal_(journal), progress_(progress) {
        // Provisional counts: take_listing corrects them once it knows the lost files and the
        // pictures already gone.
        state_.files = outcome_.files = job.uploads.size() + job.removals.size();
        state_.total = total_size(job.uploads);
    }

    publish_outcome run() {
        start_listing();
        // max_publish_order is itself a group, hence <=. Within a group the known changes go
        // first, then the lost files, so a lost file of group 0 still goes before any upload of
        // group 1.
        for (int group = 0; group <= max_publish_order; ++group) {
            if (!send(of_group(job_.uploads, group)))
                return cancelled();
            // True in the first round only. found_ is set even when the check finds nothing, so
            // the code after this may dereference it. Without uploads in group 0 the listings are
            // taken before anything is sent.
            if (!found_)
                take_listing();
            if (!send(of_group(found_->lost, group)))
                return cancelled();
        }
        return remove_pictures() ? outcome_ : cancelled();
    }

private:
    static std::vector<shop_file> of_group(const std::vector<shop_file>& files, int group) {
        std::vector<shop_file> part;
        for (const shop_file& file : files)
            if (publish_order_of(file.path) == group)
                part.push_back(file);
        return part;
    }

    publish_outcome cancelled() {
        outcome_.cancelled = true;
        return outcome_;
    }

    // The shop's own folder has the empty name and is shown as ".".
    error listing_error(const listing_failure& failure) const {
        return server_error("Der Ordner " +
                                (failure.folder.empty() ? std::string(".") : failure.folder) +
                                " auf dem Server konnte nicht gelesen werden.",
                            failure, outcome_.uploaded, state_.files);
    }

    // Every folder the shop's files and the pictures to remove lie in.
    void start_listing() {
        try {
            server_.start_listing(folders_of(job_.removals, job_.shop));
        } catch (const listing_failure& failure) {
            throw listing_error(failure);
        }
    }

    // The leftovers of earlier cuts removed, the removals of pictures gone
    // there already recorded, the lost files counted in.
    void take_listing() {
        server_listing listing;
        try {
            // A server that lists beside the uploads reports an unreadable folder only here, so
            // the failure is translated here as well as in start_listing.
            listing = server_.listed();
        } catch (const listing_failure& failure) {
            throw listing_error(failure);
        }
        // The findings hold copies of paths, not views, so `listing` may end with this method.
        found_ =
            check_listing(listing, job_.shop, job_.uploads, job_.removals, journal_.manifest());
        for (const std::string& leftover : found_->leftovers) {
            try {
                server_.remove(leftover);
            } catch (const error&) {
                // Overwritten by the next upload of its file at the latest.
            }
        }
        for (const std::string& path : found_->gone)
            journal_.removed(path);
        outcome_.lost = found_->lost.size();
        // With 5 uploads, 2 lost files and 4 removals of which 1 is gone already, 5 + 2 + 4 - 1 =
        // 10 files.
        state_.files = outcome_.files =
            job_.uploads.size() + outcome_.lost + job_.removals.size() - found_->gone.size();
        state_.total += total_size(found_->lost);
    }

    // Several files of one group at once; false when cancelled.
    bool send(const std::vector<shop_file>& uploads) {
        if (uploads.empty())
            return true;
        // Where this batch starts in the whole run: after 3 files `from` is 3, and the batch's
        // file 0 is reported as file 4.
        const std::size_t from = sent_;
        sent_ += uploads.size();
        // Held by pointer because each lambda below keeps a reference to its reader, which must
        // not move while the vector grows.
        std::vector<std::unique_ptr<file_reader>> readers;
        std::vector<outgoing_file> files;
        // A shop file that cannot be read is said as such, not as the server's.
        std::exception_ptr unreadable;
        for (const shop_file& upload : uploads) {
            readers.push_back(
                std::make_unique<file_reader>(local_path_of(job_.shop_root, upload.path)));
            file_reader& reader = *readers.back();
            files.push_back({upload_name_of(upload.path), upload.path,
                             [&reader, &unreadable](char* buffer, std::size_t size) {
                                 try {
                                     return reader.read(buffer, size);
                                 } catch (const error&) {
                                     // Kept before it passes through send_files, because
                                     // remote::send_files turns any error of an upload into an
                                     // upload_failure, and the cause could no longer be told from
                                     // the server's.
                                     unreadable = std::current_exception();
                                     throw;
                                 }
                             }});
        }
        std::vector<std::uint64_t> taken(files.size(), 0);
        try {
            return server_.send_files(
                files,
                [&](std::size_t i, std::uint64_t bytes) {
                    if (bytes == 0) {
                        // Files under way at once may start out of order; max keeps the number
                        // shown from going back.
                        state_.file = std::max(state_.file, from + i + 1);
                        state_.path = uploads[i].path;
                    }
                    // Only the change since the file's last report is added: 300, then 500, adds
                    // 200. Should a report be lower, the unsigned difference wraps and the sum
                    // still comes out right.
                    state_.done += bytes - taken[i];
                    taken[i] = bytes;
                    return progress_(state_);
                },
                [&](std::size_t i) {
                    const published_file sent_file = readers[i]->published();
                    // Makes up what the last report fell short of: 900 reported of 1000 bytes adds
                    // 100.
                    state_.done += sent_file.size - taken[i];
                    taken[i] = sent_file.size;
                    // Recorded only now that the file stands under its final name, so the journal
                    // does not name one that is still temporary.
                    journal_.sent(uploads[i].path, sent_file);
                    ++outcome_.uploaded;
                });
        } catch (const upload_failure& failure) {
            if (unreadable)
                std::rethrow_exception(unreadable);
            // The index fits `uploads` too, as `files` was filled from it in the same order.
            const std::string shown = uploads[failure.file].path;
            throw server_error(failure.replacing ? "Die Datei " + shown +
                                                       " konnte auf dem Server nicht ersetzt "
                                                       "werden."
                                                 : "Die Datei " + shown +
                                                       " konnte nicht auf den Server "
                                                       "übertragen werden.",
                               failure, outcome_.uploaded, state_.files);
        }
    }

    bool remove_pictures() {
        for (const std::string& path : job_.removals) {
            // take_listing has already recorded this picture as removed and left it out of
            // state_.files, so it must not be counted here.
            if (std::find(found_->gone.begin(), found_->gone.end(), path) != found_->gone.end())
                continue;
            // Goes on from the number send reached: after 7 files sent the first removal is 8, and
            // state_.file - 1 in the error below is the 7 steps finished.
            ++state_.file;
            state_.path = path;
            if (!progress_(state_))
                return false;
            try {
                server_.remove(path);
            } catch (const error& cause) {
                throw server_error("Das Bild " + path +
                                       " konnte auf dem Server nicht gelöscht werden.",
                                   cause, state_.file - 1, state_.files);
            }
            journal_.removed(path);
            ++outcome_.removed;
        }
        return true;
    }

    remote& server_;
    const publish_job& job_;
    manifest_journal& journal_;
    const publish_progress_report& progress_;
    publish_progress state_;
    publish_outcome outcome_;
    std::optional<server_findings> found_;
    std::size_t sent_ = 0; // files handed to send_files so far
};

} // namespace

publish_outcome run_publish(remote& server, const publish_job& job, publish_manifest& manifest,
                            const publish_progress_report& progress) {
    manifest_journal journal(job.manifest_path, manifest);
    publish_outcome outcome;
    try {
        outcome = publish_steps(server, job, journal, progress).run();
    } catch (...) {
        try {
            // Finished after a failure too, so the steps already done reach the manifest. An error
            // here gives way to the one that stopped the run.
            journal.finish();
        } catch (const error&) {
            // The journal stays and is read with the manifest next time.
        }
        throw;
    }
    // Reached after a cancel as well; here a failure to finish does go to the caller.
    journal.finish();
    return outcome;
}

} // namespace korvana
