/*
 * Runs a real vsftpd for one test out of a temporary folder that holds its configuration, login
 * files, certificates, log and remote folder. The constructor writes all of these and then starts
 * the server. The restarts stop it, replace the certificate under the same file names and start it
 * again, so the configuration and port written once stay valid. What the server was sent is read
 * back from its log file.
 */
#include "ftp_server.h"

#include "file_helpers.h"
#include "local_server.h"
#include "store/files.h"

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace korvana::test {
namespace {

constexpr const char* vsftpd_program = "/usr/sbin/vsftpd";
constexpr const char* test_password = "FTP-Passwort-fuer-Tests";

} // namespace

// The constructor asks this too and then leaves everything unset, with port 0 and no process, so a
// test has to ask before it uses the server.
std::optional<std::string> ftp_server::unavailable() {
    if (::geteuid() != 0)
        return "the test FTP server needs root (a mount namespace with a password of the test)";
    if (!std::filesystem::exists(vsftpd_program))
        return "no vsftpd (scripts/install-deps installs it)";
    return std::nullopt;
}

ftp_server::ftp_server() {
    if (unavailable())
        return;
    // unavailable() has let only root through, so this is the account name of user id 0.
    user_ = ::getpwuid(::geteuid())->pw_name;
    // Both folders must exist before start(): one is the server's local_root, the other is handed
    // to the mount namespace.
    std::filesystem::create_directory(remote_folder());
    std::filesystem::create_directory(full_folder());
    write_shadow_with_password(folder_.file("shadow"), user_, test_password);
    // Only the password is really checked: pam_unix compares it with the shadow file, while
    // pam_permit lets the account and session steps pass.
    write_bytes(folder_.file("pam"), "auth required pam_unix.so\n"
                                     "account required pam_permit.so\n"
                                     "session required pam_permit.so\n");
    make_certificate();
    port_ = free_local_port();
    // File names are appended without a separator, so this relies on the path ending in one.
    const std::string& f = folder_.path();
    // background=NO keeps vsftpd in the foreground, so it stays the process that was started. The
    // two force_local settings at NO admit plain FTP beside TLS, and require_ssl_reuse=NO accepts
    // data connections that don't resume the control connection's TLS session. log_ftp_protocol
    // writes the commands that commands() reads, and it works only with xferlog_std_format off.
    write_bytes(f + "vsftpd.conf", "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                                   "listen_port=" +
                                       std::to_string(port_) +
                                       "\nbackground=NO\nanonymous_enable=NO\nlocal_enable=YES\n"
                                       "write_enable=YES\nlocal_umask=022\n"
                                       "pam_service_name=vsftpd\npasv_enable=YES\n"
                                       "pasv_address=127.0.0.1\nseccomp_sandbox=NO\n"
                                       "ssl_enable=YES\nrsa_cert_file=" +
                                       f + "cert.pem\nrsa_private_key_file=" + f +
                                       "key.pem\nforce_local_logins_ssl=NO\n"
                                       "force_local_data_ssl=NO\nrequire_ssl_reuse=NO\n"
                                       "local_root=" +
                                       remote_folder() +
                                       "\nxferlog_enable=YES\nxferlog_std_format=NO\n"
                                       "log_ftp_protocol=YES\nvsftpd_log_file=" +
                                       log_path() + "\nmax_per_ip=50\n");
    start();
}

ftp_server::~ftp_server() {
    stop_server(pid_);
}

// Makes a new key each time, so the certificate differs after every call. The DER copy is what
// certificate() returns; the && chain makes it only if the first step succeeded.
void ftp_server::make_certificate() {
    const std::string& f = folder_.path();
    run_command("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=korvana-test "
                "-keyout '" +
                f + "key.pem' -out '" + f + "cert.pem' 2>/dev/null && openssl x509 -in '" + f +
                "cert.pem' -outform DER -out '" + f + "cert.der'");
}

void ftp_server::start() {
    const std::string& f = folder_.path();
    // Each pair is a file of the test and the system path it stands at for the server. The name
    // under /etc/pam.d has to match pam_service_name in the configuration.
    const server_namespace mounts{{{f + "shadow", "/etc/shadow"}, {f + "pam", "/etc/pam.d/vsftpd"}},
                                  {full_folder()}};
    pid_ = start_server({vsftpd_program, f + "vsftpd.conf"}, f + "vsftpd.log", port_, &mounts);
}

std::string ftp_server::password() const {
    return test_password;
}
std::string ftp_server::remote_folder() const {
    return folder_.path() + "remote";
}
std::string ftp_server::remote_folder_here() const {
    return remote_folder();
}
std::string ftp_server::full_folder() const {
    return folder_.path() + "full";
}
std::string ftp_server::log_path() const {
    return folder_.path() + "commands.log";
}
std::string ftp_server::commands() const {
    // Without a log file the answer is empty, as when nothing has been logged since reset()
    // removed it.
    return file_exists(log_path()) ? read_bytes(log_path()) : std::string();
}
std::string ftp_server::certificate() const {
    return read_bytes(folder_.file("cert.der"));
}

void ftp_server::reset() {
    // Stopped first, because a running server would go on writing to the deleted log file.
    stop_server(pid_);
    std::filesystem::remove(log_path());
    // Empties the folder but keeps it, since the configuration names it as local_root.
    for (const auto& entry : std::filesystem::directory_iterator(remote_folder()))
        std::filesystem::remove_all(entry.path());
    make_certificate();
    start();
}

// Unlike reset(), this keeps the log and the uploaded files, so a test can go on with the same
// remote state and meet a changed certificate.
void ftp_server::restart_with_new_certificate() {
    stop_server(pid_);
    make_certificate();
    start();
}

void ftp_server::restart_with_certificate_of_test_ca() {
    stop_server(pid_);
    const std::string& f = folder_.path();
    // Must be there before the signing step reads it. Clients that check the host of an address
    // look for it in subjectAltName as an IP entry.
    write_bytes(f + "server.ext", "subjectAltName=IP:127.0.0.1\n");
    // Makes the authority, then a server key with a request, then the certificate the authority
    // signs, and last its DER form. key.pem, cert.pem and cert.der are overwritten, so the
    // configuration still fits and certificate() gives the issued one. ca.pem comes into being
    // here, so ca_certificate() has something to read only after this call.
    run_command("cd '" + f +
                "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 "
                "-subj '/CN=Korvana Test CA' -keyout ca.key -out ca.pem 2>/dev/null && "
                "openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout key.pem "
                "-out server.csr 2>/dev/null && "
                "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                "-days 2 -extfile server.ext -out cert.pem 2>/dev/null && "
                "openssl x509 -in cert.pem -outform DER -out cert.der");
    start();
}

std::string ftp_server::ca_certificate() const {
    return read_bytes(folder_.file("ca.pem"));
}

void ftp_server::cut_sessions() {
    cut_sessions_of(pid_);
}

} // namespace korvana::test
