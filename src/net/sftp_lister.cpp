/*
 * Lists several folders at once over one channel, each going through open, reads and close.
 * Requests wait in queue_ in the order sent, and take() handles an answer and queues what follows
 * from it. pump() does this only for answers already here, while listed() waits for the rest and
 * moves the results out, in the order of the paths.
 */
#include "sftp_lister.h"

namespace korvana {

sftp_lister::sftp_lister(sftp_channel& channel, const std::vector<std::string>& paths)
    : channel_(channel), folders_(paths.size()) {
    for (std::size_t k = 0; k < paths.size(); ++k)
        queue_.push_back({channel_.start_open_folder(paths[k]), k, step::opening});
}

void sftp_lister::pump() {
    // Stops at the first unanswered request; later answers stay filed in the channel.
    while (!queue_.empty() && channel_.answered(queue_.front().id)) {
        const request r = queue_.front();
        queue_.pop_front();
        take(r);
    }
}

std::vector<folder_entries> sftp_lister::listed() {
    while (!queue_.empty()) {
        const request r = queue_.front();
        queue_.pop_front();
        take(r);
    }
    std::vector<folder_entries> found;
    for (folder_state& folder : folders_)
        found.push_back(std::move(folder.found));
    return found;
}

// The server answers each read with the next part of the listing, and the
// end with EOF, to every read after it too; then the folder is closed.
void sftp_lister::take(const request& r) {
    folder_ = r.folder;
    folder_state& f = folders_[r.folder];
    switch (r.what) {
    case step::opening:
        // On a failure the handle is empty: no read or close follows, and the status stays with
        // the folder.
        f.handle = channel_.opened(r.id, f.found.status);
        for (; !f.handle.empty() && f.reads < sftp_folder_reads_in_flight; ++f.reads)
            queue_.push_back({channel_.start_read_folder(f.handle), r.folder, step::reading});
        break;
    case step::reading: {
        --f.reads;
        // Kept apart from the folder's status, so that a normal end does not show as a failure.
        sftp_status status;
        if (channel_.read_names(r.id, f.found.entries, status)) {
            if (!f.ended) {
                queue_.push_back({channel_.start_read_folder(f.handle), r.folder, step::reading});
                ++f.reads;
            }
        } else if (!f.ended) {
            // Only the first end counts. With two reads under way, the first EOF leaves one, and
            // the second brings the count to 0 and sends the single close.
            f.ended = true;
            if (status.code != sftp_code::eof)
                f.found.status = status;
        }
        if (f.ended && f.reads == 0)
            queue_.push_back({channel_.start_close(f.handle), r.folder, step::closing});
        break;
    }
    case step::closing:
        channel_.finish(r.id);
        break;
    }
}

} // namespace korvana
