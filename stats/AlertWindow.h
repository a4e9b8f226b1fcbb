#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <optional>

// An alert over the last probes of a ping (or of one hop): on while the
// last `windowProbes` probes lost more than `lossPercent` or their answers
// took more than `averageMs` on average, off otherwise. It judges only a
// full window, so the first probes of a run raise nothing. add() reports
// each change once, when it happens, with the window's figures. Plain
// data, one thread at a time.
//
// Both limits are "over": a window at exactly the limit is no alert. A
// window without a single answer has no average; it can raise only the
// loss limit.
class AlertWindow {
public:
    struct Limits {
        std::optional<double> lossPercent; // none: loss raises no alert
        std::optional<double> averageMs;   // none: round trips raise no alert
        int windowProbes = 20;
    };
    // The window when the alert started or ended.
    struct Transition {
        enum class Kind : quint8 { Started, Ended };
        Kind kind = Kind::Started;
        quint64 probe = 0; // the probe that changed it, from 1
        int windowProbes = 0;
        double lossPercent = 0;
        std::optional<double> averageMs; // none when no probe of the window was answered
        bool lossOver = false;    // which limits the window is over
        bool averageOver = false;

        bool operator==(const Transition &) const = default;
    };

    explicit AlertWindow(const Limits &limits);

    // One probe: its round trip, or none when it got no answer.
    std::optional<Transition> add(std::optional<std::chrono::microseconds> roundTrip);

    bool isOn() const { return m_on; }

private:
    Limits m_limits;
    std::deque<std::optional<std::chrono::microseconds>> m_window;
    int m_lost = 0;
    qint64 m_answeredSumUs = 0;
    quint64 m_probes = 0;
    bool m_on = false;
};
