/*
 * Passes the formatted lines of probe events to the result writer by two routes. prepare() does
 * the costly work at once and returns a function that only appends; show() formats and appends in
 * one go. Preparing a line tries the template cache first and falls back to the writer's own
 * preparation, so a refused template costs time but loses no line.
 */
#include "output/ResultEventWriter.h"

#include "output/ProbeEventFormatter.h"
#include "output/ReadTemplate.h"
#include "output/ResultsBlock.h"

#include <algorithm>

std::optional<ResultWriter::Prepared> ResultEventWriter::filled(const FormattedLine &line)
{
    // An argument still has to replace a "%s" in the text, which filling from the pieces would not
    // do.
    if (line.rowTemplate.isEmpty() || !line.argument.isEmpty())
        return std::nullopt;
    const std::shared_ptr<const ReadTemplate> read = ReadTemplate::of(line.rowTemplate);
    if (!read)
        return std::nullopt;
    std::optional<QList<RtfBlock>> blocks = read->filled(line.pieces);
    if (!blocks)
        return std::nullopt;
    ResultWriter::Prepared item;
    item.fragment = line.text;
    item.style = line.style;
    item.blocks = prepareResultsBlocks(std::move(*blocks), textStyleFormat(line.style));
    return item;
}

ResultWriter::Prepared ResultEventWriter::prepareLine(const FormattedLine &line)
{
    if (std::optional<ResultWriter::Prepared> item = filled(line))
        return std::move(*item);
    return ResultWriter::prepare(line.text, line.argument, line.style);
}

std::function<void()> ResultEventWriter::prepare(const ProbeEvent &event)
{
    const QList<FormattedLine> lines = formatProbeEvent(event);
    // The empty function means nothing to show; test for it, as calling it throws.
    if (lines.isEmpty())
        return {};
    // A start line takes the date and time when it is shown.
    if (std::any_of(lines.cbegin(), lines.cend(), [](const FormattedLine &line) { return line.stamped; }))
        return [this, event] { show(event); };
    QList<ResultWriter::Prepared> items;
    items.reserve(lines.size());
    for (const FormattedLine &line : lines)
        items.append(prepareLine(line));
    // Holds this object by pointer, so it must outlive the returned function.
    return [this, items = std::move(items)] {
        for (const ResultWriter::Prepared &item : items)
            m_writer.AppendPrepared(item);
    };
}

// Returns the first line's text as formatted, before the writer adds a stamp or argument; empty
// when the event shows nothing.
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
