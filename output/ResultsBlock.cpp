#include "output/ResultsBlock.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

const QColor linkColor(0, 0, 255);

// Addresses shown as links in plain text: a known scheme followed by
// anything up to a blank, or a name starting with "www." or "ftp.". Whether a link may be opened is decided when it is
// clicked, not here.
const QRegularExpression &urlPattern()
{
    // One per thread: rows are made ready on the workers' threads too.
    static thread_local const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w@.])(?:(?:https?|ftp|file|mailto|news|nntp|telnet|gopher|wais|prospero):[^\s<>"]+|(?:www|ftp)\.[^\s<>"]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool mayHoldUrl(const QString &text)
{
    return text.contains(u':') || text.contains(QLatin1String("www."), Qt::CaseInsensitive)
        || text.contains(QLatin1String("ftp."), Qt::CaseInsensitive);
}

// Splits the runs so that each recognised address is a run of its own whose
// link is the address itself. Runs that are already links stay whole.
QList<RtfRun> withDetectedLinks(QList<RtfRun> runs)
{
    // Most rows hold no address: their runs stay as they are.
    if (std::none_of(runs.cbegin(), runs.cend(),
                     [](const RtfRun &run) { return run.link.isEmpty() && mayHoldUrl(run.text); }))
        return runs;
    QList<RtfRun> out;
    out.reserve(runs.size());
    for (const RtfRun &run : runs) {
        if (!run.link.isEmpty() || !mayHoldUrl(run.text)) {
            out.append(run);
            continue;
        }
        qsizetype done = 0;
        QRegularExpressionMatchIterator matches = urlPattern().globalMatch(run.text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            QString address = match.captured();
            // Punctuation that ends a sentence is not part of the address.
            while (!address.isEmpty() && QStringLiteral(".,;:!?)'").contains(address.back()))
                address.chop(1);
            if (address.isEmpty() || address.endsWith(u':'))
                continue;
            const qsizetype start = match.capturedStart();
            if (start > done) {
                RtfRun before = run;
                before.text = run.text.mid(done, start - done);
                out.append(std::move(before));
            }
            RtfRun link = run;
            link.text = address;
            link.link = address;
            link.underline = true;
            if (!link.color)
                link.color = linkColor;
            out.append(std::move(link));
            done = start + address.size();
        }
        if (done == 0) {
            out.append(run);
        } else if (done < run.text.size()) {
            RtfRun after = run;
            after.text = run.text.mid(done);
            out.append(std::move(after));
        }
    }
    return out;
}

} // namespace

QList<ResultsBlock> prepareResultsBlocks(QList<RtfBlock> blocks, const std::optional<TextStyleFormat> &style)
{
    QList<ResultsBlock> prepared;
    prepared.reserve(blocks.size());
    for (RtfBlock &source : blocks) {
        ResultsBlock block;
        if (source.kind == RtfBlock::Kind::Paragraph) {
            block.runs = withDetectedLinks(std::move(source.runs));
            block.ended = source.ended;
        } else {
            for (RtfCell &cell : source.cells)
                cell.runs = withDetectedLinks(std::move(cell.runs));
            block.row = QSharedPointer<const ResultsRow>::create(source.cells, style);
        }
        prepared.append(std::move(block));
    }
    return prepared;
}
