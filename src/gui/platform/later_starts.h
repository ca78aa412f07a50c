#pragma once
// The running program's side of a later start on its program folder: a
// system semaphore named after the folder, waited on by a thread of its own;
// each release by a later start calls `to_front` on the main thread.

#include <QString>
#include <QSystemSemaphore>

#include <atomic>
#include <functional>
#include <thread>

namespace korvana {

class later_starts {
public:
    // Only the holder of the folder's lock may listen: it makes the
    // semaphore anew, whatever an ended program left of it.
    later_starts(const QString& name, std::function<void()> to_front);
    ~later_starts();
    later_starts(const later_starts&) = delete;
    later_starts& operator=(const later_starts&) = delete;

private:
    void wait();

    std::function<void()> to_front_;
    QSystemSemaphore semaphore_;
    std::atomic<bool> ending_{false};
    std::thread waiter_;
};

// The later start's side: releases the running program's semaphore; false
// when the system refused.
bool ask_to_front(const QString& name);

} // namespace korvana
