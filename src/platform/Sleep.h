#pragma once
#include <functional>

// Blocks the thread for the given milliseconds. Tests install their own sleeper to record the
// call instead of waiting; an empty function restores the real one.
void platformSleep(int milliseconds);
void setSleeperForTests(std::function<void(int)> sleeper);
