#include "output/RtfReader.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

bool RtfRun::sameLook(const RtfRun &other) const
{
    return bold == other.bold && underline == other.underline && color == other.color
        && background == other.background && link == other.link;
}

namespace {

QString joinRuns(const QList<RtfRun> &runs)
{
    QString text;
    for (const RtfRun &run : runs)
        text += run.text;
    return text;
}

} // namespace

QString RtfCell::text() const
{
    return joinRuns(runs);
}

QString RtfBlock::text() const
{
    return joinRuns(runs);
}

namespace {

// Limits that keep malformed input from costing more than its length: groups
// nested deeper than this are skipped whole, a row has at most as many cells
// as Word allows, a colour table at most this many entries.
constexpr int maxGroupDepth = 128;
constexpr qsizetype maxCellsPerRow = 64;
constexpr qsizetype maxColors = 1024;
constexpr qsizetype maxWordLength = 32;
constexpr int maxParameter = 1'000'000'000;
constexpr int maxUnicodeSkip = 16;
constexpr int maxTwips = 1'000'000;
// A cell border declared without \brdrw: RTF gives it no width, but it is
// drawn as a hairline, so it gets the program's usual width.
constexpr int defaultBorderTwips = 10;

// Bytes 0x80-0x9F of Windows-1252, the code page \'hh and raw high bytes are
// read in; the rest of the range is Latin-1. Unassigned slots read as U+FFFD.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char16_t fromCp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xa0)
        return cp1252High[byte - 0x80];
    return byte;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Destinations skipped whole even without a leading \*.
bool isSkippedDestination(std::string_view word)
{
    static constexpr std::string_view skipped[] = {
        "fonttbl", "filetbl", "stylesheet", "listtable", "listoverridetable", "revtbl",
        "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "annotation", "xe", "tc", "txe",
    };
    return std::find(std::begin(skipped), std::end(skipped), word) != std::end(skipped);
}

// The target of a field instruction such as `HYPERLINK "http://x/"` or the
// unquoted `HYPERLINK http://x `; empty for any other field.
QString hyperlinkTarget(const QString &instruction)
{
    static const QString keyword = QStringLiteral("HYPERLINK");
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(keyword, Qt::CaseInsensitive))
        return {};
    const QString rest = trimmed.mid(keyword.size()).trimmed();
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        return close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
    }
    const qsizetype blank = rest.indexOf(u' ');
    return blank < 0 ? rest : rest.left(blank);
}

class Reader {
public:
    explicit Reader(QByteArrayView input)
        : m_in(input)
    {
        m_groups.append(Group{});
        // Room for the groups and cells of a usual fragment, so reading a
        // table row does not grow the lists step by step.
        m_groups.reserve(8);
        m_cellDefinitions.reserve(8);
        m_cellTexts.reserve(8);
    }

    QList<RtfBlock> read()
    {
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                closeGroup();
            } else if (c == '\\') {
                ++m_pos;
                readControl();
            } else {
                readText();
            }
        }
        if (rowOpen())
            endRow();
        if (!m_runs.isEmpty())
            flushParagraph(false);
        return std::move(m_blocks);
    }

