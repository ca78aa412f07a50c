/*
 * Checks the text that remembers a server's certificate, or the leave to go without encryption, by
 * host and port, from adding lines to looking them up and printing a fingerprint.
 */
#include "publish/known_certs.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

TEST(known_certs, tells_known_unknown_and_changed_certificates_apart_by_host_and_port) {
    // The length is given because of the zero byte: 4 + 5 = 9. The literal is split, else \x00
    // would take the f of "first" as another hex digit.
    const std::string first("\x30\x82\x01\x00"
                            "first",
                            9);
    const std::string second("\x30\x82\x01\x00"
                             "second",
                             10);
    std::string file = with_certificate("", "ftp.example", 21, first);
    file = with_unencrypted(file, "ftp.example", 2121);
    EXPECT_EQ(file, "ftp.example:21 MIIBAGZpcnN0\nftp.example:2121 unencrypted\n");
    const struct {
        const char* host;
        int port;
        const std::string& der;
        host_key_match expected;
    } cases[] = {
        {"ftp.example", 21, first, host_key_match::known},
        {"ftp.example", 21, second, host_key_match::changed},
        {"ftp.example", 2121, first, host_key_match::unknown},
        {"other.example", 21, first, host_key_match::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_certificate(file, c.host, c.port, c.der), c.expected)
            << c.host << ":" << c.port;
    // Leave to go unencrypted holds for its port alone, and its line counts as no certificate: at
    // 2121 the first one is unknown, not changed.
    EXPECT_TRUE(allows_unencrypted(file, "ftp.example", 2121));
    EXPECT_FALSE(allows_unencrypted(file, "ftp.example", 21));
    EXPECT_TRUE(allows_unencrypted("a b\r\nftp.example:2121 unencrypted\r\n", "ftp.example", 2121));
    EXPECT_EQ(certificate_fingerprint("abc"),
              "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:"
              "61:F2:00:15:AD");
}

} // namespace
} // namespace korvana::test
