/*
 * Turns calls into SFTP packets and the server's packets back into values. A request method packs
 * its fields into a body, send() puts the length, the type and a fresh id before it, and that id
 * is what the caller later waits for. wait_for() blocks until the answer with this id is there and
 * files the others in arrived_; answered() files them too, but without waiting for the network.
 * Both paths read through inbound_, which holds bytes taken from the channel before they were
 * needed. An answer is handed out once, so an id may be waited for only once.
 */
#include "sftp_channel.h"

#include "net_texts.h"
#include "store/error.h"

#include <algorithm>
#include <cstring>

namespace korvana {
namespace {

// Packet types of SFTP version 3.
enum : std::uint8_t {
    fxp_init = 1,
    fxp_version = 2,
    fxp_open = 3,
    fxp_close = 4,
    fxp_write = 6,
    fxp_opendir = 11,
    fxp_readdir = 12,
    fxp_remove = 13,
    fxp_mkdir = 14,
    fxp_realpath = 16,
    fxp_rename = 18,
    fxp_status = 101,
    fxp_handle = 102,
    fxp_name = 104,
    fxp_extended = 200,
};
constexpr std::uint32_t open_write = 0x02, open_create = 0x08, open_truncate = 0x10;
constexpr std::uint32_t attr_size = 0x1, attr_owner = 0x2, attr_permissions = 0x4, attr_times = 0x8,
                        attr_extended = 0x80000000;
// Quiet for this long, the connection counts as lost.
constexpr int answer_timeout_ms = 30000;

// Most significant byte first, as SFTP sends its numbers: 0x0102 goes out as 00 00 01 02.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}
void put_u64(std::string& out, std::uint64_t value) {
    put_u32(out, static_cast<std::uint32_t>(value >> 32));
    put_u32(out, static_cast<std::uint32_t>(value));
}
// The length counts bytes, not characters, and no zero byte ends the text: "abc" becomes 00 00 00
// 03 61 62 63.
void put_string(std::string& out, std::string_view text) {
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Reads the fields of an answer; a short answer is a broken server.
class fields {
public:
    // Keeps only a view, so the bytes must outlive the reader; text() copies what it returns.
    explicit fields(std::string_view bytes) : bytes_(bytes) {}
    std::uint32_t u32() {
        const std::string_view b = take(4);
        // Through uint8_t first: where char is signed, a byte such as 0xff would widen to
        // 0xffffffff and overwrite its neighbours in the result.
        return std::uint32_t(std::uint8_t(b[0])) << 24 | std::uint32_t(std::uint8_t(b[1])) << 16 |
               std::uint32_t(std::uint8_t(b[2])) << 8 | std::uint8_t(b[3]);
    }
    std::uint64_t u64() {
        // A statement of its own, because the operands of | may be evaluated in either order and
        // the high half has to be read first.
        const std::uint64_t high = u32();
        return high << 32 | u32();
    }
    std::string text() { return std::string(take(u32())); }
    void skip_text() { take(u32()); }
    bool at_end() const { return at_ == bytes_.size(); }
    // The attributes of a name: only what a listing needs is kept.
    void attributes(sftp_entry& entry) {
        // The flags say which fields follow, in the order tested below. Fields nobody needs must
        // still be passed over, or the next name of the listing would be read from the wrong
        // place.
        const std::uint32_t flags = u32();
        if (flags & attr_size)
            entry.size = u64();
        if (flags & attr_owner)
            take(8);
        std::uint32_t permissions = 0;
        if (flags & attr_permissions)
            permissions = u32();
        if (flags & attr_times)
            take(8);
        // Each extension is a pair of texts. A count larger than the packet holds ends in take(),
        // which throws at the first read past the end.
        if (flags & attr_extended)
            for (std::uint32_t n = u32(); n > 0; --n)
                text(), text();
        // S_IFREG in the type bits; a server that sends no permissions is
        // taken at the size alone.
        entry.is_file = !(flags & attr_permissions) || (permissions & 0170000) == 0100000;
    }

private:
    std::string_view take(std::size_t n) {
        // Compared with what is left, not as at_ + n, which could overflow. at_ never passes the
        // size, so the subtraction cannot wrap.
        if (n > bytes_.size() - at_)
            throw error(error_kind::other, "Der Server hat eine unvollständige Antwort gesendet.");
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

sftp_channel::sftp_channel(ssh_session session) : session_(session) {
    channel_ = ssh_channel_new(session_);
    if (!channel_ || ssh_channel_open_session(channel_) != SSH_OK ||
        ssh_channel_request_subsystem(channel_, "sftp") != SSH_OK) {
        // Copied before the channel is freed, so the message does not depend on what the free does
        // to the session's error text.
        const std::string detail = ssh_get_error(session_);
        if (channel_)
            ssh_channel_free(channel_);
        throw error(error_kind::other, "Der Server bietet kein SFTP an (" + detail + ").");
    }
    std::string version;
    // INIT carries the version where other requests carry an id, so it is built here and not by
    // send(). The whole packet is 00 00 00 05 01 00 00 00 03.
    put_u32(version, 3);
    std::string init;
    put_u32(init, 1 + static_cast<std::uint32_t>(version.size()));
    init += static_cast<char>(fxp_init);
    init += version;
    if (ssh_channel_write(channel_, init.data(), static_cast<std::uint32_t>(init.size())) !=
        static_cast<int>(init.size()))
        lost();
    const packet answer = read_packet();
    if (answer.type != fxp_version)
        throw error(error_kind::other, "Der Server antwortet nicht als SFTP-Server.");
    // The body of VERSION begins right after the type: the version took the
    // place of the id.
    fields f(answer.body);
    f.u32();
    // The rest is pairs of an extension's name and its data. Only the name is kept, for
    // has_extension(); the data is read to reach the next pair.
    while (!f.at_end()) {
        std::string name = f.text();
        f.text();
        extensions_.insert(std::move(name));
    }
}

// The session is not closed here; it stays with whoever passed it in.
sftp_channel::~sftp_channel() {
    if (ssh_channel_is_open(channel_))
        ssh_channel_close(channel_);
    ssh_channel_free(channel_);
}

void sftp_channel::lost() const {
    throw error(error_kind::other, std::string(lost_connection_text));
}

void sftp_channel::read_exactly(char* into, std::size_t size) {
    // Bytes in inbound_ came earlier in the stream than anything still in the channel, so they are
    // used up first.
    const std::size_t buffered = std::min(size, inbound_.size() - inbound_at_);
    std::memcpy(into, inbound_.data() + inbound_at_, buffered);
    inbound_at_ += buffered;
    into += buffered;
    size -= buffered;
    // The buffer is emptied only once all of it is consumed; until then inbound_at_ marks where
    // the unread part begins.
    if (inbound_at_ == inbound_.size()) {
        inbound_.clear();
        inbound_at_ = 0;
    }
    while (size > 0) {
        // The timeout holds for one read, not for the whole packet: a slow answer goes on as long
        // as some bytes keep coming.
        const int n = ssh_channel_read_timeout(channel_, into, static_cast<std::uint32_t>(size), 0,
                                               answer_timeout_ms);
        if (n <= 0)
            lost();
        into += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The VERSION answer has no id: its version stands where others have one,
// and the body holds what follows it.
sftp_channel::packet sftp_channel::read_packet() {
    char head[5];
    read_exactly(head, sizeof head);
    const std::uint32_t length = fields(std::string_view(head, 4)).u32();
    // The length counts the type and what follows, so 5 is a type and an id with nothing after
    // them. Checked before the resize below, so that a senseless length cannot ask for gigabytes;
    // the limit is 16 MiB.
    if (length < 5 || length > (1u << 24))
        throw error(error_kind::other, "Der Server hat eine unverständliche Antwort gesendet.");
    packet answer;
    answer.type = static_cast<std::uint8_t>(head[4]);
    // The type is already read, hence one less: a length of 9 leaves 8 bytes, the id and four
    // more.
    answer.body.resize(length - 1);
    read_exactly(answer.body.data(), answer.body.size());
    return answer;
}

std::uint32_t sftp_channel::send(std::uint8_t type, std::string_view body) {
    const std::uint32_t id = next_id_++;
    std::string out;
    // The length leaves out its own four bytes: a request with an empty body says 5 and is 9 bytes
    // long.
    put_u32(out, static_cast<std::uint32_t>(1 + 4 + body.size()));
    out += static_cast<char>(type);
    put_u32(out, id);
    out += body;
    if (ssh_channel_write(channel_, out.data(), static_cast<std::uint32_t>(out.size())) !=
        static_cast<int>(out.size()))
        lost();
    return id;
}

sftp_channel::packet sftp_channel::wait_for(std::uint32_t id) {
    for (;;) {
        // Looked up before reading, since the answer may have been filed while another id was
        // waited for; reading on would then wait for a packet that never comes.
        if (const auto found = arrived_.find(id); found != arrived_.end()) {
            packet answer = std::move(found->second);
            arrived_.erase(found);
            return answer;
        }
        file_answer(read_packet());
    }
}

void sftp_channel::file_answer(packet answer) {
    // read_packet() lets no body under four bytes through, so both the id and the erase below fit.
    const std::uint32_t id = fields(answer.body).u32();
    answer.body.erase(0, 4);
    arrived_[id] = std::move(answer);
}

// A packet wholly read already, or completed by what the channel holds, is
// filed by its id; nothing waits for the network.
bool sftp_channel::take_arrived() {
    // Only looks and consumes nothing. The test for four bytes comes first, because reading the
    // length from fewer would throw.
    const auto whole = [this] {
        const std::size_t held = inbound_.size() - inbound_at_;
        return held >= 4 &&
               held >=
                   4 + std::size_t{fields(std::string_view(inbound_).substr(inbound_at_, 4)).u32()};
    };
    if (!whole()) {
        const int ready = ssh_channel_poll(channel_, 0);
        if (ready == SSH_ERROR || ready == SSH_EOF)
            lost();
        if (ready > 0) {
            // The new bytes go behind those already held, which may be the start of the same
            // packet.
            const std::size_t held = inbound_.size();
            inbound_.resize(held + static_cast<std::size_t>(ready));
            const int n = ssh_channel_read_nonblocking(channel_, inbound_.data() + held,
                                                       static_cast<std::uint32_t>(ready), 0);
            if (n < 0)
                lost();
            // Fewer bytes may have come than the poll announced; the unused tail must go, or its
            // zeros would be read as part of a packet.
            inbound_.resize(held + static_cast<std::size_t>(n));
        }
        if (!whole())
            return false;
    }
    // The whole packet lies in inbound_ now, so read_packet() does not touch the channel. A
    // partial one stays there for the next call.
    file_answer(read_packet());
    return true;
}

// Files packets until this one is there or nothing whole is left. The answer stays filed, so
// finish(), opened() or read_names() can then take it without waiting.
bool sftp_channel::answered(std::uint32_t id) {
    while (!arrived_.count(id))
        if (!take_arrived())
            return false;
    return true;
}

sftp_status sftp_channel::status_of(const packet& answer) {
    if (answer.type != fxp_status)
        throw error(error_kind::other, "Der Server hat eine unerwartete Antwort gesendet.");
    fields f(answer.body);
    sftp_status status;
    // A code without an enumerator is kept as it is, and ok() is false for it.
    status.code = static_cast<sftp_code>(f.u32());
    // Servers of version 3 may leave the message out.
    if (!f.at_end())
        status.message = f.text();
    return status;
}

// The answer is a list of names in the form of a folder listing; the first name is the path, and
// the rest is not read.
std::string sftp_channel::real_path(const std::string& path, sftp_status& status) {
    std::string body;
    put_string(body, path);
    const packet answer = wait_for(send(fxp_realpath, body));
    if (answer.type != fxp_name) {
        status = status_of(answer);
        return {};
    }
    fields f(answer.body);
    if (f.u32() < 1)
        throw error(error_kind::other, "Der Server hat eine unerwartete Antwort gesendet.");
    status = {};
    return f.text();
}

std::uint32_t sftp_channel::start_open_for_writing(const std::string& path) {
    std::string body;
    put_string(body, path);
    // Together 0x1a: a missing file is made, an existing one loses its content as soon as it is
    // opened.
    put_u32(body, open_write | open_create | open_truncate);
    put_u32(body, 0); // no attributes: the server's defaults
    return send(fxp_open, body);
}

// Takes the answer to start_open_for_writing() and to start_open_folder() alike, since both bring
// a handle.
std::string sftp_channel::opened(std::uint32_t id, sftp_status& status) {
    const packet answer = wait_for(id);
    if (answer.type != fxp_handle) {
        status = status_of(answer);
        return {};
    }
    status = {};
    return fields(answer.body).text();
}

std::string sftp_channel::open_for_writing(const std::string& path, sftp_status& status) {
    return opened(start_open_for_writing(path), status);
}

// Each write names its own offset, so the next can be sent before this one is answered. The caller
// keeps count of the offsets and must finish() each id to learn of a failure.
std::uint32_t sftp_channel::start_write(const std::string& handle, std::uint64_t offset,
                                        std::string_view bytes) {
    std::string body;
    put_string(body, handle);
    put_u64(body, offset);
    put_string(body, bytes);
    return send(fxp_write, body);
}

// For requests answered by a bare status; an answer of another type throws.
sftp_status sftp_channel::finish(std::uint32_t id) {
    return status_of(wait_for(id));
}

std::uint32_t sftp_channel::start_close(const std::string& handle) {
    std::string body;
    put_string(body, handle);
    return send(fxp_close, body);
}

sftp_status sftp_channel::close(const std::string& handle) {
    return finish(start_close(handle));
}

sftp_status sftp_channel::remove(const std::string& path) {
    std::string body;
    put_string(body, path);
    return finish(send(fxp_remove, body));
}

sftp_status sftp_channel::make_folder(const std::string& path) {
    std::string body;
    put_string(body, path);
    // Attribute flags of zero: no attributes follow, and the server chooses the permissions.
    put_u32(body, 0);
    return finish(send(fxp_mkdir, body));
}

sftp_status sftp_channel::rename(const std::string& from, const std::string& to) {
    std::string body;
    put_string(body, from);
    put_string(body, to);
    return finish(send(fxp_rename, body));
}

// An extended request puts the extension's name before its own fields. has_extension() tells
// whether the server offered it.
std::uint32_t sftp_channel::start_posix_rename(const std::string& from, const std::string& to) {
    std::string body;
    put_string(body, "posix-rename@openssh.com");
    put_string(body, from);
    put_string(body, to);
    return send(fxp_extended, body);
}

sftp_status sftp_channel::posix_rename(const std::string& from, const std::string& to) {
    return finish(start_posix_rename(from, to));
}

std::uint32_t sftp_channel::start_open_folder(const std::string& path) {
    std::string body;
    put_string(body, path);
    return send(fxp_opendir, body);
}

std::uint32_t sftp_channel::start_read_folder(const std::string& handle) {
    std::string body;
    put_string(body, handle);
    return send(fxp_readdir, body);
}

// Appends to `into`, so the parts of a listing gather in one vector; `status` is set only when
// false is returned.
bool sftp_channel::read_names(std::uint32_t id, std::vector<sftp_entry>& into,
                              sftp_status& status) {
    const packet answer = wait_for(id);
    if (answer.type != fxp_name) {
        status = status_of(answer);
        return false;
    }
    fields f(answer.body);
    for (std::uint32_t n = f.u32(); n > 0; --n) {
        sftp_entry entry;
        entry.name = f.text();
        f.skip_text(); // the long form, as ls shows it
        f.attributes(entry);
        // Tested after all fields are read, because a skipped entry must still move the reader on
        // to the next.
        if (entry.name != "." && entry.name != "..")
            into.push_back(std::move(entry));
    }
    return true;
}

} // namespace korvana
