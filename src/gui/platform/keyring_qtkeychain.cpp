// The keyring through QtKeychain (the Secret Service on Linux).

#include "platform/qt_platform.h"
#include "platform/widget_text.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace korvana {
namespace {

const QString keyring_service = QStringLiteral("Korvana - Verwaltung");

// Runs a keyring job to its end; the keyring answers asynchronously.
bool finished_well(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

} // namespace

// A read of an entry no one writes tells whether a keyring answers at all
// (on Linux a Secret Service or KWallet on the session bus); asked once.
bool qt_platform::keyring_available() {
    static const bool available = [] {
        QKeychain::ReadPasswordJob job(keyring_service);
        job.setKey(QStringLiteral("keyring-probe"));
        finished_well(job);
        return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    }();
    return available;
}

std::optional<std::string> qt_platform::keyring_read(const std::string& entry) {
    QKeychain::ReadPasswordJob job(keyring_service);
    job.setKey(to_qt(entry)); // the entry is code-page text, the password UTF-8
    if (!finished_well(job))
        return std::nullopt;
    return job.textData().toStdString();
}

bool qt_platform::keyring_write(const std::string& entry, const std::string& password) {
    QKeychain::WritePasswordJob job(keyring_service);
    job.setKey(to_qt(entry));
    job.setTextData(QString::fromStdString(password));
    return finished_well(job);
}

void qt_platform::keyring_remove(const std::string& entry) {
    QKeychain::DeletePasswordJob job(keyring_service);
    job.setKey(to_qt(entry));
    finished_well(job);
}

} // namespace korvana
