// The Windows side of the test vsftpd: the server sshd_host runs on the Linux
// host beside its sshd, named by the KORVANA_TEST_FTP_* variables
// scripts/test-windows sets (the certificate files and the folder "here" as
// Windows paths), and driven through the host's control port.
#include "ftp_server.h"

#include "file_helpers.h"
#include "store/files.h"
#include "test_host_windows.h"

namespace korvana::test {
namespace {

constexpr const char* names[] = {"PORT",        "USER",           "PASSWORD",
                                 "FOLDER",      "FOLDER_HERE",    "FULL_FOLDER",
                                 "CERTIFICATE", "CA_CERTIFICATE", "LOG"};

std::optional<std::string> variable(const std::string& name) {
    return test_host_variable("FTP_" + name);
}

} // namespace

std::optional<std::string> ftp_server::unavailable() {
    for (const char* name : names)
        if (!variable(name))
            return "no local vsftpd: KORVANA_TEST_FTP_" + std::string(name) +
                   " is not set (scripts/test-windows starts one, run as root, and names it)";
    return std::nullopt;
}

ftp_server::ftp_server() {
    if (unavailable())
        return;
    for (const char* name : names)
        given_[name] = *variable(name);
    port_ = std::stoi(given_["PORT"]);
    user_ = given_["USER"];
    command("ftp_reset");
}

ftp_server::~ftp_server() = default;

std::string ftp_server::command(const std::string& line) const {
    return test_host_command(line);
}

std::string ftp_server::password() const {
    return given_.at("PASSWORD");
}
std::string ftp_server::remote_folder() const {
    return given_.at("FOLDER");
}
std::string ftp_server::remote_folder_here() const {
    return given_.at("FOLDER_HERE");
}
std::string ftp_server::full_folder() const {
    return given_.at("FULL_FOLDER");
}
std::string ftp_server::commands() const {
    return file_exists(given_.at("LOG")) ? read_bytes(given_.at("LOG")) : std::string();
}
std::string ftp_server::certificate() const {
    return read_bytes(given_.at("CERTIFICATE"));
}
std::string ftp_server::ca_certificate() const {
    return read_bytes(given_.at("CA_CERTIFICATE"));
}

void ftp_server::restart_with_new_certificate() {
    command("ftp_new_certificate");
}
void ftp_server::restart_with_certificate_of_test_ca() {
    command("ftp_certificate_of_test_ca");
}
void ftp_server::cut_sessions() {
    command("ftp_cut");
}

} // namespace korvana::test
