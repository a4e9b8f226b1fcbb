/*
 * Reads a template's RTF once, then puts argument texts straight into the blocks it gave. Each
 * conversion is swapped for its own marker character before reading, so the markers found in the
 * runs' text show where each argument belongs. Templates or arguments for which this could differ
 * from ordinary formatting yield no result, so a caller needs the ordinary route as well. What was
 * read is cached per thread, refusals included.
 */
#include "output/ReadTemplate.h"

#include "output/ResultWriter.h"
#include "res/FormatString.h"

#include <QHash>

#include <algorithm>

namespace {

// Markers are characters of the private use area, which no template holds.
constexpr char16_t firstMarker = 0xE000;
// Limits the markers to U+E000 through U+E03F: a template with 64 conversions is still read, one
// with 65 is refused.
constexpr int maxConversions = 64;

bool isMarker(QChar ch)
{
    return ch.unicode() >= firstMarker && ch.unicode() < firstMarker + maxConversions;
}

// A conversion right after one of these could become part of a control word
// (\cf1%u) or an escape (\'%x) once its text is in place.
bool mayJoinControl(QChar before)
{
    return before.isLetterOrNumber() || before == u'-' || before == u'\\' || before == u'\'';
}

template <typename Visit>
void forEachRunList(QList<RtfBlock> &blocks, Visit visit)
{
    for (RtfBlock &block : blocks) {
        visit(block.runs);
        for (RtfCell &cell : block.cells)
            visit(cell.runs);
    }
}

std::shared_ptr<const ReadTemplate> readTemplate(const QString &rtfTemplate)
{
    // A character already in the marker range could not be told from a marked conversion.
    if (std::any_of(rtfTemplate.cbegin(), rtfTemplate.cend(), isMarker))
        return nullptr;
    int conversions = 0;
    bool joins = false;
    const QString skeleton = markConversions(rtfTemplate, [&](int index) {
        // The clamp below only keeps the marker in range; this flag gets the whole template
        // refused.
        if (index >= maxConversions)
            joins = true;
        ++conversions;
        return QString(QChar(char16_t(firstMarker + std::min(index, maxConversions - 1))));
    });
    // Starts at 1, as a marker in first place has nothing before it to join.
    for (qsizetype i = 1; i < skeleton.size(); ++i) {
        if (isMarker(skeleton[i]) && mayJoinControl(skeleton[i - 1]))
            joins = true;
    }
    if (joins)
        return nullptr;
    QList<RtfBlock> blocks = readRtf(ResultWriter::viewRtf(skeleton));
    QList<int> seen(conversions, 0);
    bool inLink = false;
    forEachRunList(blocks, [&](QList<RtfRun> &runs) {
        for (const RtfRun &run : runs) {
            for (const QChar ch : run.text) {
                if (isMarker(ch)) {
                    const int index = ch.unicode() - firstMarker;
                    if (index < conversions)
                        ++seen[index];
                    inLink = inLink || !run.link.isEmpty();
                }
            }
            inLink = inLink || std::any_of(run.link.cbegin(), run.link.cend(), isMarker);
        }
    });
    // A count of 0 means reading dropped the conversion, 2 that it came out twice. A template
    // without conversions passes, and filling it with no pieces gives its blocks unchanged.
    if (inLink || std::any_of(seen.cbegin(), seen.cend(), [](int count) { return count != 1; }))
        return nullptr;
    return std::make_shared<const ReadTemplate>(std::move(blocks), conversions);
}

} // namespace

ReadTemplate::ReadTemplate(QList<RtfBlock> blocks, int conversions)
    : m_blocks(std::move(blocks))
    , m_conversions(conversions)
{
    // Notes one place per run, however many markers it holds, because filled() rewrites the run's
    // whole text.
    const auto note = [this](qsizetype block, qsizetype cell, const QList<RtfRun> &runs) {
        for (qsizetype run = 0; run < runs.size(); ++run) {
            if (std::any_of(runs[run].text.cbegin(), runs[run].text.cend(), isMarker))
                m_places.append({block, cell, run});
        }
    };
    // Walks the member, since the parameter has been moved from.
    for (qsizetype block = 0; block < m_blocks.size(); ++block) {
        note(block, -1, m_blocks[block].runs);
        for (qsizetype cell = 0; cell < m_blocks[block].cells.size(); ++cell)
            note(block, cell, m_blocks[block].cells[cell].runs);
    }
}

std::shared_ptr<const ReadTemplate> ReadTemplate::of(const QString &rtfTemplate)
{
    // A run shows a handful of templates; the set is dropped whole when it
    // grows past what any run shows, so it stays bounded.
    static thread_local QHash<QString, std::shared_ptr<const ReadTemplate>> recent;
    const auto found = recent.constFind(rtfTemplate);
    if (found != recent.cend())
        return *found;
    // Templates already handed out outlive the clearing, as their holders share ownership.
    if (recent.size() >= 64)
        recent.clear();
    std::shared_ptr<const ReadTemplate> read = readTemplate(rtfTemplate);
    // Null is stored too, so a refused template is not read again for every line.
    recent.insert(rtfTemplate, read);
    return read;
}

bool ReadTemplate::isPlain(const QString &piece)
{
    bool shown = false;
    for (const QChar ch : piece) {
        const char16_t unit = ch.unicode();
        if (unit < 0x20 || unit >= 0x7f || unit == u'\\' || unit == u'{' || unit == u'}')
            return false;
        shown = shown || unit != u' ';
    }
    // Still false for an empty piece, which has no character to set it.
    return shown;
}

std::optional<QList<RtfBlock>> ReadTemplate::filled(const QStringList &pieces) const
{
    // Markers index the pieces directly, so the counts must agree.
    if (pieces.size() != m_conversions || !std::all_of(pieces.cbegin(), pieces.cend(), isPlain))
        return std::nullopt;
    // Only the runs that hold a conversion are copied and changed; the rest
    // stay shared with the template.
    QList<RtfBlock> blocks = m_blocks;
    for (const Place &place : m_places) {
        // Taken from m_blocks, which stays unchanged while writing to the copy detaches it. Marked
        // text "U+E000 of U+E001" with pieces 3 and 4 becomes "3 of 4".
        const RtfBlock &block = m_blocks[place.block];
        const QString &marked = place.cell < 0 ? block.runs[place.run].text : block.cells[place.cell].runs[place.run].text;
        QString text;
        text.reserve(marked.size() + 16);
        for (const QChar ch : marked) {
            if (isMarker(ch))
                text += pieces[ch.unicode() - firstMarker];
            else
                text += ch;
        }
        RtfBlock &filledBlock = blocks[place.block];
        (place.cell < 0 ? filledBlock.runs : filledBlock.cells[place.cell].runs)[place.run].text = std::move(text);
    }
    return blocks;
}
