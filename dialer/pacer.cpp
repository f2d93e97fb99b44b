/*
 * Holds the calling thread for at least the requested time.
 */
#include "dialer/pacer.h"

#include <thread>

namespace meridock {

void SleepingPacer::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace meridock
