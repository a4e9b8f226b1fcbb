#pragma once

#include <QString>

// The RTF log file as the result writer sees it. Does nothing while logging
// is off. Called on the UI thread only.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AppendLogFragment(const QString &fragment) = 0;
};
