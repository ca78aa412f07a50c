/*
 * Sets up an SSH session with libssh and logs in by password, key file or agent. connect() runs
 * the steps in a fixed order: the TCP connection, a look at the greeting, the session on that
 * socket, the key exchange, the check of the host key and only then the login. A cancel or an
 * unknown host key comes back as a result, other failures as errors with German texts. The session
 * stays with the object and ends in its destructor, whichever step was reached.
 */
#include "ssh_connection.h"

#include "net_texts.h"
#include "publish/base64.h"
#include "publish/known_hosts.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace korvana {
namespace {

// Each step gets this limit for itself: the TCP connection, the greeting and the key exchange.
// Together they can therefore take longer.
constexpr int connect_seconds = 20;
constexpr const char* no_agent_text =
    "Es läuft kein SSH-Agent. Bitte wählen Sie auf der Seite \"Optionen\" die Schlüsseldatei "
    "für die Anmeldung am Server.";

// Run from the constructor and from key_needs_passphrase(), which works without a connection;
// call_once lets both call it, in any order and from several threads.
void start_libssh() {
    static std::once_flag once;
    std::call_once(once, [] { ssh_init(); });
}

// Asked by libssh for the passphrase of a key file: it gives the one it has
// and notes that the key wants one.
struct passphrase_source {
    // A reference, so the string has to outlive the import.
    const std::string& passphrase;
    bool asked = false;
};

// `asked` is set before any refusal, so that a failed import can be told apart: a key that wants a
// passphrase, or no usable key at all. The passphrase must leave room for its closing zero: with a
// length of 256, 255 bytes fit and 256 are refused with -1.
int give_passphrase(const char*, char* buffer, std::size_t length, int, int, void* source_ptr) {
    auto& source = *static_cast<passphrase_source*>(source_ptr);
    source.asked = true;
    if (source.passphrase.empty() || source.passphrase.size() >= length)
        return -1;
    std::memcpy(buffer, source.passphrase.c_str(), source.passphrase.size() + 1);
    return 0;
}

// Frees the key on every way out, thrown errors included; ssh_key_free accepts the null of a key
// that was never set.
struct key_holder {
    ssh_key key = nullptr;
    ~key_holder() { ssh_key_free(key); }
};

// The key file's text; a German error when it cannot be read.
std::string key_text_of(const std::string& key_file) {
    try {
        return read_file(key_file);
    } catch (const error&) {
        throw error(error_kind::other,
                    "Die Schlüsseldatei " + key_file + " kann nicht gelesen werden.");
    }
}

// Imports the key; `source.asked` tells whether it wanted a passphrase.
bool import_key(const std::string& text, passphrase_source& source, key_holder& into) {
    // The passphrase argument is null, so libssh turns to the callback when the key is encrypted;
    // that is how `asked` gets set.
    return ssh_pki_import_privkey_base64(text.c_str(), nullptr, give_passphrase, &source,
                                         &into.key) == SSH_OK;
}

// Answers a keyboard-interactive login's questions with the password: the
// form hosts use when plain password logins are off.
bool log_in_interactively(ssh_session session, const std::string& password) {
    int result = ssh_userauth_kbdint(session, nullptr, nullptr);
    // The server may ask in several rounds, and a round may hold no question at all. Four rounds
    // are answered at most; if the server still asks after that, the result is not a success and
    // the login counts as failed.
    for (int round = 0; result == SSH_AUTH_INFO && round < 4; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            ssh_userauth_kbdint_getprompt(session, static_cast<unsigned>(i), &echo);
            // With echo on, the typed answer would be visible, so the question is not for a
            // password.
            if (echo)
                return false; // a question the password does not answer
            ssh_userauth_kbdint_setanswer(session, static_cast<unsigned>(i), password.c_str());
        }
        // Sends the answers and fetches either the next round or the verdict.
        result = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return result == SSH_AUTH_SUCCESS;
}

} // namespace

bool key_needs_passphrase(const std::string& key_file) {
    start_libssh();
    std::string text;
    try {
        text = read_file(key_file);
    } catch (const error&) {
        return false;
    }
    // With an empty passphrase the callback refuses, so an encrypted key fails to import with
    // `asked` set, which gives true. A key without encryption imports, and a file that is no key
    // fails without asking; both give false, as does an unreadable file.
    const std::string none;
    passphrase_source source{none};
    key_holder key;
    return !import_key(text, source, key) && source.asked;
}

ssh_connection::ssh_connection(ssh_login login, std::string known_hosts_path)
    : login_(std::move(login)), known_hosts_path_(std::move(known_hosts_path)) {
    start_libssh();
    // A file that does not exist yet is no error: no host is known then.
    if (file_exists(known_hosts_path_))
        known_hosts_ = read_file(known_hosts_path_);
}

