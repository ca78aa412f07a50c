// The keyring on Windows: the user's Credential Manager. Each entry is a
// generic credential named "Korvana - Verwaltung/<entry>" whose blob is the
// password in UTF-16, as Windows' own tools keep passwords there.

#include "platform/qt_platform.h"
#include "platform/widget_text.h"

#include <QString>

#include <windows.h>

#include <wincred.h>

namespace korvana {
namespace {

// The entry's name (code-page text) as the credential's target name.
std::wstring target_of(const std::string& entry) {
    return (QStringLiteral("Korvana - Verwaltung/") + to_qt(entry)).toStdWString();
}

} // namespace

bool qt_platform::keyring_available() {
    return true;
}

std::optional<std::string> qt_platform::keyring_read(const std::string& entry) {
    const std::wstring target = target_of(entry);
    PCREDENTIALW found = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found))
        return std::nullopt;
    const QString password =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(found->CredentialBlob),
                           static_cast<qsizetype>(found->CredentialBlobSize / sizeof(char16_t)));
    SecureZeroMemory(found->CredentialBlob, found->CredentialBlobSize);
    CredFree(found);
    return password.toStdString();
}

bool qt_platform::keyring_write(const std::string& entry, const std::string& password) {
    std::wstring target = target_of(entry);
    std::u16string blob = QString::fromStdString(password).toStdU16String();
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size() * sizeof(char16_t));
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool kept = CredWriteW(&credential, 0);
    SecureZeroMemory(blob.data(), blob.size() * sizeof(char16_t));
    return kept;
}

void qt_platform::keyring_remove(const std::string& entry) {
    const std::wstring target = target_of(entry);
    CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0);
}

} // namespace korvana
