#pragma once

#include <QString>

// The RTF log file as the result writer sees it. Does nothing while logging
// is off. Called on the UI thread only.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AppendLogFragment(const QString &fragment) = 0;
    // From holdEntries() to writeHeldEntries(), a sink may keep the
    // fragments and write them together, in order, at the end (a burst of
    // rows then costs one write). By default every fragment is written as
    // it comes.
    virtual void holdEntries() {}
    virtual void writeHeldEntries() {}
};
