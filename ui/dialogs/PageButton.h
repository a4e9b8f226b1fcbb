#pragma once

#include <QPushButton>

// A button of an HTML dialog's page (ButtonOK, ButtonCancel, the About
// buttons). Qt's rich text has no form inputs and no :hover, so the page
// keeps a placeholder where the button goes and this widget sits on it
// (see PageBrowser::attachWidget). Its object name is the page element's
// id. The face is a style-sheet border image; the pointer entering or
// leaving swaps it, as the pages' hover handlers did. UI thread only.
class PageButton : public QPushButton {
    Q_OBJECT
public:
    enum class Face { Normal, Hover };

    PageButton(const QString &elementId, const QString &caption, QWidget *parent = nullptr);

    Face face() const { return m_face; }
    // The placeholder on the page: <img src="button:ID" width=".." height="..">.
    QString placeholder() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setFace(Face face);

    Face m_face = Face::Normal;
};
