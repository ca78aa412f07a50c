#include "sftp_remote.h"

#include "store/error.h"
#include "store/files.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace korvana {

// curl_global_init is called once, before the first handle.
struct sftp_remote::handle {
    handle() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl = curl_easy_init();
        if (!curl)
            throw error(error_kind::other, "Die Verbindung zum Server kann nicht vorbereitet "
                                           "werden (libcurl).");
    }
    ~handle() { curl_easy_cleanup(curl); }
    CURL* curl;
    char message[CURL_ERROR_SIZE] = {};
};

namespace {

struct slist {
    curl_slist* list = nullptr;
    ~slist() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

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

// A path in a quote command, between double quotes with " and \ escaped.
std::string quoted(std::string_view path) {
    std::string text = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

// The old file's name while the new one takes its place.
std::string replaced_name_of(const std::string& temp) {
    return temp.substr(0, temp.size() - 3) + "old";
}

struct upload_source {
    std::string_view bytes;
    std::size_t at = 0;
    const std::function<bool(std::uint64_t)>* sent;
    bool cancelled = false;
};

std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* source_ptr) {
    auto& source = *static_cast<upload_source*>(source_ptr);
    const std::size_t n = std::min(size * count, source.bytes.size() - source.at);
    std::copy_n(source.bytes.data() + source.at, n, buffer);
    source.at += n;
    return n;
}

int upload_progress(void* source_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t now) {
    auto& source = *static_cast<upload_source*>(source_ptr);
    if (!(*source.sent)(static_cast<std::uint64_t>(now))) {
        source.cancelled = true;
        return 1;
    }
    return 0;
}

std::string german_status(std::string_view message) {
    struct known {
        std::string_view english;
        std::string_view german;
    };
    static constexpr known texts[] = {
        {"Permission denied", "Zugriff verweigert"},
        {"No such file", "Datei oder Ordner nicht gefunden"},
        {"Disk full", "Der Speicherplatz auf dem Server ist voll"},
        {"quota", "Der Speicherplatz auf dem Server ist voll"},
        {"Operation failed", "Der Server hat den Vorgang abgelehnt"},
    };
    for (const known& text : texts)
        if (message.find(text.english) != std::string_view::npos)
            return std::string(text.german) + " (" + std::string(message) + ")";
    return std::string(message);
}

} // namespace

int check_host_key(void* self_ptr, int, const char* key, std::size_t length) {
    auto& self = *static_cast<sftp_remote*>(self_ptr);
    self.seen_key_.assign(key, length);
    self.seen_ =
        match_host_key(self.known_hosts_, self.login_.host, self.login_.port, self.seen_key_);
    return self.seen_ == host_key_match::known ? CURLKHMATCH_OK : CURLKHMATCH_MISMATCH;
}

#if LIBCURL_VERSION_NUM < 0x075400
// Before libcurl 7.84 the key reaches the program through the known-hosts
// callback; the decision is the same.
static int check_known_host(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch,
                            void* self) {
    const std::string key = found->len ? std::string(found->key, found->len) : std::string();
    return check_host_key(self, 0, key.data(), key.size()) == CURLKHMATCH_OK ? CURLKHSTAT_FINE
                                                                             : CURLKHSTAT_REJECT;
}
#endif

sftp_remote::sftp_remote(sftp_login login, std::string known_hosts_path)
    : curl_(std::make_unique<handle>()), login_(std::move(login)),
      known_hosts_path_(std::move(known_hosts_path)) {
    if (file_exists(known_hosts_path_))
        known_hosts_ = read_file(known_hosts_path_);
    CURL* curl = curl_->curl;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curl_->message);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "sftp");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_SFTP));
#endif
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // A connection that carries nothing for half a minute counts as lost.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, login_.user.c_str());
    if (login_.key_file.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES,
                         long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        curl_easy_setopt(curl, CURLOPT_PASSWORD, login_.password.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PUBLICKEY));
        curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, login_.key_file.c_str());
        // Empty: libssh2 derives the public key from the private one.
        curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, "");
    }
#if LIBCURL_VERSION_NUM >= 0x075400
    curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, check_host_key);
    curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, this);
#else
    curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, known_hosts_path_.c_str());
    curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, check_known_host);
    curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, this);
#endif
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
}

sftp_remote::~sftp_remote() = default;

std::string sftp_remote::server_path_of(const std::string& path) const {
    std::string folder = login_.folder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string root = folder.front() == '/' ? folder : "/~/" + folder;
    if (path.empty())
        return root;
    return root + (root.back() == '/' ? "" : "/") + path;
}

