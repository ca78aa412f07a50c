/*
 * Publishes files to an FTP server, with or without TLS, through one libcurl handle that the
 * methods share. connect must succeed first: it looks at the server's greeting, logs in, deals
 * with a certificate that fails verification and sets root_, the folder on which later paths are
 * built. upload, replace, remove and list then set the options for their own transfers and go
 * through perform, which resets the cancel flag, the stored exception and the error text.
 * Callbacks leave their outcome in the handle struct, and fail turns a libcurl code and the
 * server's reply into an exception.
 */
#include "ftp_remote.h"

#include "ftp_listing.h"
#include "net_texts.h"
#include "publish/base64.h"
#include "publish/known_certs.h"
#include "publish/publish_settings.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>

namespace korvana {
namespace {

constexpr long connect_seconds = 20;

struct slist {
    curl_slist* list = nullptr;
    ~slist() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// Slashes stay, since they part the folders; a space becomes %20 and a UTF-8 "ü" becomes %C3%BC.
// The unsigned char keeps c >> 4 within 0 to 15; a negative char would index outside digits.
std::string percent_encoded(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string url;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 15];
        }
    }
    return url;
}

// The DER bytes of the first certificate in a PEM text.
std::string der_of_pem(std::string_view pem) {
    const std::string_view begin = "-----BEGIN CERTIFICATE-----";
    const std::size_t from = pem.find(begin);
    const std::size_t to = pem.find("-----END CERTIFICATE-----");
    if (from == std::string_view::npos || to == std::string_view::npos || to < from)
        return {};
    std::string base64;
    // Line breaks must go before decoding. Missing markers or bad base64 give an empty string,
    // which fetch_certificate takes as no certificate.
    for (char c : pem.substr(from + begin.size(), to - from - begin.size()))
        if (!std::isspace(static_cast<unsigned char>(c)))
            base64 += c;
    return base64_decode(base64).value_or(std::string());
}

std::string pem_of_der(std::string_view der) {
    const std::string base64 = base64_encode(der);
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (std::size_t at = 0; at < base64.size(); at += 64)
        pem += base64.substr(at, 64) + "\n";
    return pem + "-----END CERTIFICATE-----\n";
}

// Returns the full count, because libcurl takes any other as a write error and ends the transfer.
std::size_t collect(char* bytes, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(bytes, size * count);
    return size * count;
}

} // namespace

// The transfer under way: what the progress function answers and where an
// exception of the reader waits to be thrown again.
struct ftp_remote::handle {
    handle() {
        static std::once_flag once;
        // The global setup belongs to the process, so it runs once however many handles are made,
        // and before the first of them.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl = curl_easy_init();
        if (!curl)
            throw error(error_kind::other,
                        "Die Verbindung zum Server kann nicht vorbereitet werden (libcurl).");
    }
    ~handle() { curl_easy_cleanup(curl); }
    CURL* curl;
    char message[CURL_ERROR_SIZE] = {};
    const keep_waiting* go_on = nullptr;
    const upload_reader* read = nullptr;
    // Takes the place of go_on while set: it gets the bytes sent so far and returns false to
    // cancel.
    const std::function<bool(std::uint64_t)>* sent = nullptr;
    // Set by the progress function and kept until the next perform, so it tells a cancel from a
    // failure after the transfer has ended.
    bool cancelled = false;
    std::exception_ptr failure;
};

