/*
 * Relays TCP connections over the loopback address and delays what passes through. An acceptor
 * thread pairs each client with a new connection to the target port and starts two pump threads,
 * one for each direction. Each pump reads in its own thread and hands stamped pieces through a
 * locked queue to a writer thread. The destructor depends on the order of its steps: the acceptor
 * ends first, then the pumps, and the descriptors are closed last.
 */
#include "delayed_link.h"

#include "local_server.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace korvana::test {
namespace {

using clock_type = std::chrono::steady_clock;

// One direction: a reader takes what arrives and stamps it, a writer sends
// each piece once its time has come.
void pump(int from, int to, std::chrono::milliseconds delay) {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<std::pair<clock_type::time_point, std::string>> pieces;
    bool ended = false;
    std::thread writer([&] {
        for (;;) {
            std::unique_lock held(lock);
            arrived.wait(held, [&] { return ended || !pieces.empty(); });
            // The end of input counts only once the queue is empty, so bytes still held back are
            // sent before the shutdown.
            if (pieces.empty())
                break;
            auto [due, bytes] = std::move(pieces.front());
            pieces.pop_front();
            // Released before the sleep, so the reader can go on stamping. With a delay of 20 ms,
            // pieces that arrive at 0 and 1 ms leave at 20 and 21, not at 20 and 40.
            held.unlock();
            std::this_thread::sleep_until(due);
            for (std::size_t at = 0; at < bytes.size();) {
                const ssize_t n = ::send(to, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                at += static_cast<std::size_t>(n);
            }
        }
        ::shutdown(to, SHUT_WR);
    });
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        // Taken after recv, so a reader waiting for bytes does not block the writer.
        std::lock_guard held(lock);
        if (n <= 0) {
            ended = true;
            arrived.notify_one();
            break;
        }
        pieces.emplace_back(clock_type::now() + delay, std::string(buffer, std::size_t(n)));
        arrived.notify_one();
    }
    writer.join();
}

int connect_locally(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    // Turns off Nagle's algorithm, which could hold back small pieces and add to the chosen delay.
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return s;
}

} // namespace

delayed_link::delayed_link(int target_port, std::chrono::milliseconds one_way)
    : target_port_(target_port), one_way_(one_way) {
    listener_ = bound_locally(port_);
    if (::listen(listener_, 16) != 0)
        throw std::runtime_error("the delayed link does not listen");
    acceptor_ = std::thread([this] { accept_loop(); });
}

delayed_link::~delayed_link() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // After this join no other thread changes sockets_ or pumps_, so they need no lock here.
    acceptor_.join();
    ::close(listener_);
    for (const int s : sockets_)
        ::shutdown(s, SHUT_RDWR);
    // The shutdown above wakes the blocked readers. Closing waits for the joins, so that no pump
    // uses a descriptor number already given to something else.
    for (std::thread& t : pumps_)
        t.join();
    for (const int s : sockets_)
        ::close(s);
}

void delayed_link::accept_loop() {
    for (;;) {
        pollfd wait{listener_, POLLIN, 0};
        // Wakes at least every 100 ms to look at stopping_.
        if (::poll(&wait, 1, 100) <= 0) {
            if (stopping_)
                return;
            continue;
        }
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const int server = connect_locally(target_port_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        sockets_.push_back(client);
        sockets_.push_back(server);
        pumps_.emplace_back(pump, client, server, one_way_);
        pumps_.emplace_back(pump, server, client, one_way_);
    }
}

} // namespace korvana::test