std::string sftp_remote::url_of(const std::string& path) const {
    const bool numeric_v6 = login_.host.find(':') != std::string::npos;
    const std::string host = numeric_v6 ? "[" + login_.host + "]" : login_.host;
    return "sftp://" + host + ":" + std::to_string(login_.port) +
           percent_encoded(server_path_of(path));
}

void sftp_remote::prepare() {
    curl_->message[0] = '\0';
    seen_ = host_key_match::known;
}

void sftp_remote::fail(int code) const {
    const auto result = static_cast<CURLcode>(code);
    const std::string server = login_.host + ":" + std::to_string(login_.port);
    if (result == CURLE_PEER_FAILED_VERIFICATION && seen_ == host_key_match::changed)
        throw error(error_kind::other,
                    "WARNUNG: Der Server " + server +
                        " weist sich mit einem anderen Schlüssel aus als beim letzten Mal "
                        "(Fingerabdruck " +
                        key_fingerprint(seen_key_) +
                        "). Jemand könnte die Verbindung abfangen. Es wurde nichts "
                        "veröffentlicht.\r\rHat der Server wirklich einen neuen Schlüssel, "
                        "entfernen Sie seine Zeile aus der Datei " +
                        known_hosts_path_ + ".");
    const std::string detail =
        curl_->message[0] ? std::string(curl_->message) : curl_easy_strerror(result);
    switch (result) {
    case CURLE_LOGIN_DENIED:
        throw error(error_kind::other,
                    "Die Anmeldung als " + login_.user + " am Server " + server +
                        " wurde abgelehnt. Bitte prüfen Sie den Benutzernamen und " +
                        (login_.key_file.empty() ? "das Passwort." : "die Schlüsseldatei.") + " (" +
                        detail + ")");
    case CURLE_COULDNT_RESOLVE_HOST:
        throw error(error_kind::other, "Der Server " + login_.host + " wurde nicht gefunden.");
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        throw error(error_kind::other,
                    "Keine Verbindung zum Server " + server + " (" + detail + ").");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        throw error(error_kind::other,
                    "Die Verbindung zum Server wurde unterbrochen (" + detail + ").");
    default:
        throw error(error_kind::other, german_status(detail));
    }
}

bool sftp_remote::connect() {
    prepare();
    unknown_key_.clear();
    CURL* curl = curl_->curl;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_URL, url_of("").append("/").c_str());
    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK)
        return true;
    if (result == CURLE_PEER_FAILED_VERIFICATION && seen_ == host_key_match::unknown) {
        unknown_key_ = seen_key_;
        return false;
    }
    // A folder not there yet is made by the first upload.
    if (result == CURLE_REMOTE_FILE_NOT_FOUND)
        return true;
    fail(result);
}

bool sftp_remote::upload(const std::string& path, std::string_view bytes,
                         const std::function<bool(std::uint64_t)>& sent) {
    prepare();
    CURL* curl = curl_->curl;
    upload_source source{bytes, 0, &sent};
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url_of(path).c_str());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, upload_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &source);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    if (source.cancelled)
        return false;
    if (result != CURLE_OK)
        fail(result);
    return true;
}

void sftp_remote::run_commands(const std::vector<std::string>& commands) {
    prepare();
    CURL* curl = curl_->curl;
    slist list;
    for (const std::string& command : commands)
        list.add(command);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url_of("").append("/").c_str());
    curl_easy_setopt(curl, CURLOPT_QUOTE, list.list);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    if (result != CURLE_OK)
        fail(result);
}

// SFTP as OpenSSH serves it (protocol 3) does not rename over an existing
// file, so the old file steps aside first and goes once the new one stands;
// the three steps run in one request, back to back. A "*" lets a step fail:
// there may be no old file, nor a left-over one from a lost connection.
void sftp_remote::replace(const std::string& from, const std::string& to) {
    const std::string old = replaced_name_of(from);
    run_commands({"*rm " + quoted(server_path_of(old)),
                  "*rename " + quoted(server_path_of(to)) + " " + quoted(server_path_of(old)),
                  "rename " + quoted(server_path_of(from)) + " " + quoted(server_path_of(to)),
                  "*rm " + quoted(server_path_of(old))});
}

void sftp_remote::remove(const std::string& path) {
    run_commands({"rm " + quoted(server_path_of(path))});
}

} // namespace korvana