namespace {

// The last argument is the number of bytes uploaded. A result other than 0 makes libcurl abort the
// transfer; once cancelled is set, later calls in the same transfer also give 1.
int transfer_progress(void* handle_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t now) {
    auto& h = *static_cast<ftp_remote::handle*>(handle_ptr);
    const bool go_on =
        h.sent ? (*h.sent)(static_cast<std::uint64_t>(now)) : (!h.go_on || (*h.go_on)());
    h.cancelled = h.cancelled || !go_on;
    return h.cancelled ? 1 : 0;
}

// An exception must not pass through libcurl's C frames, so it is kept in failure, the transfer is
// aborted, and upload throws it again once perform has returned. A return of 0 ends the file.
std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* handle_ptr) {
    auto& h = *static_cast<ftp_remote::handle*>(handle_ptr);
    try {
        return (*h.read)(buffer, size * count);
    } catch (...) {
        h.failure = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

} // namespace

ftp_remote::ftp_remote(ftp_login login, std::string known_certs_path)
    : curl_(std::make_unique<handle>()), login_(std::move(login)),
      known_certs_path_(std::move(known_certs_path)) {
    if (file_exists(known_certs_path_))
        known_certs_ = read_file(known_certs_path_);
    CURL* curl = curl_->curl;
    // libcurl keeps raw pointers to message and, further down, to the handle struct; curl_ owns
    // that struct on the heap, so its address stays the same.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curl_->message);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_seconds);
    // A connection that carries nothing for half a minute counts as lost.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, login_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, login_.password.c_str());
    // An upload into a folder that is not there makes the folder. RETRY tries to enter it once
    // more when making it fails, as another connection may have made it meanwhile.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transfer_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, curl_.get());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, curl_.get());
    if (login_.tls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    }
}

// Stands here because the unique_ptr needs the complete handle type to delete it.
ftp_remote::~ftp_remote() = default;

std::string ftp_remote::server() const {
    return server_name(login_.host, login_.port);
}

std::string ftp_remote::url_of(const std::string& absolute) const {
    const bool numeric_v6 = login_.host.find(':') != std::string::npos;
    const std::string host = numeric_v6 ? "[" + login_.host + "]" : login_.host;
    return "ftp://" + host + ":" + std::to_string(login_.port) + "/" + percent_encoded(absolute);
}

// Needs a non-empty root_, which connect sets on success. The test for a slash keeps "/" and
// "a.html" from becoming "//a.html"; "/www" gives "/www/a.html".
std::string ftp_remote::server_path_of(const std::string& path) const {
    return root_ + (root_.back() == '/' ? "" : "/") + path;
}

// The flag, exception and text of the last transfer are cleared, so what is found afterwards
// belongs to this one. Callers must copy what they still need before the next call.
int ftp_remote::perform() {
    curl_->message[0] = '\0';
    curl_->cancelled = false;
    curl_->failure = nullptr;
    return curl_easy_perform(curl_->curl);
}

// Sends the commands in order, then transfers nothing. The first one refused ends the row with
// CURLE_QUOTE_ERROR, except one marked with a leading "*", whose refusal libcurl ignores.
int ftp_remote::perform_commands(const std::vector<std::string>& commands) {
    CURL* curl = curl_->curl;
    slist list;
    for (const std::string& command : commands)
        list.add(command);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url_of("").c_str());
    curl_easy_setopt(curl, CURLOPT_QUOTE, list.list);
    const int result = perform();
    // The handle still points at list, which is freed on return, so the option is cleared first.
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    return result;
}

