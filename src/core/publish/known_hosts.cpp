/*
 * Judges a server's raw key blob against the text of a known_hosts file and builds the line that
 * accepts a new one. The name from known_host_name ties the functions together: match_host_key
 * tests it against the revoked lines and then the listed ones, host_key_algorithms draws its
 * preferences from the same listed lines, and with_host_key writes it. Keys are compared as
 * decoded bytes. The parsed lines are views into the caller's text, and nothing is kept between
 * calls.
 */
#include "publish/known_hosts.h"

#include "publish/base64.h"
#include "store/sha256.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace korvana {
namespace {

struct known_line {
    std::string_view hosts; // comma-separated names
    std::string_view type;
    std::string_view key; // base64
};

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const std::size_t end = line.find_first_of(" \t", at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        // Blanks at the end of the line leave nothing between `at` and `stop`, so no empty word is
        // stored and callers may use front() on a word.
        if (stop > at)
            words.push_back(line.substr(at, stop - at));
        at = stop;
    }
    return words;
}

// Comments, markers (@revoked, @cert-authority) and hashed names are not of
// the form this program writes and are passed over.
std::optional<known_line> parse_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::vector<std::string_view> words = words_of(line);
    // The count is tested first, since words[0] need not exist on an empty line. Words after the
    // third, such as a key's comment, are ignored.
    if (words.size() < 3 || words[0].front() == '#' || words[0].front() == '@' ||
        words[0].front() == '|')
        return std::nullopt;
    return known_line{words[0], words[1], words[2]};
}

bool lists_host(std::string_view hosts, std::string_view name) {
    std::size_t at = 0;
    // For "a,b" the names start at 0 and 2; after the last one `at` becomes 4, past the size of 3,
    // and the loop ends.
    while (at <= hosts.size()) {
        const std::size_t comma = hosts.find(',', at);
        const std::size_t stop = comma == std::string_view::npos ? hosts.size() : comma;
        if (hosts.substr(at, stop - at) == name)
            return true;
        at = stop + 1;
    }
    return false;
}

// The lines that list the host `name`, in the file's order.
std::vector<known_line> lines_of_host(std::string_view known_hosts, const std::string& name) {
    std::vector<known_line> lines;
    std::size_t at = 0;
    while (at < known_hosts.size()) {
        const std::size_t end = known_hosts.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? known_hosts.size() : end;
        const std::optional<known_line> line = parse_line(known_hosts.substr(at, stop - at));
        at = stop + 1;
        if (line && lists_host(line->hosts, name))
            lines.push_back(*line);
    }
    return lines;
}

// Whether an "@revoked <hosts> <type> <key>" line names the key for the host
// (or for every host, "*"): OpenSSH refuses such a key wherever it appears.
bool is_revoked(std::string_view known_hosts, const std::string& name, std::string_view key) {
    constexpr std::string_view marker = "@revoked";
    std::size_t at = 0;
    while (at < known_hosts.size()) {
        const std::size_t end = known_hosts.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? known_hosts.size() : end;
        std::string_view line = known_hosts.substr(at, stop - at);
        at = stop + 1;
        if (!line.starts_with(marker))
            continue;
        // What is left, " <hosts> <type> <key>", has the form parse_line reads; with the marker
        // still on, it would be passed over for its "@".
        line.remove_prefix(marker.size());
        const std::optional<known_line> revoked = parse_line(line);
        if (revoked && (lists_host(revoked->hosts, name) || lists_host(revoked->hosts, "*")) &&
            base64_decode(revoked->key) == key)
            return true;
    }
    return false;
}

// The signature algorithms of a key type; an RSA key signs with SHA-2.
std::vector<std::string> algorithms_of(std::string_view type) {
    // The file names the type of the key, but what is offered to the server are signature
    // algorithms, and one RSA key serves two of them.
    if (type == "ssh-rsa")
        return {"rsa-sha2-512", "rsa-sha2-256"};
    return {std::string(type)};
}

} // namespace

std::string known_host_name(std::string_view host, int port) {
    if (port == 22)
        return std::string(host);
    return "[" + std::string(host) + "]:" + std::to_string(port);
}

host_key_match match_host_key(std::string_view known_hosts, std::string_view host, int port,
                              std::string_view key) {
    // Revocation is tested before the accepted lines, so a key that stands in both is refused. The
    // answer is then `changed` even for a host with no line of its own.
    if (is_revoked(known_hosts, known_host_name(host, port), key))
        return host_key_match::changed;
    const std::vector<known_line> lines = lines_of_host(known_hosts, known_host_name(host, port));
    for (const known_line& line : lines)
        if (base64_decode(line.key) == key)
            return host_key_match::known;
    // Lines that are there but did not match mean another key was accepted before.
    return lines.empty() ? host_key_match::unknown : host_key_match::changed;
}

std::string host_key_algorithms(std::string_view known_hosts, std::string_view host, int port) {
    std::vector<std::string> order;
    // The name is a temporary, but the lines are views into `known_hosts`, so they stay valid
    // through the loop.
    for (const known_line& line : lines_of_host(known_hosts, known_host_name(host, port)))
        for (std::string& algorithm : algorithms_of(line.type))
            order.push_back(std::move(algorithm));
    for (const char* algorithm : {"ssh-ed25519", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384",
                                  "ecdsa-sha2-nistp521", "rsa-sha2-512", "rsa-sha2-256"})
        order.emplace_back(algorithm);
    std::string list;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The first place of a name counts. With an ssh-rsa key listed, the list starts
        // "rsa-sha2-512,rsa-sha2-256,ssh-ed25519", and the two RSA names at the end of the fixed
        // order are dropped.
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j)
            seen = seen || order[j] == order[i];
        if (!seen)
            list += (list.empty() ? "" : ",") + order[i];
    }
    return list;
}

std::string with_host_key(std::string_view known_hosts, std::string_view host, int port,
                          std::string_view key) {
    std::string text(known_hosts);
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text + known_host_name(host, port) + " " + key_type_of(key) + " " + base64_encode(key) +
           "\n";
}

std::string key_fingerprint(std::string_view key) {
    const sha256_digest digest = sha256(key);
    return "SHA256:" + base64_encode(std::string_view(reinterpret_cast<const char*>(digest.data()),
                                                      digest.size()),
                                     false);
}

std::string key_type_of(std::string_view key) {
    if (key.size() < 4)
        return {};
    // The blob starts with the length of the type's name, high byte first: 0, 0, 0, 11 stands
    // before "ssh-ed25519". The casts through uint8_t keep a byte above 127 from becoming negative
    // where char is signed.
    const std::uint32_t length = std::uint32_t(std::uint8_t(key[0])) << 24 |
                                 std::uint32_t(std::uint8_t(key[1])) << 16 |
                                 std::uint32_t(std::uint8_t(key[2])) << 8 | std::uint8_t(key[3]);
    // The length comes from the server. It is held against the size less 4, which cannot wrap
    // after the test above, whereas 4 added to a huge length could in 32 bits.
    if (length > key.size() - 4)
        return {};
    return std::string(key.substr(4, length));
}

} // namespace korvana
