#pragma once

#include <QString>

#include <optional>

// The source of one of the dialogs' HTML pages, with the few element
// operations the dialogs need before the page is rendered: set an
// element's inner HTML, one of its attributes or its style's display, or
// take it out. Elements are found by their id attribute in the source, so
// the pages keep their element contract (img_StatusImage, spn_Message,
// tr_NagMessage, ButtonOK ...) even though Qt's rich text engine keeps no
// ids. The scanner handles the plain, well-formed HTML of our own pages
// (quoted attributes, matching end tags), not arbitrary HTML.
class HtmlPage {
public:
    explicit HtmlPage(QString source = QString());

    // A page from the resources (UTF-8). Each "{{<string id>}}" in it is
    // replaced by that string of the table, escaped for HTML.
    static HtmlPage fromResource(const QString &path);

    bool hasElement(const QString &id) const;
    QString innerHtml(const QString &id) const;
    // Each returns false when the page has no element with that id.
    bool setInnerHtml(const QString &id, const QString &html);
    bool setAttribute(const QString &id, const QString &name, const QString &value);
    // The display property of the element's style attribute.
    bool setStyleDisplay(const QString &id, const QString &display);
    bool removeElement(const QString &id);

    QString source() const { return m_source; }
    // The source for the rich text engine. It cannot hide an element, so
    // the elements styled "display:none" are left out of it.
    QString html() const;

private:
    struct Element {
        qsizetype start;    // the '<' of the start tag
        qsizetype tagEnd;   // after the start tag's '>'
        qsizetype innerEnd; // the '<' of the end tag (== tagEnd for void elements)
        qsizetype end;      // after the end tag
    };

    std::optional<Element> find(const QString &id) const;
    static std::optional<Element> elementAt(const QString &source, qsizetype start);

    QString m_source;
};
