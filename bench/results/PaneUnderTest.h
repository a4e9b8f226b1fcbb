#pragma once

// The shown Results pane with a writer that fills it with ping reply rows,
// and the process's resident memory, for the Results pane benchmarks.

#include "output/ResultWriter.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/results/CStatusViewPane.h"

#include <QApplication>
#include <QFile>

#include <functional>

namespace ResultsBench {

constexpr int purgeLimitMB = 5;
constexpr qint64 purgeLimitBytes = purgeLimitMB * 1'000'000LL;
constexpr int measuredRows = 3000;
// Room left below the purge limit for the measured rows (a row of a
// six-digit sequence number is under 70 bytes).
constexpr qint64 headroomBytes = measuredRows * 70LL;

class PaneUnderTest {
public:
    PaneUnderTest()
    {
        m_pane.setPurgeLimitMB(purgeLimitMB);
        m_pane.resize(900, 600);
        m_pane.show();
        QApplication::processEvents();
    }

    void writeRow()
    {
        ++m_sequence;
        m_writer.AppendResult(formatString(m_template, {m_sequence, u"127.0.0.1", quint32(0), quint32(64), quint32(64)}),
                              QString(), TextStyle::Plain);
    }

    // Fills without painting every row, as a burst of replies would. The
    // rows are shown as they come, as the window keeps pace with a real
    // run (this writer, with no network to wait for, would outrun the
    // slices in which the pane shows a flood).
    void fill(const std::function<bool()> &more)
    {
        while (more()) {
            writeRow();
            if (m_sequence % 200 == 0) {
                m_pane.flushPendingOutput();
                QApplication::processEvents();
            }
        }
        m_pane.flushPendingOutput();
        QApplication::processEvents();
    }

    CStatusViewPane &pane() { return m_pane; }

private:
    CStatusViewPane m_pane;
    ResultWriter m_writer{m_pane.resultsSink(), nullptr};
    const QString m_template = loadString(StringId::PingReplyRow);
    quint32 m_sequence = 0;
};

inline double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : 0;
}

} // namespace ResultsBench
