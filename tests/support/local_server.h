#pragma once
// What the tests' own servers on 127.0.0.1 share (Linux): a free port, a
// server process started and waited for until it listens, its sessions cut
// and the process stopped; run as root, in a mount namespace of its own
// where files of the test are bound over the system's (a shadow file that
// gives the user a password) and small file systems stand for a full disk.

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace korvana::test {

// A socket bound to 127.0.0.1 on a free port; its port into `port`.
int bound_locally(int& port);
int free_local_port();
// Runs a shell command; throws when it fails.
void run_command(const std::string& command);

struct server_namespace {
    std::vector<std::pair<std::string, std::string>> binds; // file of the test, system file
    std::vector<std::string> small_file_systems;            // 64 KB each
};

// Starts `argv` with its output into `log` and waits until it listens on
// `port`; in the namespace when there is one to make (only as root).
pid_t start_server(const std::vector<std::string>& argv, const std::string& log, int port,
                   const server_namespace* mounts);
// Kills the server's sessions (its child processes) as a lost connection
// would end them; the server goes on listening.
void cut_sessions_of(pid_t server);
void stop_server(pid_t& server);

// Runs `body` in a child process in a mount namespace of its own, where
// `file` stands in place of the system's `system_file` (as root); the
// child's answer, or -1 when it could not be run so.
int run_with_file_over(const std::string& file, const std::string& system_file,
                       const std::function<int()>& body);

// The system's shadow file with `user`'s password set, written to `path`.
void write_shadow_with_password(const std::string& path, const std::string& user,
                                const std::string& password);

} // namespace korvana::test
