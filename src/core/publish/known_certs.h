#pragma once
// The program's own known_certs file: the FTPS servers whose certificate the
// user accepted although it does not verify (self-signed, or issued for the
// provider's host name), and the FTP servers the user agreed to reach
// unencrypted. One line a server: "<host>:<port> <base64 of the DER
// certificate>" or "<host>:<port> unencrypted".

#include "publish/known_hosts.h"

#include <string>
#include <string_view>

namespace korvana {

// A certificate a server showed that the system's store does not confirm.
struct server_certificate {
    std::string der; // as the server sent it
    std::string subject;
    std::string issuer;
};

// `der` is the server's certificate as it sent it; known when the server is
// listed with this certificate, changed when with another one only.
host_key_match match_certificate(std::string_view known_certs, std::string_view host, int port,
                                 std::string_view der);
std::string with_certificate(std::string_view known_certs, std::string_view host, int port,
                             std::string_view der);

bool allows_unencrypted(std::string_view known_certs, std::string_view host, int port);
std::string with_unencrypted(std::string_view known_certs, std::string_view host, int port);

// The SHA-256 of the certificate as browsers show it: "AB:CD:...".
std::string certificate_fingerprint(std::string_view der);

} // namespace korvana
