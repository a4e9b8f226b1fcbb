#include "output/ResultWriter.h"

#include "output/LogSink.h"
#include "output/ResultsSink.h"
#include "output/RtfEscape.h"
#include "output/TextStyle.h"

#include <utility>

namespace {

const QString placeholder = QStringLiteral("%s");

} // namespace

ResultWriter::ResultWriter(ResultsSink &results, LogSink *log, std::function<QDateTime()> clock)
    : m_results(results)
    , m_log(log)
    , m_clock(std::move(clock))
{
}

ResultWriter::Prepared ResultWriter::prepare(const QString &text, const QString &argument, TextStyle style)
{
    // Only the one placeholder is filled: a percent sign anywhere else, or in
    // the argument (a host name, a status text), stays as it is.
    Prepared item;
    item.fragment = text;
    if (!argument.isEmpty()) {
        const qsizetype at = item.fragment.indexOf(placeholder);
        if (at >= 0)
            item.fragment.replace(at, placeholder.size(), argument);
    }
    item.style = style;
    item.blocks = prepareResultsBlocks(readRtf(viewRtf(item.fragment)), textStyleFormat(style));
    return item;
}

QByteArray ResultWriter::viewRtf(const QString &fragment)
{
    // The leading group opener pairs with the closing brace every fragment
    // ends with.
    return rtfTo8Bit(QStringLiteral("{\\rtf1 ") + fragment);
}

void ResultsSink::appendPrepared(const QString &fragment, const QList<ResultsBlock> &blocks,
                                 const std::optional<TextStyleFormat> &format)
{
    Q_UNUSED(blocks);
    appendRtf(ResultWriter::viewRtf(fragment), format);
}

void ResultWriter::AppendResult(const QString &text, const QString &argument, TextStyle style)
{
    AppendPrepared(prepare(text, argument, style));
}

void ResultWriter::AppendPrepared(const Prepared &item)
{
    if (m_log)
        m_log->AppendLogFragment(item.fragment);
    m_results.appendPrepared(item.fragment, item.blocks, textStyleFormat(item.style));
    m_results.UpdateResultsSize();
}

void ResultWriter::setLogSink(LogSink *log)
{
    // What the old log holds is written there; the new one holds from now.
    if (m_holdDepth > 0 && m_log)
        m_log->writeHeldEntries();
    m_log = log;
    if (m_holdDepth > 0 && m_log)
        m_log->holdEntries();
}

void ResultWriter::holdLogEntries()
{
    if (m_holdDepth++ > 0)
        return;
    m_results.holdSizeDisplay();
    if (m_log)
        m_log->holdEntries();
}

void ResultWriter::writeHeldLogEntries()
{
    if (m_holdDepth == 0)
        return;
    --m_holdDepth;
    m_results.showSizeDisplay();
    if (m_holdDepth > 0)
        m_results.holdSizeDisplay();
    if (!m_log)
        return;
    m_log->writeHeldEntries();
    if (m_holdDepth > 0)
        m_log->holdEntries();
}

void ResultWriter::AppendStamped(const QString &text)
{
    QString line = QStringLiteral(" \\par {") + text;
    if (line.endsWith(placeholder))
        line.replace(line.size() - placeholder.size(), placeholder.size(), stampText(m_clock()));
    line += QStringLiteral("} \\par }");
    AppendResult(line, QString(), TextStyle::Heading);
}

QString ResultWriter::stampText(const QDateTime &when)
{
    // Written by hand rather than with QLocale or strftime: the start lines
    // and the log read the same on every system locale.
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = when.date();
    const QTime time = when.time();
    const int month = date.isValid() ? date.month() : 1;
    return QStringLiteral("%1 %2, %3  %4:%5:%6")
        .arg(QLatin1String(months[month - 1]))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}
