/*
 * Opens TCP connections and looks at the first line a server sends. The helpers at the top give
 * Windows and POSIX sockets the same shape, so the functions below them are written once.
 * connect_tcp resolves the host, tries its addresses in turn and hands over the first that
 * connects; the caller then owns that socket and ends it with close_socket. The connect and
 * greeting waits are cut into short polls, and go_on is asked before each of them. A socket is
 * non-blocking only while it connects.
 */
#include "tcp_connect.h"

#include "store/error.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace korvana {
namespace {

using clock = std::chrono::steady_clock;
// The longest single poll in the sliced waits, so a cancel is noticed after about a tenth of a
// second.
constexpr int slice_ms = 100;

#ifdef _WIN32
using native_socket = SOCKET;
int last_socket_error() {
    return WSAGetLastError();
}
bool connect_pending(int code) {
    return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS;
}
// Returns 0 on a timeout, a negative value on failure and a positive one when the socket has an
// event, which may also be an error.
int poll_one(native_socket s, short events, int ms) {
    WSAPOLLFD p{s, events, 0};
    return WSAPoll(&p, 1, ms);
}
void set_blocking(native_socket s, bool blocking) {
    u_long nonblocking = blocking ? 0 : 1;
    ioctlsocket(s, FIONBIO, &nonblocking);
}
// Windows wants its sockets started once per program.
void start_sockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
using native_socket = int;
int last_socket_error() {
    return errno;
}
bool connect_pending(int code) {
    return code == EINPROGRESS;
}
int poll_one(native_socket s, short events, int ms) {
    pollfd p{s, events, 0};
    return ::poll(&p, 1, ms);
}
// The present flags are read first, so that only O_NONBLOCK changes.
void set_blocking(native_socket s, bool blocking) {
    const int flags = ::fcntl(s, F_GETFL, 0);
    ::fcntl(s, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}
void start_sockets() {}
#endif

// On Windows SOCKET is unsigned, and the cast turns -1 into INVALID_SOCKET, so one comparison
// serves both platforms.
native_socket native(socket_handle s) {
    return static_cast<native_socket>(s);
}

// Owns the getaddrinfo list, so it is freed on each way out of connect_tcp, the throws included.
struct addresses {
    addrinfo* list = nullptr;
    ~addresses() {
        if (list)
            ::freeaddrinfo(list);
    }
};

// The socket's pending connection: 0 connected, else the error code;
// -1 while it is still under way.
int connection_state(native_socket s, int ms) {
    const int ready = poll_one(s, POLLOUT, ms);
    if (ready == 0)
        return -1;
    // A failed connect also makes the socket ready, so readiness alone proves nothing; SO_ERROR
    // tells success (0) from failure.
    int code = 0;
    socklen_t length = sizeof code;
    // The fallback 1 keeps a failed call without an error code from reading as 0, which means
    // connected.
    if (ready < 0 ||
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &length) != 0)
        return last_socket_error() ? last_socket_error() : 1;
    return code;
}

} // namespace

std::string server_name(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

socket_handle connect_tcp(const std::string& host, int port, int seconds,
                          const keep_waiting& go_on) {
    start_sockets();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addresses found;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found.list) != 0 ||
        !found.list)
        throw error(error_kind::other, "Der Server " + host + " wurde nicht gefunden.");
    // One deadline covers all addresses together, and it starts only after the name lookup.
    const auto deadline = clock::now() + std::chrono::seconds(seconds);
    bool refused = false;
    for (const addrinfo* a = found.list; a; a = a->ai_next) {
        const native_socket s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == native(invalid_socket_handle))
            continue;
        // A blocking connect could not be cancelled, so the mode is switched before the call and
        // back once it succeeds.
        set_blocking(s, false);
        // An immediate success gives 0, a connect under way -1, and anything else its error code,
        // which skips the wait loop.
        int state = ::connect(s, a->ai_addr, static_cast<socklen_t>(a->ai_addrlen)) == 0
                        ? 0
                        : (connect_pending(last_socket_error()) ? -1 : last_socket_error());
        while (state == -1 && clock::now() < deadline) {
            if (!go_on()) {
                close_socket(static_cast<socket_handle>(s));
                return invalid_socket_handle;
            }
            state = connection_state(s, slice_ms);
        }
        if (state == 0) {
            set_blocking(s, true);
            // Small requests go at once, not held for the answer to the last:
            // on a distant server that wait would cost a round trip each.
            const int on = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                         sizeof on);
            return static_cast<socket_handle>(s);
        }
        // An error code from at least one address picks the "abgelehnt" message; a socket still at
        // -1 when time ran out does not.
        refused = refused || state > 0;
        close_socket(static_cast<socket_handle>(s));
    }
    throw error(error_kind::other,
                "Keine Verbindung zum Server " + server_name(host, port) +
                    (refused ? " (die Verbindung wurde abgelehnt)." : " (keine Antwort)."));
}

void close_socket(socket_handle socket) {
    if (socket == invalid_socket_handle)
        return;
#ifdef _WIN32
    ::closesocket(native(socket));
#else
    ::close(native(socket));
#endif
}

void wait_until_readable(socket_handle socket, int ms) {
    poll_one(native(socket), POLLIN, ms);
}

std::string peek_greeting(socket_handle socket, int seconds, const keep_waiting& go_on) {
    const auto deadline = clock::now() + std::chrono::seconds(seconds);
    char buffer[256];
    while (clock::now() < deadline && go_on()) {
        const int ready = poll_one(native(socket), POLLIN, slice_ms);
        if (ready < 0)
            return {};
        if (ready == 0)
            continue;
        // MSG_PEEK leaves the bytes in the socket, so whoever speaks the protocol next still reads
        // the greeting from its start.
        const auto n = ::recv(native(socket), buffer, sizeof buffer, MSG_PEEK);
        if (n <= 0)
            return {};
        // For "220 ready\r\n" the result is "220 ready\r": the cut is at the line feed and the
        // carriage return stays. A full buffer without a line feed comes back whole.
        const std::string seen(buffer, static_cast<std::size_t>(n));
        // A greeting is one line; wait for its end unless the buffer is full.
        if (seen.find('\n') != std::string::npos || seen.size() == sizeof buffer)
            return seen.substr(0, seen.find('\n'));
        // The peeked bytes stay unread, so the next poll returns at once; without this pause a
        // half-sent line would make the loop spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// The fourth character must be a space or, for a reply of several lines, a hyphen, so "2201" does
// not match.
bool is_ftp_greeting(const std::string& greeting) {
    return greeting.size() >= 4 && greeting.compare(0, 3, "220") == 0 &&
           (greeting[3] == ' ' || greeting[3] == '-');
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool is_ssh_greeting(const std::string& greeting) {
    return greeting.rfind("SSH-", 0) == 0;
}

} // namespace korvana
