/*
 * Checks a text in the form of OpenSSH's known_hosts: whether a key is known, changed or unknown
 * for a host and port, and which key types to ask the host for first. with_host_key returns the
 * text with a line added, and match_host_key and host_key_algorithms read such a text, so the
 * tests pass plain strings and need no file.
 */
#include "publish/base64.h"
#include "publish/known_hosts.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

// Two ed25519 host keys made with ssh-keygen; the first one's fingerprint as
// ssh-keygen -l shows it.
const std::string first_key =
    *base64_decode("AAAAC3NzaC1lZDI1NTE5AAAAIBAvxYVdctBzXgXhhTuqYkH/Ri2APyFAblVeqa5REoN5");
const std::string second_key =
    *base64_decode("AAAAC3NzaC1lZDI1NTE5AAAAIEbyCKKRvmokBr95vhT8INW97dRy7sRhRqNTflzwOex8");

TEST(known_hosts, shows_the_fingerprint_and_type_as_openssh_does) {
    EXPECT_EQ(key_fingerprint(first_key), "SHA256:yvF0cG3Nr0GzLCGAKS1hU8oNgb+Xi8QF5JI8Ed4iauw");
    EXPECT_EQ(key_type_of(first_key), "ssh-ed25519");
    // The length field says 32 bytes but 3 follow, so no type can be read; the count of 7 keeps
    // the zero bytes in the string.
    EXPECT_EQ(key_type_of(std::string("\0\0\0\x20ssh", 7)), "");
}

TEST(known_hosts, tells_known_unknown_and_changed_keys_apart_by_host_and_port) {
    const std::string file = with_host_key(with_host_key("", "shop.example", 22, first_key),
                                           "127.0.0.1", 2222, first_key);
    EXPECT_EQ(file.substr(0, file.find('\n')),
              "shop.example ssh-ed25519 "
              "AAAAC3NzaC1lZDI1NTE5AAAAIBAvxYVdctBzXgXhhTuqYkH/Ri2APyFAblVeqa5REoN5");
    const struct {
        const char* host;
        int port;
        const std::string& key;
        host_key_match expected;
    } cases[] = {
        {"shop.example", 22, first_key, host_key_match::known},
        {"127.0.0.1", 2222, first_key, host_key_match::known},
        {"shop.example", 22, second_key, host_key_match::changed},
        {"127.0.0.1", 2222, second_key, host_key_match::changed},
        {"127.0.0.1", 22, first_key, host_key_match::unknown},
        {"shop.example", 2222, first_key, host_key_match::unknown},
        {"other.example", 22, first_key, host_key_match::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_host_key(file, c.host, c.port, c.key), c.expected)
            << c.host << ":" << c.port;
}

TEST(known_hosts, reads_openssh_lines_and_passes_over_what_it_does_not_write) {
    const std::string file =
        "# comment\r\n"
        "@revoked shop.example ssh-ed25519 "
        "AAAAC3NzaC1lZDI1NTE5AAAAIBAvxYVdctBzXgXhhTuqYkH/Ri2APyFAblVeqa5REoN5\n"
        "|1|hashed= ssh-ed25519 AAAA\n"
        "alias.example,shop.example\tssh-ed25519 "
        "AAAAC3NzaC1lZDI1NTE5AAAAIEbyCKKRvmokBr95vhT8INW97dRy7sRhRqNTflzwOex8 comment\r\n"
        "broken line";
    // Found through the second name of the comma list, with a tab after it and a comment behind
    // the key.
    EXPECT_EQ(match_host_key(file, "shop.example", 22, second_key), host_key_match::known);
    EXPECT_EQ(match_host_key(file, "shop.example", 22, first_key), host_key_match::changed);
    // A name must match whole; "example" is just the end of shop.example.
    EXPECT_EQ(match_host_key(file, "example", 22, first_key), host_key_match::unknown);
    // The text had no final line break, so one goes in before the new line; else the two would run
    // together.
    EXPECT_EQ(with_host_key("a b c", "h", 22, first_key).substr(0, 6), "a b c\n");
}

// A key marked @revoked is refused as a changed one, also when nothing else
// lists the host; "*" revokes it for every host.
TEST(known_hosts, a_revoked_key_counts_as_changed) {
    const std::string revoked_line = "ssh-ed25519 "
                                     "AAAAC3NzaC1lZDI1NTE5AAAAIBAvxYVdctBzXgXhhTuqYkH/"
                                     "Ri2APyFAblVeqa5REoN5\r\n";
    const std::string for_shop = "@revoked shop.example " + revoked_line;
    EXPECT_EQ(match_host_key(for_shop, "shop.example", 22, first_key), host_key_match::changed);
    EXPECT_EQ(match_host_key(for_shop, "other.example", 22, first_key), host_key_match::unknown);
    // The revoked line names the first key alone and accepts nothing, so another key is unknown
    // here, not changed.
    EXPECT_EQ(match_host_key(for_shop, "shop.example", 22, second_key), host_key_match::unknown);
    const std::string everywhere =
        with_host_key("@revoked * " + revoked_line, "[shop.example]", 22, first_key);
    // The key was accepted for this very host, yet the revocation outweighs that.
    EXPECT_EQ(match_host_key(everywhere, "[shop.example]", 22, first_key), host_key_match::changed);
    EXPECT_EQ(match_host_key(everywhere, "h", 2222, first_key), host_key_match::changed);
}

// A server with several host keys is asked for the type accepted before,
// else a key accepted from an older client that chose another type would
// read as changed.
TEST(known_hosts, offers_the_accepted_key_types_of_the_host_first) {
    const std::string file = "[127.0.0.1]:2222 ecdsa-sha2-nistp256 AAAA\n"
                             "other.example ssh-ed25519 AAAA\n"
                             "127.0.0.1 ssh-rsa AAAA\n";
    const std::string all = "ssh-ed25519,ecdsa-sha2-nistp256,ecdsa-sha2-nistp384,"
                            "ecdsa-sha2-nistp521,rsa-sha2-512,rsa-sha2-256";
    EXPECT_EQ(host_key_algorithms(file, "127.0.0.1", 2222),
              "ecdsa-sha2-nistp256,ssh-ed25519,ecdsa-sha2-nistp384,ecdsa-sha2-nistp521,"
              "rsa-sha2-512,rsa-sha2-256");
    // An ssh-rsa key signs under the rsa-sha2 names, so the one listed type moves two names to the
    // front.
    EXPECT_EQ(host_key_algorithms(file, "127.0.0.1", 22),
              "rsa-sha2-512,rsa-sha2-256,ssh-ed25519,ecdsa-sha2-nistp256,ecdsa-sha2-nistp384,"
              "ecdsa-sha2-nistp521");
    EXPECT_EQ(host_key_algorithms(file, "new.example", 22), all);
}

} // namespace
} // namespace korvana::test