// Does not return: each path ends in a throw. A negative reply means that the code is read from
// the handle; upload passes the one it saved, since its DELE has replaced the handle's.
void ftp_remote::fail(int code, bool writing, long reply) const {
    const auto result = static_cast<CURLcode>(code);
    const std::string detail =
        curl_->message[0] ? std::string(curl_->message) : curl_easy_strerror(result);
    if (reply < 0)
        curl_easy_getinfo(curl_->curl, CURLINFO_RESPONSE_CODE, &reply);
    const auto with_detail = [&](const std::string& german) {
        return error(error_kind::other, german + " (" + detail + ")");
    };
    // The server's answer to a write it did not take, however the transfer ended.
    if (writing && (reply == 451 || reply == 452 || reply == 552))
        throw error(error_kind::other, refused_write_text(detail));
    switch (result) {
    case CURLE_LOGIN_DENIED:
        throw with_detail("Die Anmeldung als " + login_.user + " am Server " + server() +
                          " wurde abgelehnt. Bitte prüfen Sie den Benutzernamen und das "
                          "Passwort.");
    case CURLE_COULDNT_RESOLVE_HOST:
        throw error(error_kind::other, "Der Server " + login_.host + " wurde nicht gefunden.");
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        throw with_detail("Keine Verbindung zum Server " + server() + ".");
    case CURLE_USE_SSL_FAILED:
        throw error(error_kind::other,
                    "Der Server " + server() +
                        " bietet kein FTPS (FTP mit TLS) an. Fragen Sie Ihren Anbieter nach "
                        "SFTP oder FTPS; FTP (unverschlüsselt) schützt weder Passwort noch "
                        "Dateien.");
    case CURLE_SSL_CONNECT_ERROR:
        throw with_detail("Mit dem Server " + server() +
                          " konnte keine verschlüsselte Verbindung vereinbart werden.");
    case CURLE_PEER_FAILED_VERIFICATION:
        throw with_detail("Das Zertifikat des Servers " + server() + " ist nicht gültig.");
    case CURLE_REMOTE_ACCESS_DENIED:
        throw with_detail("Zugriff verweigert");
    case CURLE_REMOTE_DISK_FULL:
        throw error(error_kind::other, refused_write_text(detail));
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        throw error(error_kind::other, std::string(lost_connection_text));
    default:
        break;
    }
    // Reached only by results without a case above: a refused command with reply 550 reads as
    // denied access, one with 500 as a rejected operation.
    if (reply == 550 || reply == 553)
        throw with_detail("Zugriff verweigert");
    if (result == CURLE_QUOTE_ERROR)
        throw with_detail("Der Server hat den Vorgang abgelehnt");
    throw with_detail("Die Übertragung ist fehlgeschlagen.");
}

// The certificate is not trusted yet, so the user's name and password do not
// go over this connection: it logs in anonymously, which the server may refuse.
server_certificate ftp_remote::fetch_certificate() {
    CURL* curl = curl_->curl;
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, "anonymous");
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "");
    const int result = perform();
    curl_easy_setopt(curl, CURLOPT_USERNAME, login_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, login_.password.c_str());
    server_certificate found;
    curl_certinfo* info = nullptr;
    // The certificate is shown before the login, so a refused anonymous login still yields it.
    if (result == CURLE_OK || result == CURLE_LOGIN_DENIED)
        curl_easy_getinfo(curl, CURLINFO_CERTINFO, &info);
    // Entry 0 is the server's own certificate. Its fields belong to the handle, so the parts
    // needed are copied into found.
    if (info && info->num_of_certs > 0)
        for (curl_slist* field = info->certinfo[0]; field; field = field->next) {
            const std::string_view text = field->data;
            if (text.rfind("Subject:", 0) == 0)
                found.subject = text.substr(8);
            else if (text.rfind("Issuer:", 0) == 0)
                found.issuer = text.substr(7);
            else if (text.rfind("Cert:", 0) == 0)
                found.der = der_of_pem(text.substr(5));
        }
    curl_easy_setopt(curl, CURLOPT_CERTINFO, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // An empty der means a cancel, returned as it is, or a failure, which throws. A transfer that
    // succeeded without a certificate is reported as one that failed verification.
    if (found.der.empty()) {
        if (curl_->cancelled)
            return found;
        fail(result == CURLE_OK ? CURLE_PEER_FAILED_VERIFICATION : result, false);
    }
    return found;
}

// From now on the one certificate accepted is the only one trusted, whatever
// name it is issued for.
void ftp_remote::trust_pinned_certificate(const std::string& der) {
    const std::string pem = pem_of_der(der);
    curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl_->curl, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(curl_->curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl_->curl, CURLOPT_SSL_VERIFYPEER, 1L);
}

// False when the certificate is new to the program (then it is kept for
// the question) or the wait was cancelled.
bool ftp_remote::certificate_accepted(const keep_waiting&) {
    const server_certificate seen = fetch_certificate();
    if (seen.der.empty())
        return false;
    switch (match_certificate(known_certs_, login_.host, login_.port, seen.der)) {
    case host_key_match::unknown:
        unknown_ = seen;
        return false;
    case host_key_match::changed:
        throw error(error_kind::other,
                    "WARNUNG: Der Server " + server() +
                        " weist sich mit einem anderen Zertifikat aus als beim letzten Mal "
                        "(Fingerabdruck " +
                        certificate_fingerprint(seen.der) +
                        "). Jemand könnte die Verbindung abfangen. Es wurde nichts "
                        "veröffentlicht.\r\rHat der Server wirklich ein neues Zertifikat, "
                        "entfernen Sie seine Zeile aus der Datei " +
                        known_certs_path_ + ".");
    case host_key_match::known:
        break;
    }
    trust_pinned_certificate(seen.der);
    return true;
}

