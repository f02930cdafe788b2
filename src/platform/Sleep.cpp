/*
 * Sleeps through a sleeper kept in a function-local static that a test may fill to record waits;
 * while it is empty, the thread sleep runs.
 */
#include "platform/Sleep.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {
std::function<void(int)>& sleeper() {
    static std::function<void(int)> s;
    return s;
}
}  // namespace

void platformSleep(int milliseconds) {
    if (sleeper()) {
        sleeper()(milliseconds);
        return;
    }
    // An installed sleeper gets the count as given, negatives too; only the thread sleep skips
    // counts of zero or less.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void setSleeperForTests(std::function<void(int)> s) { sleeper() = std::move(s); }