private:
    enum class Destination { Text, Skip, ColorTable, FieldInstruction };

    // Character formatting: colours are indexes into the colour table,
    // resolved when text is added, so a table read after the \cf applies.
    struct CharState {
        bool bold = false;
        bool underline = false;
        int color = 0;
        int background = 0;
    };

    struct Group {
        CharState chars;
        Destination destination = Destination::Text;
        int unicodeSkip = 1; // \ucN
        int field = -1;      // index into m_fieldInstructions
        QString link;
    };

    enum class Side { None, Left, Top, Right, Bottom };

    struct CellDefinition {
        int rightEdgeTwips = 0;
        int shading = 0;
        RtfBorders borders;
    };

    Group &group() { return m_groups.last(); }

    bool skipping() const { return m_skippedDepth > 0 || m_groups.last().destination == Destination::Skip; }

    void openGroup()
    {
        m_unicodeSkipLeft = 0;
        m_ignorableNext = false;
        if (m_skippedDepth > 0 || m_groups.size() > maxGroupDepth) {
            ++m_skippedDepth;
            return;
        }
        Group inner = m_groups.last();
        m_groups.append(std::move(inner));
    }

    void closeGroup()
    {
        m_unicodeSkipLeft = 0;
        m_ignorableNext = false;
        if (m_skippedDepth > 0) {
            --m_skippedDepth;
            return;
        }
        if (m_groups.last().destination == Destination::ColorTable)
            endColorTable();
        // A brace that closes more groups than were opened is ignored.
        if (m_groups.size() > 1)
            m_groups.removeLast();
    }

    // Plain text up to the next brace or backslash.
    void readText()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c == '{' || c == '}' || c == '\\')
                break;
            ++m_pos;
        }
        const QByteArrayView bytes = m_in.sliced(start, m_pos - start);
        if (skipping())
            return;
        // Printable ASCII, the usual case, reads as it is.
        if (m_unicodeSkipLeft == 0
            && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) {
            addText(QString::fromLatin1(bytes));
            return;
        }
        QString text;
        text.reserve(bytes.size());
        for (const char c : bytes) {
            // Line ends in RTF source are formatting of the source only.
            if (c == '\r' || c == '\n')
                continue;
            if (m_unicodeSkipLeft > 0) {
                --m_unicodeSkipLeft;
                continue;
            }
            text += QChar(fromCp1252(static_cast<unsigned char>(c)));
        }
        addText(text);
    }

    void readControl()
    {
        if (m_pos >= m_in.size())
            return; // a lone backslash at the end
        const char c = m_in[m_pos];
        if (isLetter(c)) {
            readControlWord();
            return;
        }
        ++m_pos;
        if (c == '\'') {
            readHexEscape();
            return;
        }
        if (consumeUnicodeSkip())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            addText(QString(QLatin1Char(c)));
            break;
        case '*':
            m_ignorableNext = true;
            break;
        case '~':
            addText(QString(QChar(0x00a0)));
            break;
        case '_':
            addText(QString(QChar(0x2011)));
            break;
        case '\r':
        case '\n':
            // A backslash before a line end is the old spelling of \par.
            if (!skipping() && group().destination == Destination::Text)
                endParagraph();
            break;
        default:
            break; // \- (optional hyphen), \| , \: and unknown symbols
        }
    }

    // \'hh: one byte of the code page. A truncated or malformed escape reads
    // as nothing.
    void readHexEscape()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_in.size()) {
            const int digit = hexValue(m_in[m_pos]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++digits;
            ++m_pos;
        }
        if (consumeUnicodeSkip() || digits < 2)
            return;
        addText(QString(QChar(fromCp1252(static_cast<unsigned char>(value)))));
    }

    // After \uN the next \ucN characters are the fallback for readers without
    // Unicode; a control word or a \'hh counts as one.
    bool consumeUnicodeSkip()
    {
        if (m_unicodeSkipLeft == 0)
            return false;
        --m_unicodeSkipLeft;
        return true;
    }

    void readControlWord()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
            ++m_pos;
        const qsizetype length = m_pos - start;
        // An overlong word is nobody's: read it as unknown rather than
        // letting a prefix match a known one.
        const std::string_view word = length <= maxWordLength
            ? std::string_view(m_in.data() + start, static_cast<size_t>(length))
            : std::string_view();

        bool hasParameter = false;
        bool negative = false;
        qint64 value = 0;
        if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() && isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParameter = true;
            value = std::min<qint64>(value * 10 + (m_in[m_pos] - '0'), maxParameter);
            ++m_pos;
        }
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word
        const int parameter = static_cast<int>(negative ? -value : value);

        const bool ignorable = m_ignorableNext;
        m_ignorableNext = false;
        if (consumeUnicodeSkip())
            return;
        if (skipping())
            return;
        controlWord(word, hasParameter, parameter, ignorable);
    }

    void controlWord(std::string_view word, bool hasParameter, int parameter, bool ignorable)
    {
        if (group().destination != Destination::Text) {
            destinationWord(word, parameter, ignorable);
            return;
        }

        CharState &chars = group().chars;
        const bool on = !hasParameter || parameter != 0;

        if (word == "par") {
            endParagraph();
        } else if (word == "line") {
            addText(QString(QChar::LineSeparator));
        } else if (word == "tab") {
            addText(QStringLiteral("\t"));
        } else if (word == "pard") {
            m_inTable = false; // paragraph properties back to their defaults
        } else if (word == "intbl") {
            m_inTable = true;
        } else if (word == "plain") {
            chars = CharState{};
        } else if (word == "b") {
            chars.bold = on;
        } else if (word == "ul") {
            chars.underline = on;
        } else if (word == "ulnone") {
            chars.underline = false;
        } else if (word == "cf") {
            chars.color = parameter;
        } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
            chars.background = parameter;
        } else if (word == "u" || word == "uc") {
            unicodeWord(word, parameter);
        } else if (word == "colortbl") {
            group().destination = Destination::ColorTable;
            m_colors.clear();
            m_colorPending = ColorEntry{};
        } else if (word == "field") {
            m_fieldInstructions.append(QString());
            group().field = static_cast<int>(m_fieldInstructions.size() - 1);
        } else if (word == "fldinst") {
            group().destination = group().field >= 0 ? Destination::FieldInstruction : Destination::Skip;
        } else if (word == "fldrslt") {
            if (group().field >= 0)
                group().link = hyperlinkTarget(m_fieldInstructions[group().field]);
            group().destination = Destination::Text;
        } else if (word == "trowd") {
            m_cellDefinitions.clear();
            m_cellPending = CellDefinition{};
            m_borderSide = Side::None;
        } else if (word == "cellx") {
            m_cellPending.rightEdgeTwips = std::clamp(parameter, -maxTwips, maxTwips);
            if (m_cellDefinitions.size() < maxCellsPerRow)
                m_cellDefinitions.append(m_cellPending);
            m_cellPending = CellDefinition{};
            m_borderSide = Side::None;
        } else if (word == "clcbpat") {
            m_cellPending.shading = parameter;
        } else if (word == "clbrdrl") {
            selectBorder(Side::Left);
        } else if (word == "clbrdrt") {
            selectBorder(Side::Top);
        } else if (word == "clbrdrr") {
            selectBorder(Side::Right);
        } else if (word == "clbrdrb") {
            selectBorder(Side::Bottom);
        } else if (word == "brdrw") {
            if (int *width = borderWidth())
                *width = std::clamp(parameter, 0, maxTwips);
        } else if (word == "brdrnone") {
            if (int *width = borderWidth())
                *width = 0;
        } else if (word == "brdrt" || word == "brdrb" || word == "brdrl" || word == "brdrr" || word == "box"
                   || word.starts_with("trbrdr")) {
            m_borderSide = Side::None; // paragraph and row borders are not drawn
        } else if (word == "cell") {
            endCell();
        } else if (word == "row") {
            endRow();
        } else if (ignorable || isSkippedDestination(word)) {
            group().destination = Destination::Skip;
        }
        // Every other word (fonts, sizes, \rtf1, \ansi ...) changes nothing
        // this reader models.
    }

    // Inside the colour table or a field instruction only the colour
    // components and the text escapes mean something.
    void destinationWord(std::string_view word, int parameter, bool ignorable)
    {
        if (word == "u" || word == "uc") {
            unicodeWord(word, parameter);
        } else if (word == "red" || word == "green" || word == "blue") {
            if (group().destination == Destination::ColorTable) {
                const int component = std::clamp(parameter, 0, 255);
                (word == "red" ? m_colorPending.red : word == "green" ? m_colorPending.green : m_colorPending.blue) = component;
                m_colorPending.set = true;
            }
        } else if (ignorable || isSkippedDestination(word)) {
            group().destination = Destination::Skip;
        }
    }

    void unicodeWord(std::string_view word, int parameter)
    {
        if (word == "uc") {
            group().unicodeSkip = std::clamp(parameter, 0, maxUnicodeSkip);
            return;
        }
        // \uN is a signed 16-bit UTF-16 unit; surrogate pairs come as two
        // escapes and join up in the text.
        addText(QString(QChar(static_cast<char16_t>(static_cast<qint16>(parameter)))));
        m_unicodeSkipLeft = group().unicodeSkip;
    }

    void selectBorder(Side side)
    {
        m_borderSide = side;
        *borderWidth() = defaultBorderTwips;
    }

    int *borderWidth()
    {
        RtfBorders &borders = m_cellPending.borders;
        switch (m_borderSide) {
        case Side::Left: return &borders.left;
        case Side::Top: return &borders.top;
        case Side::Right: return &borders.right;
        case Side::Bottom: return &borders.bottom;
        case Side::None: break;
        }
        return nullptr;
    }

    struct ColorEntry {
        int red = 0;
        int green = 0;
        int blue = 0;
        bool set = false;
    };

    // In the colour table a ";" ends an entry; an entry without components
    // is "auto", the view's own colour (entry 0 by convention).
    void colorTableText(const QString &text)
    {
        for (const QChar ch : text) {
            if (ch != u';')
                continue;
            if (m_colors.size() < maxColors) {
                m_colors.append(m_colorPending.set
                                    ? std::optional<QColor>(QColor(m_colorPending.red, m_colorPending.green, m_colorPending.blue))
                                    : std::nullopt);
            }
            m_colorPending = ColorEntry{};
        }
    }

    void endColorTable()
    {
        m_colorPending = ColorEntry{};
    }

    std::optional<QColor> colorAt(int index) const
    {
        if (index < 0 || index >= m_colors.size())
            return std::nullopt;
        return m_colors[index];
    }

    void addText(const QString &text)
    {
        if (text.isEmpty() || skipping())
            return;
        switch (group().destination) {
        case Destination::Skip:
            return;
        case Destination::ColorTable:
            colorTableText(text);
            return;
        case Destination::FieldInstruction:
            m_fieldInstructions[group().field] += text;
            return;
        case Destination::Text:
            break;
        }

        // Control characters (an escaped CR, a NUL) have no place in the
        // view; the log file keeps them as they were escaped.
        const auto shown = [](QChar ch) { return ch.unicode() >= 0x20 || ch == u'\t'; };
        QString kept;
        if (std::all_of(text.cbegin(), text.cend(), shown)) {
            kept = text;
        } else {
            kept.reserve(text.size());
            for (const QChar ch : text) {
                if (shown(ch))
                    kept += ch;
            }
        }
        if (kept.isEmpty())
            return;

        // Table text and paragraph text never share a block: text that
        // starts a row ends the open paragraph, and paragraph text after an
        // unfinished row ends the row.
        if (m_inTable && !m_runs.isEmpty() && !m_runsInTable)
            flushParagraph(true);
        else if (!m_inTable && rowOpen())
            endRow();
        if (m_runs.isEmpty())
            m_runsInTable = m_inTable;

        const Group &current = group();
        RtfRun run;
        run.bold = current.chars.bold;
        run.underline = current.chars.underline;
        run.color = colorAt(current.chars.color);
        run.background = colorAt(current.chars.background);
        run.link = current.link;
        if (!m_runs.isEmpty() && m_runs.last().sameLook(run)) {
            m_runs.last().text += kept;
        } else {
            run.text = std::move(kept);
            m_runs.append(std::move(run));
        }
    }

    bool rowOpen() const { return !m_cellTexts.isEmpty() || (m_runsInTable && !m_runs.isEmpty()); }

    void endParagraph()
    {
        // Inside a cell a paragraph end is a line break within the cell.
        if (m_inTable && rowOpen()) {
            addText(QString(QChar::LineSeparator));
            return;
        }
        if (rowOpen())
            endRow();
        flushParagraph(true);
    }

    void flushParagraph(bool ended)
    {
        RtfBlock block;
        block.kind = RtfBlock::Kind::Paragraph;
        block.runs = std::move(m_runs);
        block.ended = ended;
        m_blocks.append(std::move(block));
        m_runs.clear();
    }

    void endCell()
    {
        if (m_cellTexts.size() < maxCellsPerRow)
            m_cellTexts.append(std::move(m_runs));
        else
            m_cellTexts.last().append(m_runs);
        m_runs.clear();
        m_runsInTable = false;
    }

    void endRow()
    {
        // Blanks between the last \cell and \row are source layout; other
        // text there is an unfinished cell.
        const bool blank = std::all_of(m_runs.cbegin(), m_runs.cend(),
                                       [](const RtfRun &run) { return run.text.trimmed().isEmpty(); });
        if (!blank)
            endCell();
        m_runs.clear();
        m_runsInTable = false;

        const qsizetype count = std::max(m_cellDefinitions.size(), m_cellTexts.size());
        if (count == 0)
            return;
        RtfBlock block;
        block.kind = RtfBlock::Kind::TableRow;
        block.cells.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            RtfCell cell;
            if (i < m_cellDefinitions.size()) {
                const CellDefinition &definition = m_cellDefinitions[i];
                cell.rightEdgeTwips = definition.rightEdgeTwips;
                cell.shading = colorAt(definition.shading);
                cell.borders = definition.borders;
            }
            if (i < m_cellTexts.size())
                cell.runs = std::move(m_cellTexts[i]);
            block.cells.append(std::move(cell));
        }
        m_cellTexts.clear();
        m_blocks.append(std::move(block));
    }

    QByteArrayView m_in;
    qsizetype m_pos = 0;

    QList<Group> m_groups;  // the last is the current group
    int m_skippedDepth = 0; // groups entered beyond maxGroupDepth
    bool m_ignorableNext = false;
    int m_unicodeSkipLeft = 0;

    QList<std::optional<QColor>> m_colors;
    ColorEntry m_colorPending;

    QStringList m_fieldInstructions;

    bool m_inTable = false;        // \intbl seen since the last \pard
    QList<RtfRun> m_runs;          // text of the open paragraph or cell
    bool m_runsInTable = false;    // m_runs belongs to a cell
    QList<CellDefinition> m_cellDefinitions; // kept from \trowd to \trowd
    CellDefinition m_cellPending;
    Side m_borderSide = Side::None;
    QList<QList<RtfRun>> m_cellTexts;

    QList<RtfBlock> m_blocks;
};

} // namespace

QList<RtfBlock> readRtf(QByteArrayView rtf8bit)
{
    return Reader(rtf8bit).read();
}
