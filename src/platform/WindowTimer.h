#pragma once
#include <QObject>
#include <QTimer>

// A window timer as the toolkit has it: an interval of 0 to 65535 ms, switched on and off by
// `setEnabled`; a running timer whose interval is 0 does not tick (a zero-interval QTimer would
// fire without pause).
class WindowTimer : public QObject {
    Q_OBJECT
  public:
    explicit WindowTimer(QObject* parent = nullptr);

    static constexpr int kMaxInterval = 65535;

    int interval() const { return m_interval; }
    // Values outside 0..65535 are refused (the interval stays); returns whether it was taken.
    bool setInterval(int milliseconds);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

  signals:
    void Timer();

  private:
    void apply();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};
