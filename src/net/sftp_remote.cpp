/*
 * Publishes files over one SSH connection: it writes them, puts them in place, removes and lists
 * them through SFTP channels. connect() has to succeed first, since it opens the channel, looks
 * for the posix-rename extension and resolves the root that is put before the callers' paths. An
 * upload goes to the name it is given, and replace() moves it onto its final name. A listing begun
 * with start_listing() runs over a second channel until listed() collects it, or through the base
 * class where no second channel opens. fail() turns a refused status into an error with a German
 * text.
 */
#include "sftp_remote.h"

#include "net_texts.h"
#include "publish/publish_settings.h"
#include "store/error.h"

#include <deque>
#include <utility>

namespace korvana {
namespace {

// A key file wins over the agent, and the password is used when neither is set: with both a key
// file and `agent` given, the kind is key_file.
ssh_login ssh_login_of(const sftp_login& login) {
    ssh_login ssh{login.host,     login.port,       login.user,    ssh_login_kind::password,
                  login.key_file, login.passphrase, login.password};
    if (!login.key_file.empty())
        ssh.kind = ssh_login_kind::key_file;
    else if (login.agent)
        ssh.kind = ssh_login_kind::agent;
    return ssh;
}

// The old file's name while the new one takes its place, where the server
// cannot replace in one step.
std::string replaced_name_of(const std::string& temp) {
    // Swaps the last three characters, so "index.html.new" gives "index.html.old"; the name has to
    // end in a suffix of that length.
    return temp.substr(0, temp.size() - 3) + "old";
}

std::string with_detail(const char* german, const std::string& detail) {
    return std::string(german) + (detail.empty() ? "" : " (" + detail + ")");
}

} // namespace

sftp_remote::sftp_remote(const sftp_login& login, std::string known_hosts_path)
    : folder_(login.folder), connection_(ssh_login_of(login), std::move(known_hosts_path)) {}

// Members go in the reverse order of their declaration: the lister before the channel it refers
// to, and both channels before the connection whose session they use.
sftp_remote::~sftp_remote() = default;

connect_result sftp_remote::connect(const keep_waiting& go_on) {
    const connect_result result = connection_.connect(go_on);
    if (result != connect_result::connected)
        return result;
    // find_root() asks the server through this channel, so it has to exist before that call.
    channel_ = std::make_unique<sftp_channel>(connection_.session());
    atomic_rename_ = channel_->has_extension("posix-rename@openssh.com");
    find_root();
    return result;
}

// channel_ stays null until connect() has logged in; an operation called too early ends in this
// error instead of a null access.
sftp_channel& sftp_remote::channel() {
    if (!channel_)
        throw error(error_kind::other, "Keine Verbindung zum Server " + connection_.server() + ".");
    return *channel_;
}

// "htdocs", "~/htdocs", "~" lie below the home the server names for ".".
void sftp_remote::find_root() {
    std::string folder = remote_folder_form(folder_);
    if (!folder.empty() && folder.front() == '/') {
        root_ = folder;
        return;
    }
    sftp_status status;
    const std::string home = channel().real_path(".", status);
    if (!status.ok())
        throw error(
            error_kind::other,
            with_detail("Der Server nennt den Ordner des Benutzers nicht.", status.message));
    // With the home "/home/shop", "htdocs" gives "/home/shop/htdocs"; with the home "/" it gives
    // "/htdocs", without a doubled slash.
    root_ = folder.empty() ? home : home + (home.back() == '/' ? "" : "/") + folder;
}

std::string sftp_remote::server_path_of(const std::string& path) const {
    return root_ + (root_.back() == '/' ? "" : "/") + path;
}

// Every branch throws, so callers test ok() first. `writing` matters only for the general failure
// code, where a refused write gets a text of its own.
void sftp_remote::fail(const sftp_status& status, bool writing) const {
    switch (status.code) {
    case sftp_code::no_such_file:
        throw error(error_kind::other,
                    with_detail("Datei oder Ordner nicht gefunden", status.message));
    case sftp_code::permission_denied:
        throw error(error_kind::other, with_detail("Zugriff verweigert", status.message));
    case sftp_code::failure:
        if (writing)
            throw error(error_kind::other, refused_write_text(status.message));
        throw error(error_kind::other,
                    with_detail("Der Server hat den Vorgang abgelehnt", status.message));
    case sftp_code::op_unsupported:
        throw error(error_kind::other,
                    with_detail("Der Server unterstützt diesen Vorgang nicht", status.message));
    default:
        throw error(error_kind::other,
                    "Der Server meldet den Fehler " +
                        std::to_string(static_cast<std::uint32_t>(status.code)) +
                        (status.message.empty() ? "." : " (" + status.message + ")."));
    }
}

// Every folder on the way, from the top; those there already refuse.
void sftp_remote::make_folders_for(const std::string& server_path) {
    // The search starts behind the leading slash, and the last part is left out as the file's
    // name: "/www/a/b.html" makes "/www", then "/www/a". Results are ignored here; a folder that
    // is really missing shows when the file is opened again.
    for (std::size_t slash = server_path.find('/', 1); slash != std::string::npos;
         slash = server_path.find('/', slash + 1))
        channel().make_folder(server_path.substr(0, slash));
}

bool sftp_remote::upload(const std::string& path, const upload_reader& read,
                         const std::function<bool(std::uint64_t)>& sent) {
    const std::string target = server_path_of(path);
    sftp_channel& sftp = channel();
    sftp_status status;
    std::string handle = sftp.open_for_writing(target, status);
    // Folders are made only after the server has reported a missing path, so a file whose folder
    // exists costs no extra round trips.
    if (handle.empty() && status.code == sftp_code::no_such_file) {
        make_folders_for(target);
        handle = sftp.open_for_writing(target, status);
    }
    if (handle.empty())
        fail(status, true);

    std::deque<std::pair<std::uint32_t, std::size_t>> in_flight;
    std::string chunk(sftp_chunk_size, '\0');
    // `offset` counts the bytes sent, `taken` those answered. With full reads, 70000 bytes go out
    // as 32768, 32768 and 4464 at the offsets 0, 32768 and 65536, while `taken` follows answer by
    // answer.
    std::uint64_t offset = 0;
    std::uint64_t taken = 0;
    bool read_all = false;
    bool cancelled = false;
    sftp_status refused;
    for (;;) {
        // Writes go out until the window is full or the reader returns 0; only then is an answer
        // waited for. After a cancel or a refusal nothing more is read, but the loop still
        // collects the answers of all writes under way.
        const bool stopping = cancelled || !refused.ok();
        if (!read_all && !stopping && in_flight.size() < sftp_writes_in_flight) {
            const std::size_t n = read(chunk.data(), chunk.size());
            if (n == 0) {
                read_all = true;
            } else {
                in_flight.emplace_back(sftp.start_write(handle, offset, {chunk.data(), n}), n);
                offset += n;
            }
            continue;
        }
        if (in_flight.empty())
            break;
        const auto [id, size] = in_flight.front();
        in_flight.pop_front();
        const sftp_status written = sftp.finish(id);
        // The first refusal is the one reported; later ones do not replace it.
        if (!written.ok() && refused.ok())
            refused = written;
        taken += size;
        if (refused.ok() && !cancelled && !sent(taken))
            cancelled = true;
    }
    // A refused close fails the upload even when each write was accepted.
    const sftp_status closed = sftp.close(handle);
    if (cancelled || !refused.ok() || !closed.ok())
        sftp.remove(target); // what arrived of it is of no use
    // A cancel goes before a refusal: if a write is refused after the cancel, the caller still
    // gets false and no error.
    if (cancelled)
        return false;
    if (!refused.ok())
        fail(refused, true);
    if (!closed.ok())
        fail(closed, true);
    return true;
}

// Without posix-rename, SFTP as OpenSSH serves it (protocol 3) does not rename
// over an existing file, so the old file steps aside first and goes once the
// new one stands. There may be no old file, nor a left-over one.
void sftp_remote::replace(const std::string& from, const std::string& to) {
    sftp_channel& sftp = channel();
    const std::string temp = server_path_of(from);
    const std::string target = server_path_of(to);
    if (atomic_rename_) {
        if (const sftp_status status = sftp.posix_rename(temp, target); !status.ok())
            fail(status, false);
        return;
    }
    const std::string old = server_path_of(replaced_name_of(from));
    sftp.remove(old);
    sftp.rename(target, old);
    // Only this rename decides. The calls around it may be refused simply because there is no file
    // under that name, so their results are ignored.
    if (const sftp_status status = sftp.rename(temp, target); !status.ok())
        fail(status, false);
    sftp.remove(old);
}

void sftp_remote::remove(const std::string& path) {
    if (const sftp_status status = channel().remove(server_path_of(path)); !status.ok())
        fail(status, false);
}

// A missing folder gives nullopt, an existing one without files an empty vector. Entries that are
// not files are left out.
std::optional<std::vector<remote_file>> sftp_remote::files_of(const folder_entries& found) const {
    if (found.status.code == sftp_code::no_such_file)
        return std::nullopt;
    if (!found.status.ok())
        fail(found.status, false);
    std::vector<remote_file> files;
    for (const sftp_entry& entry : found.entries)
        if (entry.is_file)
            files.push_back({entry.name, entry.size});
    return files;
}

std::optional<std::vector<remote_file>> sftp_remote::list(const std::string& folder) {
    return files_of(sftp_lister(channel(), {server_path_of(folder)}).listed().front());
}

void sftp_remote::start_listing(const std::vector<std::string>& folders) {
    // The lister refers to the channel, so it goes first. With lister_ empty, listed() turns to
    // the base class, which the fallback below relies on.
    lister_.reset();
    listing_channel_.reset();
    std::vector<std::string> paths;
    for (const std::string& folder : folders)
        paths.push_back(server_path_of(folder));
    try {
        listing_channel_ = std::make_unique<sftp_channel>(connection_.session());
    } catch (const error&) {
        // A server that gives one channel only: listed at once over it.
        remote::start_listing(folders);
        return;
    }
    // Kept in the order of the paths, so that an index in the lister's results finds its folder
    // here.
    listing_folders_ = folders;
    try {
        lister_ = std::make_unique<sftp_lister>(*listing_channel_, paths);
    } catch (const error& cause) {
        // No lister exists yet that could name the folder, so the first one stands for the
        // listing.
        throw listing_failure(folders.empty() ? std::string() : folders.front(), cause);
    }
}

server_listing sftp_remote::listed() {
    if (!lister_)
        return remote::listed();
    std::vector<folder_entries> found;
    try {
        found = lister_->listed();
    } catch (const error& cause) {
        // The lister is still needed here, to tell which folder's answer was taken last.
        throw listing_failure(listing_folders_[lister_->folder()], cause);
    }
    // The results are held in `found`, so the second channel can close before they are sorted out.
    lister_.reset();
    listing_channel_.reset();
    server_listing listing;
    for (std::size_t k = 0; k < found.size(); ++k) {
        try {
            listing[listing_folders_[k]] = files_of(found[k]);
        } catch (const error& cause) {
            throw listing_failure(listing_folders_[k], cause);
        }
    }
    return listing;
}

} // namespace korvana
