/*
 * Holds a page as source text and edits it by element id, with regular expressions instead of a
 * parsed tree. fromResource() loads the text and fills in numbered strings; the setters then find
 * an element and replace part of its source, and html() returns the result without hidden
 * elements. Positions from find() hold only until the source changes, so each edit looks its
 * element up again. Ids and attributes are recognised only with double-quoted values.
 */
#include "ui/dialogs/HtmlPage.h"

#include "res/StringTable.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// These tags have no end tag; without this test elementAt() would search for one to the end of the
// page and report no element.
bool isVoidElement(const QString &tag)
{
    static const QStringList voidTags = {QStringLiteral("img"), QStringLiteral("br"), QStringLiteral("hr"),
                                         QStringLiteral("input"), QStringLiteral("link"), QStringLiteral("meta")};
    return voidTags.contains(tag, Qt::CaseInsensitive);
}

// The value of a quoted attribute inside one start tag.
QRegularExpression attributePattern(const QString &name)
{
    // The leading white space keeps a search for "id" from matching inside "data-id". Group 1 is
    // the value without its quotes.
    return QRegularExpression(QStringLiteral("\\s%1\\s*=\\s*\"([^\"]*)\"").arg(QRegularExpression::escape(name)),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

HtmlPage::HtmlPage(QString source)
    : m_source(std::move(source))
{
}

HtmlPage HtmlPage::fromResource(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty page after the warning, and the setters then
    // return false.
    if (!file.open(QIODevice::ReadOnly))
        qWarning("HtmlPage: cannot read %s", qPrintable(path));
    QString source = QString::fromUtf8(file.readAll());

    // Matches numbers in double braces: {{12}} is replaced by string 12, escaped so that its
    // characters show as text. Matches come from the unchanged source, so braces inside an
    // inserted string are not expanded again.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(\\d+)\\}\\}"));
    QString expanded;
    qsizetype copied = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        expanded += QStringView(source).mid(copied, match.capturedStart() - copied);
        expanded += loadString(match.captured(1).toInt()).toHtmlEscaped();
        copied = match.capturedEnd();
    }
    expanded += QStringView(source).mid(copied);
    return HtmlPage(expanded);
}

std::optional<HtmlPage::Element> HtmlPage::elementAt(const QString &source, qsizetype start)
{
    static const QRegularExpression startTag(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)\\b[^>]*>"));
    // The match must begin exactly at start; otherwise a later tag could be taken for the element.
    const QRegularExpressionMatch open = startTag.match(source, start, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
    if (!open.hasMatch())
        return std::nullopt;
    const QString tag = open.captured(1);
    // An element without content keeps its three end positions equal, just past its start tag.
    Element element{start, open.capturedEnd(), open.capturedEnd(), open.capturedEnd()};
    if (isVoidElement(tag) || open.captured().endsWith(QLatin1String("/>")))
        return element;

    // The matching end tag: count the nested elements of the same name.
    const QRegularExpression sameTag(QStringLiteral("<(/?)%1\\b[^>]*>").arg(tag),
                                     QRegularExpression::CaseInsensitiveOption);
    // For <td><td>x</td></td> the depth goes 1, 2, 1, 0, so the outer element ends at the second
    // end tag and not at the first.
    int depth = 1;
    for (auto it = sameTag.globalMatch(source, element.tagEnd); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        depth += match.captured(1).isEmpty() ? 1 : -1;
        if (depth == 0) {
            element.innerEnd = match.capturedStart();
            element.end = match.capturedEnd();
            return element;
        }
    }
    return std::nullopt;
}

// Finds the first start tag with this id, compared case-sensitively. The result is also empty when
// the element's end tag is missing.
std::optional<HtmlPage::Element> HtmlPage::find(const QString &id) const
{
    const QRegularExpression withId(
        QStringLiteral("<[A-Za-z][A-Za-z0-9]*\\b[^>]*\\sid\\s*=\\s*\"%1\"[^>]*>").arg(QRegularExpression::escape(id)));
    const QRegularExpressionMatch match = withId.match(m_source);
    if (!match.hasMatch())
        return std::nullopt;
    return elementAt(m_source, match.capturedStart());
}

bool HtmlPage::hasElement(const QString &id) const
{
    return find(id).has_value();
}

QString HtmlPage::innerHtml(const QString &id) const
{
    const std::optional<Element> element = find(id);
    // An empty string can mean a missing element or one without content; hasElement() tells them
    // apart.
    return element ? m_source.mid(element->tagEnd, element->innerEnd - element->tagEnd) : QString();
}

bool HtmlPage::setInnerHtml(const QString &id, const QString &html)
{
    const std::optional<Element> element = find(id);
    // Refuses elements such as <br> that have no inside. An empty <td></td> passes, because its
    // end lies beyond its start tag. The html goes in as markup, so callers must escape plain text
    // themselves.
    if (!element || (element->innerEnd == element->tagEnd && element->end == element->tagEnd))
        return false;
    m_source.replace(element->tagEnd, element->innerEnd - element->tagEnd, html);
    return true;
}

bool HtmlPage::setAttribute(const QString &id, const QString &name, const QString &value)
{
    const std::optional<Element> element = find(id);
    if (!element)
        return false;
    QString tag = m_source.mid(element->start, element->tagEnd - element->start);
    // Escaping turns a quote into &quot; and > into &gt;, so the value cannot end the attribute or
    // the tag early for the patterns here.
    const QString quoted = value.toHtmlEscaped();
    const QRegularExpressionMatch existing = attributePattern(name).match(tag);
    if (existing.hasMatch()) {
        tag.replace(existing.capturedStart(1), existing.capturedLength(1), quoted);
    } else {
        // A new attribute goes before the closing > or />. In <br id="a"/>, 12 characters long, it
        // is inserted at 10.
        const qsizetype close = tag.endsWith(QLatin1String("/>")) ? tag.size() - 2 : tag.size() - 1;
        tag.insert(close, QStringLiteral(" %1=\"%2\"").arg(name, quoted));
    }
    m_source.replace(element->start, element->tagEnd - element->start, tag);
    return true;
}

bool HtmlPage::setStyleDisplay(const QString &id, const QString &display)
{
    const std::optional<Element> element = find(id);
    if (!element)
        return false;
    const QString tag = m_source.mid(element->start, element->tagEnd - element->start);
    QString style = attributePattern(QStringLiteral("style")).match(tag).captured(1);
    static const QRegularExpression displayRule(QStringLiteral("\\s*display\\s*:[^;]*;?"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Dropping the old rule leaves a single display value: "color:red; display:none" becomes
    // "color:red", then "color:red;display:inline". Without a style attribute the text starts
    // empty and setAttribute() adds one.
    style.remove(displayRule);
    style = style.trimmed();
    if (!style.isEmpty() && !style.endsWith(QLatin1Char(';')))
        style += QLatin1Char(';');
    style += QStringLiteral("display:%1").arg(display);
    return setAttribute(id, QStringLiteral("style"), style);
}

bool HtmlPage::removeElement(const QString &id)
{
    const std::optional<Element> element = find(id);
    if (!element)
        return false;
    m_source.remove(element->start, element->end - element->start);
    return true;
}

QString HtmlPage::html() const
{
    static const QRegularExpression hidden(
        QStringLiteral("<[A-Za-z][A-Za-z0-9]*\\b[^>]*\\sstyle\\s*=\\s*\"[^\"]*display\\s*:\\s*none[^\"]*\"[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    // Works on a copy, so hidden elements stay in m_source and setStyleDisplay() can still reveal
    // them for a later call.
    QString source = m_source;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch match = hidden.match(source, from);
        if (!match.hasMatch())
            return source;
        const std::optional<Element> element = elementAt(source, match.capturedStart());
        if (!element) {
            // No end tag: leave the rest as it is.
            from = match.capturedEnd();
            continue;
        }
        source.remove(element->start, element->end - element->start);
        // The text after the removed element has moved to this position, so a hidden element
        // directly behind it is not missed.
        from = element->start;
    }
}
