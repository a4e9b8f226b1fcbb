#include "output/ResultEventWriter.h"

#include "output/ProbeEventFormatter.h"
#include "output/ResultWriter.h"

#include <algorithm>

std::function<void()> ResultEventWriter::prepare(const ProbeEvent &event)
{
    const QList<FormattedLine> lines = formatProbeEvent(event);
    if (lines.isEmpty())
        return {};
    // A start line takes the date and time when it is shown.
    if (std::any_of(lines.cbegin(), lines.cend(), [](const FormattedLine &line) { return line.stamped; }))
        return [this, event] { show(event); };
    QList<ResultWriter::Prepared> items;
    items.reserve(lines.size());
    for (const FormattedLine &line : lines)
        items.append(ResultWriter::prepare(line.text, line.argument, line.style));
    return [this, items = std::move(items)] {
        for (const ResultWriter::Prepared &item : items)
            m_writer.AppendPrepared(item);
    };
}

QString ResultEventWriter::show(const ProbeEvent &event)
{
    const QList<FormattedLine> lines = formatProbeEvent(event);
    for (const FormattedLine &line : lines) {
        if (line.stamped)
            m_writer.AppendStamped(line.text);
        else
            m_writer.AppendResult(line.text, line.argument, line.style);
    }
    return lines.isEmpty() ? QString() : lines.first().text;
}

void ResultEventWriter::beginBurst()
{
    m_writer.holdLogEntries();
}

void ResultEventWriter::endBurst()
{
    m_writer.writeHeldLogEntries();
}