ssh_connection::~ssh_connection() {
    // There is no session if connect() was not called or ended before open_socket(); a cancelled
    // or failed later step leaves one to be freed here.
    if (session_) {
        ssh_disconnect(session_);
        ssh_free(session_);
    }
}

// The session on the socket: nothing of the user's own SSH configuration,
// the host key types accepted before first.
void ssh_connection::open_socket(socket_handle socket) {
    session_ = ssh_new();
    if (!session_) {
        // The socket was handed over by connect(), so it is closed here when there is no session
        // to take it.
        close_socket(socket);
        throw error(error_kind::other, "Die Verbindung zum Server kann nicht vorbereitet werden.");
    }
    const bool read_config = false;
    // libssh reads option values through untyped pointers, so the variable's type has to be the
    // one the option expects, here a long.
    const long timeout = connect_seconds;
    const std::string algorithms = host_key_algorithms(known_hosts_, login_.host, login_.port);
    const auto fd = static_cast<socket_t>(socket);
    ssh_options_set(session_, SSH_OPTIONS_FD, &fd);
    // Without this, ssh_connect() would read the user's and the system's configuration files by
    // itself.
    ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &read_config);
    ssh_options_set(session_, SSH_OPTIONS_HOST, login_.host.c_str());
    ssh_options_set(session_, SSH_OPTIONS_PORT, &login_.port);
    ssh_options_set(session_, SSH_OPTIONS_USER, login_.user.c_str());
    ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, known_hosts_path_.c_str());
    ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, known_hosts_path_.c_str());
    // A server may own keys of several types. Asking first for the types already accepted keeps it
    // from showing another one, which would not match the stored key.
    ssh_options_set(session_, SSH_OPTIONS_HOSTKEYS, algorithms.c_str());
}

// The key exchange, without blocking, so a cancel is seen; false when it was
// cancelled.
bool ssh_connection::exchange_keys(const keep_waiting& go_on) {
    ssh_set_blocking(session_, 0);
    // A steady clock, so a change of the system time neither shortens nor stretches the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(connect_seconds);
    int result = ssh_connect(session_);
    while (result == SSH_AGAIN) {
        if (!go_on())
            return false;
        if (std::chrono::steady_clock::now() > deadline)
            throw error(error_kind::other,
                        "Keine Verbindung zum Server " + server() + " (keine Antwort).");
        // Waits for data between two attempts, so the loop does not spin and still gets back to
        // go_on().
        wait_until_readable(static_cast<socket_handle>(ssh_get_fd(session_)), 100);
        result = ssh_connect(session_);
    }
    // The login calls need blocking mode: without it they could return before the server has
    // answered, and log_in() would take that for a refusal.
    ssh_set_blocking(session_, 1);
    if (result != SSH_OK)
        throw error(error_kind::other,
                    "Mit dem Server " + server() +
                        " konnte keine verschlüsselte Verbindung vereinbart werden (" +
                        ssh_get_error(session_) + ").");
    return true;
}

// True for a known key. False for an unknown one, which is kept in unknown_key_ for the caller to
// show or accept. A changed key throws, so it cannot be mistaken for a host seen for the first
// time.
bool ssh_connection::host_key_accepted() {
    key_holder key;
    char* base64 = nullptr;
    if (ssh_get_server_publickey(session_, &key.key) != SSH_OK ||
        ssh_pki_export_pubkey_base64(key.key, &base64) != SSH_OK)
        throw error(error_kind::other, "Der Server " + server() + " hat keinen Schlüssel gezeigt.");
    const std::optional<std::string> blob = base64_decode(base64);
    // The text belongs to libssh's allocator and is freed right after decoding, before any throw
    // below.
    ssh_string_free_char(base64);
    if (!blob)
        throw error(error_kind::other, "Der Server " + server() + " hat keinen Schlüssel gezeigt.");
    const std::string& seen = *blob;
    switch (match_host_key(known_hosts_, login_.host, login_.port, seen)) {
    case host_key_match::known:
        return true;
    case host_key_match::unknown:
        unknown_key_ = seen;
        return false;
    case host_key_match::changed:
        break;
    }
    throw error(error_kind::other,
                "WARNUNG: Der Server " + server() +
                    " weist sich mit einem anderen Schlüssel aus als beim letzten Mal "
                    "(Fingerabdruck " +
                    key_fingerprint(seen) +
                    "). Jemand könnte die Verbindung abfangen. Es wurde nichts "
                    "veröffentlicht.\r\rHat der Server wirklich einen neuen Schlüssel, "
                    "entfernen Sie seine Zeile aus der Datei " +
                    known_hosts_path_ + ".");
}

