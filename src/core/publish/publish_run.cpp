#include "publish/publish_run.h"

#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/sha256.h"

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

publish_outcome run_publish(remote& server, const publish_job& job, publish_manifest& manifest,
                            const publish_progress_report& progress) {
    publish_outcome outcome;
    publish_progress state;
    state.files = job.uploads.size() + job.removals.size();
    state.total = total_size(job.uploads);

    for (const shop_file& file : job.uploads) {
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
        manifest.files[file.path] = sent_file;
        save_publish_manifest(job.manifest_path, manifest);
        ++outcome.uploaded;
    }

    for (const std::string& path : job.removals) {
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
        manifest.files.erase(path);
        save_publish_manifest(job.manifest_path, manifest);
        ++outcome.removed;
    }
    return outcome;
}

} // namespace korvana