connect_result ftp_remote::connect(const keep_waiting& go_on) {
    // The server's greeting first: an SSH server makes FTP wait in vain.
    const socket_handle socket = connect_tcp(login_.host, login_.port, connect_seconds, go_on);
    if (socket == invalid_socket_handle)
        return connect_result::cancelled;
    const std::string greeting = peek_greeting(socket, connect_seconds, go_on);
    close_socket(socket);
    if (!go_on())
        return connect_result::cancelled;
    if (is_ssh_greeting(greeting))
        throw error(error_kind::other, "Der Server " + server() +
                                           " spricht SFTP, nicht FTP. Wählen Sie auf der Seite "
                                           "»Optionen« das Protokoll SFTP.");

    curl_->go_on = &go_on;
    curl_easy_setopt(curl_->curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl_->curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_->curl, CURLOPT_URL, url_of("").c_str());
    int result = perform();
    // A certificate that passes the normal checks needs no entry among the known ones. One that
    // fails them ends the first attempt before the login; it is fetched, compared and pinned, and
    // only then is the login tried again. When it is not accepted, the cancel flag of the fetch
    // tells a cancel from an unknown certificate.
    if (result == CURLE_PEER_FAILED_VERIFICATION && login_.tls) {
        if (!certificate_accepted(go_on))
            return curl_->cancelled ? connect_result::cancelled : connect_result::unknown_host_key;
        result = perform();
    }
    curl_->go_on = nullptr;
    if (curl_->cancelled)
        return connect_result::cancelled;
    if (result != CURLE_OK)
        fail(result, false);

    std::string folder = remote_folder_form(login_.folder);
    if (!folder.empty() && folder.front() == '/') {
        root_ = folder;
        return connect_result::connected;
    }
    // The entry path is the folder the server names after login. With "/home/u" a folder "www"
    // gives root_ "/home/u/www", with "/" it gives "/www", and with no folder set root_ is the
    // entry path itself; "/" stands in when the server names none.
    const char* entry = nullptr;
    curl_easy_getinfo(curl_->curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    const std::string start = entry && *entry == '/' ? entry : "/";
    root_ = folder.empty() ? start : start + (start.back() == '/' ? "" : "/") + folder;
    return connect_result::connected;
}

bool ftp_remote::upload(const std::string& path, const upload_reader& read,
                        const std::function<bool(std::uint64_t)>& sent) {
    if (root_.empty())
        throw error(error_kind::other, "Keine Verbindung zum Server " + server() + ".");
    CURL* curl = curl_->curl;
    const std::string target = server_path_of(path);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url_of(target).c_str());
    // -1 says that the size is not known: the upload goes on until the reader returns 0.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
    curl_->read = &read;
    curl_->sent = &sent;
    const int result = perform();
    // Both point at the caller's functions. With sent left set, the progress of the DELE below
    // would ask it again and could be cancelled too.
    curl_->read = nullptr;
    curl_->sent = nullptr;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    if (curl_->failure)
        std::rethrow_exception(curl_->failure);
    // This flag, the reply and the message are saved now, because the DELE is a transfer too and
    // perform clears or replaces them.
    const bool cancelled = curl_->cancelled;
    if (result == CURLE_OK)
        return true;
    // What arrived of it is of no use; the connection may not allow it.
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    const std::string message = curl_->message;
    perform_commands({"*DELE " + target});
    if (cancelled)
        return false;
    // The failure as the upload met it, not as the removal after it.
    std::copy_n(message.c_str(), message.size() + 1, curl_->message);
    fail(result, true, reply);
}