void ssh_connection::refused(const std::string& detail) const {
    // The text names what to check by the kind of login; the password and the passphrase
    // themselves do not appear in it.
    const char* what = login_.kind == ssh_login_kind::password   ? "das Passwort."
                       : login_.kind == ssh_login_kind::key_file ? "die Schlüsseldatei."
                                                                 : "die Schlüssel im SSH-Agenten.";
    throw error(error_kind::other, "Die Anmeldung als " + login_.user + " am Server " + server() +
                                       " wurde abgelehnt. Bitte prüfen Sie den Benutzernamen "
                                       "und " +
                                       what + (detail.empty() ? "" : " (" + detail + ")"));
}

bool ssh_connection::log_in_with_password() {
    if (ssh_userauth_password(session_, nullptr, login_.password.c_str()) == SSH_AUTH_SUCCESS)
        return true;
    // The list of methods is known only after a first attempt, so it is asked for here. Many
    // servers refuse the plain method but take the same password as an answer to a question.
    const int methods = ssh_userauth_list(session_, nullptr);
    return (methods & SSH_AUTH_METHOD_INTERACTIVE) &&
           log_in_interactively(session_, login_.password);
}

bool ssh_connection::log_in_with_key_file() {
    const std::string text = key_text_of(login_.key_file);
    passphrase_source source{login_.passphrase};
    key_holder key;
    if (!import_key(text, source, key)) {
        const std::string file = login_.key_file;
        // The order of the cases matters: asked with a passphrase at hand means it did not fit,
        // asked without one means it is missing, and not asked means the file is not a key libssh
        // can read.
        if (source.asked && !login_.passphrase.empty())
            throw error(error_kind::other,
                        "Die Passphrase für die Schlüsseldatei " + file + " ist falsch.");
        if (source.asked)
            throw error(error_kind::other,
                        "Die Schlüsseldatei " + file + " ist mit einer Passphrase geschützt.");
        // rfind from position 0 tests only the start of the text, where PuTTY's own key format has
        // its mark.
        const bool putty = text.rfind("PuTTY-User-Key-File", 0) == 0;
        throw error(error_kind::other,
                    "Die Datei " + file + " ist kein privater Schlüssel im Format von OpenSSH " +
                        "oder PEM." +
                        (putty ? " Speichern Sie den Schlüssel mit PuTTYgen über »Conversions« "
                                 "als OpenSSH-Schlüssel."
                               : ""));
    }
    return ssh_userauth_publickey(session_, nullptr, key.key) == SSH_AUTH_SUCCESS;
}

void ssh_connection::log_in() {
    bool in = false;
    switch (login_.kind) {
    case ssh_login_kind::password:
        in = log_in_with_password();
        break;
    case ssh_login_kind::key_file:
        in = log_in_with_key_file();
        break;
    case ssh_login_kind::agent:
#ifdef _WIN32
        // libssh has no agent on Windows.
        throw error(error_kind::other, no_agent_text);
#else
        in = ssh_userauth_agent(session_, nullptr) == SSH_AUTH_SUCCESS;
        // Looked at only after a failure, to tell a missing agent from one whose keys the server
        // refused.
        if (!in && !std::getenv("SSH_AUTH_SOCK"))
            throw error(error_kind::other, no_agent_text);
        break;
#endif
    }
    if (!in) {
        // A connection that broke during the login also ends without success; without this test
        // the user would be told to check the password or key.
        if (!ssh_is_connected(session_))
            throw error(error_kind::other, std::string(lost_connection_text));
        refused({});
    }
}

connect_result ssh_connection::connect(const keep_waiting& go_on) {
    const socket_handle socket = connect_tcp(login_.host, login_.port, connect_seconds, go_on);
    if (socket == invalid_socket_handle)
        return connect_result::cancelled;
    const std::string greeting = peek_greeting(socket, connect_seconds, go_on);
    // The greeting does not tell whether the wait was cancelled, so go_on() is asked again. No
    // session owns the socket yet, so it is closed by hand here and below.
    if (!go_on()) {
        close_socket(socket);
        return connect_result::cancelled;
    }
    if (is_ftp_greeting(greeting)) {
        close_socket(socket);
        throw error(error_kind::other, "Der Server " + server() +
                                           " spricht FTP, nicht SFTP. Wählen Sie auf der Seite "
                                           "»Optionen« das Protokoll FTPS.");
    }
    open_socket(socket);
    if (!exchange_keys(go_on))
        return connect_result::cancelled;
    // Stands before log_in(), so that no password goes to a server whose key has not been
    // accepted.
    if (!host_key_accepted())
        return connect_result::unknown_host_key;
    log_in();
    return connect_result::connected;
}

} // namespace korvana
