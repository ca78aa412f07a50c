// sshd_host ENV_FILE: the local sshd and vsftpd of the Windows publishing tests, which under
// Wine cannot start them themselves. Starts an sshd_server and, where one can be had (as root),
// an ftp_server, writes what the tests need to
// ENV_FILE (one NAME=VALUE a line, Linux paths) and serves its control port on 127.0.0.1 until
// SIGTERM: one command a connection, answered "ok [value]" or "error <why>". Stops the server and
// removes its folder at the end.
#include "file_helpers.h"
#include "ftp_server.h"
#include "local_server.h"
#include "sshd_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler's only object: volatile sig_atomic_t is what a handler may portably write.
// The accept loop in main tests it before each wait.
volatile std::sig_atomic_t stopping = 0;

void stop_serving(int) {
    stopping = 1;
}

// A listening socket on 127.0.0.1 on a free port; its port into `port`.
int listen_locally(int& port) {
    const int s = korvana::test::bound_locally(port);
    if (::listen(s, 4) != 0)
        throw std::runtime_error("no control port");
    return s;
}

// Reads one byte at a time up to the newline, which is dropped. End of stream or a read error ends
// the line too, and main then looks up whatever came before it; "" is answered as an unknown
// command.
std::string read_line(int connection) {
    std::string line;
    char c = 0;
    while (::read(connection, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void write_all(int connection, const std::string& text) {
    // write() may take only part of the text, so each round goes on where the last one ended. An
    // error drops the rest; main closes the connection either way.
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(connection, text.data() + at, text.size() - at);
        if (n <= 0)
            return;
        at += static_cast<std::size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    using korvana::test::sshd_server;
    if (argc != 2) {
        std::fprintf(stderr, "usage: sshd_host ENV_FILE\n");
        return 2;
    }
    // Ends with the script that started it, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The empty braces leave sa_flags at 0, without SA_RESTART: a signal makes a waiting accept()
    // fail with EINTR, so the loop gets to see `stopping`. Otherwise the host would wait on for
    // another connection.
    struct sigaction action {};
    action.sa_handler = stop_serving;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    try {
        sshd_server server;
        // The server's methods return nothing, so the comma operator supplies an empty string as
        // the command's value. Restarts keep the port and the file paths, so what ENV_FILE says of
        // sshd stays true.
        std::map<std::string, std::function<std::string()>> commands = {
            {"reset", [&] { return server.reset(), std::string(); }},
            {"new_host_key", [&] { return server.restart_with_new_host_key(), std::string(); }},
            {"read_only", [&] { return server.restart_read_only(), std::string(); }},
            {"cut", [&] { return server.cut_sessions(), std::string(); }},
        };
        // `type` is captured by value, since the loop variable ends with each round; the string
        // literal it points to lasts.
        for (const char* type : korvana::test::host_key_types)
            commands[std::string("fingerprint_") + type] = [&server, type] {
                return server.host_key_fingerprint(type);
            };
        // Declared outside the if because the lambdas below still refer to it after that block has
        // ended.
        std::optional<korvana::test::ftp_server> ftp;
        if (!korvana::test::ftp_server::unavailable()) {
            ftp.emplace();
            commands["ftp_reset"] = [&] { return ftp->reset(), std::string(); };
            commands["ftp_new_certificate"] = [&] {
                return ftp->restart_with_new_certificate(), std::string();
            };
            commands["ftp_certificate_of_test_ca"] = [&] {
                return ftp->restart_with_certificate_of_test_ca(), std::string();
            };
            commands["ftp_cut"] = [&] { return ftp->cut_sessions(), std::string(); };
        }
        int control_port = 0;
        // Listening starts before ENV_FILE appears, so whoever finds the file can connect at once.
        const int control = listen_locally(control_port);
        const std::string env = argv[1];
        // Without root the password and the full folder are empty: their lines end at the "=", and
        // test_host_variable treats an empty value like an unset one.
        std::string names = "KORVANA_TEST_SSHD_PORT=" + std::to_string(server.port()) +
                            "\nKORVANA_TEST_SSHD_CONTROL=" + std::to_string(control_port) +
                            "\nKORVANA_TEST_SSHD_USER=" + server.user() +
                            "\nKORVANA_TEST_SSHD_FOLDER=" + server.remote_folder() +
                            "\nKORVANA_TEST_SSHD_FULL_FOLDER=" + server.full_folder() +
                            "\nKORVANA_TEST_SSHD_PASSWORD=" + server.password() +
                            "\nKORVANA_TEST_SSHD_STRANGER_KEY=" + server.stranger_key() + "\n";
        for (const auto& kind : korvana::test::user_key_kinds)
            names += "KORVANA_TEST_SSHD_" + std::string(kind.name) +
                     "_USER_KEY=" + server.user_key(kind.name) + "\n";
        for (const char* type : korvana::test::host_key_types)
            names += "KORVANA_TEST_SSHD_" + std::string(type) + "_HOST_KEY=" + server.folder() +
                     "host_key_" + type + ".pub\n";
        if (ftp)
            names += "KORVANA_TEST_FTP_PORT=" + std::to_string(ftp->port()) +
                     "\nKORVANA_TEST_FTP_USER=" + ftp->user() +
                     "\nKORVANA_TEST_FTP_PASSWORD=" + ftp->password() +
                     "\nKORVANA_TEST_FTP_FOLDER=" + ftp->remote_folder() +
                     "\nKORVANA_TEST_FTP_FULL_FOLDER=" + ftp->full_folder() +
                     "\nKORVANA_TEST_FTP_CERTIFICATE=" + ftp->folder() + "cert.der" +
                     "\nKORVANA_TEST_FTP_CA_CERTIFICATE=" + ftp->folder() + "ca.pem" +
                     "\nKORVANA_TEST_FTP_LOG=" + ftp->log_path() + "\n";
        // Written under a second name and then renamed, which puts the file in place in one step:
        // a script waiting for ENV_FILE never reads half of it.
        korvana::test::write_bytes(env + ".new", names);
        std::filesystem::rename(env + ".new", env);
        while (!stopping) {
            const int connection = ::accept(control, nullptr, nullptr);
            if (connection < 0)
                continue; // interrupted by the signal, or a failed connection
            const std::string name = read_line(connection);
            std::string answer;
            try {
                // A command that throws is answered with "error" and its message, and serving goes
                // on; an exception outside this inner try ends the program with 1.
                const auto command = commands.find(name);
                if (command == commands.end())
                    throw std::runtime_error("unknown command " + name);
                // A fingerprint command gives "ok SHA256:..."; one without a value gives "ok "
                // with its space, which test_host_command turns into "".
                answer = "ok " + command->second();
            } catch (const std::exception& e) {
                answer = std::string("error ") + e.what();
            }
            write_all(connection, answer + "\n");
            ::close(connection);
        }
        ::close(control);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sshd_host: %s\n", e.what());
        return 1;
    }
    return 0;
}
