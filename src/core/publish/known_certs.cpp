/*
 * Looks up and extends a text with one line a server, held in memory as a whole. Both lookups take
 * the server's lines from entries_of and judge the words after the name: the marker word, or a
 * certificate in base64. The two functions that add a line return a longer copy of the text, and
 * storing it is left to the caller.
 */
#include "publish/known_certs.h"

#include "publish/base64.h"
#include "store/sha256.h"

#include <vector>

namespace korvana {
namespace {

constexpr std::string_view unencrypted_word = "unencrypted";

std::string name_of(std::string_view host, int port) {
    return std::string(host) + ":" + std::to_string(port);
}

// The second words of the lines naming the server.
std::vector<std::string_view> entries_of(std::string_view text, const std::string& name) {
    // The entries are views into `text`, so they hold no longer than the caller's string does.
    std::vector<std::string_view> entries;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string_view line =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t space = line.find(' ');
        if (space != std::string_view::npos && line.substr(0, space) == name)
            entries.push_back(line.substr(space + 1));
    }
    return entries;
}

std::string with_line(std::string_view text, const std::string& line) {
    std::string out(text);
    // A last line without its end gets one first, or the new entry would run on in it.
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out + line + "\n";
}

} // namespace

host_key_match match_certificate(std::string_view known_certs, std::string_view host, int port,
                                 std::string_view der) {
    bool listed = false;
    for (std::string_view entry : entries_of(known_certs, name_of(host, port))) {
        // Consent to go unencrypted is no certificate: a server with such a line alone comes out
        // unknown, not changed.
        if (entry == unencrypted_word)
            continue;
        listed = true;
        // One matching line is enough, so a certificate appended later is known beside an older
        // one.
        if (base64_decode(entry) == der)
            return host_key_match::known;
    }
    return listed ? host_key_match::changed : host_key_match::unknown;
}

std::string with_certificate(std::string_view known_certs, std::string_view host, int port,
                             std::string_view der) {
    return with_line(known_certs, name_of(host, port) + " " + base64_encode(der));
}

bool allows_unencrypted(std::string_view known_certs, std::string_view host, int port) {
    for (std::string_view entry : entries_of(known_certs, name_of(host, port)))
        if (entry == unencrypted_word)
            return true;
    return false;
}

std::string with_unencrypted(std::string_view known_certs, std::string_view host, int port) {
    return with_line(known_certs, name_of(host, port) + " " + std::string(unencrypted_word));
}

std::string certificate_fingerprint(std::string_view der) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : sha256(der)) {
        if (!text.empty())
            text += ':';
        // The high half comes first: the byte 0x3F gives "3F". The 32 bytes make 64 digits and 31
        // colons.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace korvana
