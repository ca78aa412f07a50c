#pragma once
// The program's own known_hosts file (OpenSSH's form: "<host> <key type>
// <base64 key>" a line): whether a server's host key is the one accepted
// before, and its fingerprint to show when it is new.

#include <string>
#include <string_view>

namespace korvana {

enum class host_key_match {
    known,   // the host is listed with this key
    unknown, // the host is not listed
    changed, // the host is listed, with other keys only
};

// The name a host has in the file: "host" on port 22, "[host]:port" else.
std::string known_host_name(std::string_view host, int port);

// `key` is the key as the server sends it (the raw blob).
host_key_match match_host_key(std::string_view known_hosts, std::string_view host, int port,
                              std::string_view key);

// The host key algorithms to offer the host, comma-separated: those of the
// keys the file lists for it first, so a server with several host keys shows
// the one accepted before, then every other type.
std::string host_key_algorithms(std::string_view known_hosts, std::string_view host, int port);

// The file's text with a line for the host and key appended.
std::string with_host_key(std::string_view known_hosts, std::string_view host, int port,
                          std::string_view key);

// "SHA256:" and the unpadded base64 of the key's SHA-256, as OpenSSH shows it.
std::string key_fingerprint(std::string_view key);
// The key's type as the blob names it ("ssh-ed25519"); empty when the blob
// is too short to hold one.
std::string key_type_of(std::string_view key);

} // namespace korvana
