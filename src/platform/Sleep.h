#pragma once
#include <functional>

// Blocks the thread for the given milliseconds (window events wait meanwhile); zero or a negative
// count returns at once. Tests install their own sleeper to record the call instead of waiting;
// an empty function restores the real one.
void platformSleep(int milliseconds);
void setSleeperForTests(std::function<void(int)> sleeper);