// RNTO replaces the old file where the server's file system renames over
// one (Unix servers); elsewhere the old file goes first.
void ftp_remote::replace(const std::string& from, const std::string& to) {
    const std::string temp = server_path_of(from);
    const std::string target = server_path_of(to);
    if (perform_commands({"RNFR " + temp, "RNTO " + target}) == CURLE_OK)
        return;
    // The "*" lets DELE fail when there is no old file. The first attempt leaves DELE out, so
    // where renaming over a file works the target is not removed beforehand; here it is gone
    // between DELE and RNTO.
    if (const int result = perform_commands({"*DELE " + target, "RNFR " + temp, "RNTO " + target});
        result != CURLE_OK)
        fail(result, false);
}

void ftp_remote::remove(const std::string& path) {
    // Without a "*" before DELE, a file that is not there is an error.
    if (const int result = perform_commands({"DELE " + server_path_of(path)}); result != CURLE_OK)
        fail(result, false);
}

// The URL must end in a slash, or libcurl would fetch a file instead of listing a folder. into is
// emptied first, so nothing of a refused command mixes with the next answer.
int ftp_remote::perform_listing(const std::string& url, const char* command, std::string& into) {
    CURL* curl = curl_->curl;
    into.clear();
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &into);
    // A folder not there is reported, not made.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    const int result = perform();
    // The handle is shared: upload relies on missing folders being made, and into belongs to the
    // caller, so neither setting may outlive this transfer.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    return result;
}

// STAT answers on the connection already there: no data connection has to
// end, whose end TLS over Schannel does not always see (the listing would
// wait until the connection counts as lost).
status_reply ftp_remote::status_listing(const std::string& path) {
    CURL* curl = curl_->curl;
    std::string replies;
    // libcurl passes the server's replies as header lines. Replies to the login or to other
    // commands can be among them, hence the search in read_status_reply.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &replies);
    const int result = perform_commands({"STAT -a " + path});
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
    return result == CURLE_OK ? read_status_reply(replies) : status_reply{};
}

// No value means that the folder is not there; an empty vector means that no files were found in
// it. STAT is tried first, and anything but a usable listing falls back on MLSD and then LIST.
std::optional<std::vector<remote_file>> ftp_remote::list(const std::string& folder) {
    if (root_.empty())
        throw error(error_kind::other, "Keine Verbindung zum Server " + server() + ".");
    if (status_reply status = status_listing(server_path_of(folder));
        status.answer == status_reply::listing)
        return std::move(status.files);
    std::string url = url_of(server_path_of(folder));
    if (url.back() != '/')
        url += '/';
    std::string text;
    bool mlsd = true;
    int result = perform_listing(url, "MLSD", text);
    long reply = 0;
    // A server without MLSD answers 500 or 502; "-a" shows the hidden files
    // where LIST knows it.
    for (const char* command : {"LIST -a", "LIST"}) {
        // Each round looks at the attempt before it and goes on only when the command itself was
        // refused: MLSD with 500 leads to "LIST -a", and that with 501 to "LIST". A folder that
        // cannot be entered gives CURLE_REMOTE_ACCESS_DENIED too, but its 550 ends the loop below.
        if (result != CURLE_FTP_WEIRD_SERVER_REPLY && result != CURLE_REMOTE_ACCESS_DENIED &&
            result != CURLE_FTP_COULDNT_RETR_FILE && result != CURLE_QUOTE_ERROR)
            break;
        curl_easy_getinfo(curl_->curl, CURLINFO_RESPONSE_CODE, &reply);
        if (reply < 500 || reply > 504)
            break;
        // From here on the text has the form of LIST, so files_of_listing must not read it as
        // facts.
        mlsd = false;
        result = perform_listing(url, command, text);
    }
    if (result != CURLE_OK) {
        curl_easy_getinfo(curl_->curl, CURLINFO_RESPONSE_CODE, &reply);
        // The folder is not there (CWD refused).
        if (result == CURLE_REMOTE_ACCESS_DENIED && reply == 550)
            return std::nullopt;
        fail(result, false);
    }
    return files_of_listing(text, mlsd);
}

} // namespace korvana
