/*
 * A thread blocks on a named system semaphore and queues a call on the application's thread for
 * each release. The destructor uses the same release to wake and end that thread.
 */
#include "platform/later_starts.h"

#include <QCoreApplication>
#include <QMetaObject>

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvana {

later_starts::later_starts(const QString& name, std::function<void()> to_front)
    : to_front_(std::move(to_front)), semaphore_(name, 0, QSystemSemaphore::Create),
      waiter_([this] { wait(); }) {}

later_starts::~later_starts() {
    // The flag is set before the release, so the woken thread sees it and leaves the loop.
    ending_ = true;
    semaphore_.release();
    waiter_.join();
}

void later_starts::wait() {
    while (semaphore_.acquire() && !ending_)
        QMetaObject::invokeMethod(QCoreApplication::instance(), to_front_, Qt::QueuedConnection);
}

bool ask_to_front(const QString& name) {
#ifdef _WIN32
    // The started program has the foreground; the running one may take it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QSystemSemaphore semaphore(name, 0, QSystemSemaphore::Open);
    return semaphore.error() == QSystemSemaphore::NoError && semaphore.release();
}

} // namespace korvana
