/*
 * Lets a Windows test program drive servers on the Linux host: environment variables name them,
 * and each command travels over its own TCP connection to the local control port.
 */
#include "test_host_windows.h"

#include <winsock2.h>

#include <windows.h>

#include <cstdlib>
#include <stdexcept>

namespace korvana::test {

std::optional<std::string> test_host_variable(const std::string& name) {
    const char* value = std::getenv(("KORVANA_TEST_" + name).c_str());
    // An empty value counts as unset, so callers see one case for both.
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

// One command over a connection of its own.
std::string test_host_command(const std::string& line) {
    const std::optional<std::string> port = test_host_variable("SSHD_CONTROL");
    if (!port)
        throw std::runtime_error("no test host: KORVANA_TEST_SSHD_CONTROL is not set");
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::stoi(*port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = line + "\n";
        ::send(s, request.data(), static_cast<int>(request.size()), 0);
        char c = 0;
        while (::recv(s, &c, 1, 0) == 1 && c != '\n')
            answer += c;
    }
    ::closesocket(s);
    ::WSACleanup();
    // A failed connection leaves the answer empty and throws as "no answer". "ok SHA256:x" returns
    // "SHA256:x" from position 3; "ok " is just 3 long and returns "".
    if (answer.rfind("ok", 0) != 0)
        throw std::runtime_error("test host, " + line + ": " +
                                 (answer.empty() ? "no answer" : answer));
    return answer.size() > 3 ? answer.substr(3) : std::string();
}

bool runs_under_wine() {
    // Wine's ntdll exports this function, that of Windows does not.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

} // namespace korvana::test
