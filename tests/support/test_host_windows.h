#pragma once
// What the Windows tests' servers share: they run on the Linux host, started
// by scripts/test-windows with sshd_host, named by KORVANA_TEST_* variables and
// driven through sshd_host's control port.

#include <optional>
#include <string>

namespace korvana::test {

// KORVANA_TEST_<name>; nothing when unset or empty.
std::optional<std::string> test_host_variable(const std::string& name);

// Sends one command to the control port; the answer without "ok ". Throws
// when the host answers otherwise.
std::string test_host_command(const std::string& line);

// Whether the program runs under Wine, whose Schannel checks no server
// certificate (a self-signed one passes as trusted): what needs that check
// cannot be tested there.
bool runs_under_wine();

} // namespace korvana::test
