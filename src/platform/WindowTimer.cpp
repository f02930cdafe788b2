#include "platform/WindowTimer.h"

WindowTimer::WindowTimer(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &WindowTimer::Timer);
}

bool WindowTimer::setInterval(int milliseconds) {
    if (milliseconds < 0 || milliseconds > kMaxInterval) return false;
    m_interval = milliseconds;
    // Setting the interval of a running timer starts its count anew, as the toolkit does.
    apply();
    return true;
}

void WindowTimer::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    apply();
}

void WindowTimer::apply() {
    // A QTimer with interval 0 fires on every pass of the event loop; here 0 means "no tick".
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}
