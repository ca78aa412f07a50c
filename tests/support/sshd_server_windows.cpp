// The Windows side of the test sshd: the server sshd_host runs on the Linux
// host, named by the KORVANA_TEST_SSHD_* variables scripts/test-windows sets
// (key files and the folder "here" as Windows paths), and driven through its
// control port.
#include "sshd_server.h"

#include "file_helpers.h"
#include "test_host_windows.h"

namespace korvana::test {
namespace {

// Besides these, a <kind>_USER_KEY for each user key and a <type>_HOST_KEY
// (the public key file) for each host key; PASSWORD and FULL_FOLDER may be
// empty.
constexpr const char* names[] = {"PORT",   "CONTROL",      "USER",
                                 "FOLDER", "STRANGER_KEY", "FOLDER_HERE"};

std::optional<std::string> variable(const std::string& name) {
    return test_host_variable("SSHD_" + name);
}

} // namespace

std::optional<std::string> sshd_server::unavailable() {
    for (const char* name : names)
        if (!variable(name))
            return "no local sshd: KORVANA_TEST_SSHD_" + std::string(name) +
                   " is not set (scripts/test-windows starts one and names it)";
    return std::nullopt;
}

sshd_server::sshd_server() {
    if (unavailable())
        return;
    for (const char* name : names)
        given_[name] = *variable(name);
    for (const user_key_kind& kind : user_key_kinds)
        given_[std::string(kind.name) + "_USER_KEY"] =
            variable(std::string(kind.name) + "_USER_KEY").value_or("");
    for (const char* type : host_key_types)
        given_[std::string(type) + "_HOST_KEY"] =
            variable(std::string(type) + "_HOST_KEY").value_or("");
    given_["PASSWORD"] = variable("PASSWORD").value_or("");
    given_["FULL_FOLDER"] = variable("FULL_FOLDER").value_or("");
    port_ = std::stoi(given_["PORT"]);
    user_ = given_["USER"];
    command("reset");
}

sshd_server::~sshd_server() = default;

std::string sshd_server::command(const std::string& line) const {
    return test_host_command(line);
}

std::string sshd_server::remote_folder() const {
    return given_.at("FOLDER");
}
std::string sshd_server::remote_folder_here() const {
    return given_.at("FOLDER_HERE");
}
std::string sshd_server::user_key(const std::string& kind) const {
    return given_.at(kind + "_USER_KEY");
}
std::string sshd_server::password() const {
    return given_.at("PASSWORD");
}
std::string sshd_server::full_folder() const {
    return given_.at("FULL_FOLDER");
}
std::string sshd_server::stranger_key() const {
    return given_.at("STRANGER_KEY");
}

std::string sshd_server::host_key_fingerprint(const std::string& type) const {
    return command("fingerprint_" + type);
}
std::string sshd_server::host_key_type(const std::string& type) const {
    const std::string key = read_bytes(given_.at(type + "_HOST_KEY"));
    return key.substr(0, key.find(' '));
}
std::string sshd_server::known_hosts_line(const std::string& type) const {
    return "[127.0.0.1]:" + std::to_string(port_) + " " + read_bytes(given_.at(type + "_HOST_KEY"));
}

void sshd_server::restart_with_new_host_key() {
    command("new_host_key");
}
void sshd_server::restart_read_only() {
    command("read_only");
}
void sshd_server::cut_sessions() {
    command("cut");
}

} // namespace korvana::test
