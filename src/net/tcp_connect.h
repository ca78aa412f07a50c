#pragma once
// A TCP connection to a server, made so that a cancel ends the wait within a
// fraction of a second, and a look at the first line the server sends, to
// tell an SSH server from an FTP server before either protocol starts.

#include <cstdint>
#include <functional>
#include <string>

namespace korvana {

// A socket (a SOCKET on Windows, a descriptor elsewhere); invalid_socket
// when there is none.
using socket_handle = std::intptr_t;
inline constexpr socket_handle invalid_socket_handle = -1;

// Asked now and then while waiting; false ends the wait.
using keep_waiting = std::function<bool()>;

// Connected, or invalid_socket_handle when `go_on` said stop. An error with
// a German message when the host is not found or does not answer within
// `seconds`.
socket_handle connect_tcp(const std::string& host, int port, int seconds,
                          const keep_waiting& go_on);
void close_socket(socket_handle socket);
// Waits at most `ms` milliseconds for the socket to have something to read.
void wait_until_readable(socket_handle socket, int ms);

// What the server sends first, up to a line, without taking it from the
// socket; empty when nothing came within `seconds` or `go_on` said stop.
std::string peek_greeting(socket_handle socket, int seconds, const keep_waiting& go_on);

// Whether a greeting is an FTP server's ("220 ...") or an SSH server's
// ("SSH-2.0-...").
bool is_ftp_greeting(const std::string& greeting);
bool is_ssh_greeting(const std::string& greeting);

// "host:port" as messages name a server.
std::string server_name(const std::string& host, int port);

} // namespace korvana
