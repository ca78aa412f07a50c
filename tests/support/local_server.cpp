#include "local_server.h"

#include "file_helpers.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvana::test {
namespace {

bool accepts_connections(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// Every process below `pid`, children first in the list after their parent.
std::vector<pid_t> descendants_of(pid_t pid) {
    std::vector<pid_t> all;
    // The kernel lists here the children of the process's main thread; for a process already gone
    // the file does not open and the list stays empty.
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child = 0;
    while (children >> child) {
        all.push_back(child);
        for (pid_t below : descendants_of(child))
            all.push_back(below);
    }
    return all;
}

bool enter_namespace(const server_namespace& mounts) {
    // A new namespace can inherit shared propagation, so everything is made private first;
    // otherwise the mounts below could spread back to the system.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const auto& [file, system_file] : mounts.binds)
        if (::mount(file.c_str(), system_file.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
    for (const std::string& folder : mounts.small_file_systems)
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
            return false;
    return true;
}

} // namespace

int bound_locally(int& port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the kernel choose; getsockname then reads the choice back.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    port = ntohs(address.sin_port);
    return s;
}

int free_local_port() {
    int port = 0;
    ::close(bound_locally(port));
    return port;
}

void run_command(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

pid_t start_server(const std::vector<std::string>& argv, const std::string& log, int port,
                   const server_namespace* mounts) {
    // execv needs a null-terminated array of pointers; these point into the strings of `argv`,
    // which outlive the call.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // Output is redirected before this, so the perror text lands in the log that the parent
        // quotes when it throws.
        if (mounts && !enter_namespace(*mounts)) {
            std::perror("mount namespace of the test server");
            ::_exit(126);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts_connections(port)) {
        int status = 0;
        // With WNOHANG this equals `pid` once the child has ended, for example with 126 or 127
        // from above; the child is then already reaped and needs no stop.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            throw std::runtime_error(argv[0] + " did not start: " + read_bytes(log));
        if (std::chrono::steady_clock::now() > deadline) {
            // stop_server overwrites its argument with -1, so it gets a copy of the constant pid.
            pid_t running = pid;
            stop_server(running);
            throw std::runtime_error(argv[0] + " does not listen: " + read_bytes(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pid;
}

void cut_sessions_of(pid_t server) {
    for (pid_t session : descendants_of(server))
        ::kill(session, SIGKILL);
}

void stop_server(pid_t& server) {
    if (server <= 0)
        return;
    // Sessions go first: once the server is dead its children get another parent and can no longer
    // be found through it. The -1 set at the end makes a second call do nothing.
    cut_sessions_of(server);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    server = -1;
}

int run_with_file_over(const std::string& file, const std::string& system_file,
                       const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const server_namespace mounts{{{file, system_file}}, {}};
        ::_exit(::geteuid() == 0 && enter_namespace(mounts) ? body() : -1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // An exit status keeps only 8 bits: -1 leaves the child as 255 and the cast turns it back into
    // -1. Answers from 0 to 127 come through unchanged, but 200 would arrive as -56.
    return static_cast<signed char>(WEXITSTATUS(status));
}

void write_shadow_with_password(const std::string& path, const std::string& user,
                                const std::string& password) {
    const std::string hash_file = path + ".hash";
    run_command("openssl passwd -6 -salt korvanatest '" + password + "' > '" + hash_file + "'");
    std::string hash = read_bytes(hash_file);
    // A line break left on the hash would split the user's shadow entry in two.
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    std::istringstream lines(read_bytes("/etc/shadow"));
    std::string shadow;
    for (std::string line; std::getline(lines, line);) {
        // The colon in the prefix keeps user "anna" from matching "annabel". For "anna:!:19000:0"
        // the search from 5 finds the colon at 6, so the line becomes "anna:", the hash and
        // ":19000:0".
        if (line.rfind(user + ":", 0) == 0) {
            const std::size_t after = line.find(':', user.size() + 1);
            line = user + ":" + hash + (after == std::string::npos ? "" : line.substr(after));
        }
        shadow += line + "\n";
    }
    write_bytes(path, shadow);
    ::chmod(path.c_str(), 0600);
}

} // namespace korvana::test
