// Several files at once over one SFTP channel: up to four files are under
// way, each with its open, its writes and its close sent without waiting for
// the others' answers, and put in place by posix-rename once its close is
// answered. Answers come in the order of the requests (as OpenSSH sends
// them), so the oldest request is always the one waited for.
#include "sftp_remote.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace korvana {
namespace {

constexpr std::size_t files_at_once = 4;

enum class step { opening, writing, closing, renaming };

struct request {
    std::uint32_t id;
    std::size_t slot;
    step what;
    std::size_t bytes; // of a write
};

// A file under way.
struct slot_state {
    bool active = false;
    std::size_t file = 0;
    std::string temp; // both on the server
    std::string target;
    std::string handle;
    std::uint64_t offset = 0;
    std::uint64_t taken = 0;
    std::size_t writes = 0; // under way
    bool read_all = false;
    bool close_sent = false;
    bool folders_made = false;
};

} // namespace

bool sftp_remote::send_files(const std::vector<outgoing_file>& files,
                             const std::function<bool(std::size_t, std::uint64_t)>& sent,
                             const std::function<void(std::size_t)>& placed) {
    // The old sequence of a replace waits for each step anyway.
    if (!atomic_rename_)
        return remote::send_files(files, sent, placed);
    sftp_channel& sftp = channel();
    std::vector<slot_state> slots(files_at_once);
    std::deque<request> queue;
    std::string chunk(sftp_chunk_size, '\0');
    std::size_t next = 0;
    std::size_t answers = 0;
    bool cancelled = false;
    std::optional<upload_failure> failure;
    const auto stopping = [&] { return cancelled || failure.has_value(); };
    const auto fail_with = [&](const slot_state& s, const sftp_status& status, bool writing,
                               bool replacing) {
        try {
            fail(status, writing);
        } catch (const error& cause) {
            if (!failure)
                failure.emplace(s.file, replacing, cause);
        }
    };
    // What arrived of a file that does not get in place is of no use.
    const auto drop = [&](slot_state& s) {
        sftp.remove(s.temp);
        s.active = false;
    };
    const auto start_file = [&](std::size_t k) {
        slot_state& s = slots[k];
        s = slot_state{};
        s.file = next++;
        s.temp = server_path_of(files[s.file].temp);
        s.target = server_path_of(files[s.file].target);
        if (!sent(s.file, 0)) {
            cancelled = true;
            return;
        }
        s.active = true;
        queue.push_back({sftp.start_open_for_writing(s.temp), k, step::opening, 0});
    };
    // Keeps the file's writes under way; its close follows the last one.
    const auto pump = [&](std::size_t k) {
        slot_state& s = slots[k];
        while (!stopping() && !s.read_all && s.writes < sftp_writes_in_flight) {
            std::size_t n = 0;
            try {
                n = files[s.file].read(chunk.data(), chunk.size());
            } catch (const error& cause) {
                failure.emplace(s.file, false, cause);
                break;
            }
            if (n == 0) {
                s.read_all = true;
                break;
            }
            queue.push_back(
                {sftp.start_write(s.handle, s.offset, {chunk.data(), n}), k, step::writing, n});
            s.offset += n;
            ++s.writes;
        }
        if (!s.close_sent && (s.read_all || stopping())) {
            queue.push_back({sftp.start_close(s.handle), k, step::closing, 0});
            s.close_sent = true;
        }
    };

    try {
        for (;;) {
            for (std::size_t k = 0; k < slots.size(); ++k)
                if (!slots[k].active && next < files.size() && !stopping())
                    start_file(k);
            if (queue.empty())
                break;
            // Now and then the listings under way take what has come.
            if (lister_ && ++answers % 8 == 0)
                lister_->pump();
            const request r = queue.front();
            queue.pop_front();
            slot_state& s = slots[r.slot];
            switch (r.what) {
            case step::opening: {
                sftp_status status;
                s.handle = sftp.opened(r.id, status);
                if (s.handle.empty() && status.code == sftp_code::no_such_file && !s.folders_made) {
                    s.folders_made = true;
                    make_folders_for(s.temp);
                    queue.push_back(
                        {sftp.start_open_for_writing(s.temp), r.slot, step::opening, 0});
                } else if (s.handle.empty()) {
                    fail_with(s, status, true, false);
                    s.active = false;
                } else {
                    pump(r.slot);
                }
                break;
            }
            case step::writing: {
                const sftp_status status = sftp.finish(r.id);
                --s.writes;
                if (!status.ok()) {
                    fail_with(s, status, true, false);
                } else if (!stopping()) {
                    s.taken += r.bytes;
                    cancelled = !sent(s.file, s.taken);
                }
                pump(r.slot);
                break;
            }
            case step::closing: {
                if (const sftp_status status = sftp.finish(r.id); !status.ok())
                    fail_with(s, status, true, false);
                if (stopping())
                    drop(s);
                else
                    queue.push_back(
                        {sftp.start_posix_rename(s.temp, s.target), r.slot, step::renaming, 0});
                break;
            }
            case step::renaming: {
                if (const sftp_status status = sftp.finish(r.id); !status.ok()) {
                    fail_with(s, status, false, true);
                    drop(s);
                } else {
                    s.active = false;
                    placed(s.file);
                }
                break;
            }
            }
        }
    } catch (const upload_failure&) {
        throw;
    } catch (const error& cause) {
        // The connection itself: named after the oldest file under way.
        std::size_t file = next > 0 ? next - 1 : 0;
        for (const slot_state& s : slots)
            if (s.active)
                file = std::min(file, s.file);
        throw upload_failure(file, false, cause);
    }
    if (failure)
        throw *failure;
    return !cancelled;
}

} // namespace korvana
