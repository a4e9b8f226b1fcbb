#pragma once

#include <QPoint>
#include <QTextEdit>

// The Results pane's text control: a QTextEdit over the document that
// ResultsDocument writes, with what the rows drawn as inline objects need
// from it: copying gives their cells' text, a click on a link inside a row
// or a paragraph is reported, and the window's shortcuts (the accelerator
// table) take precedence over the editor's own keys, so that the frame
// routes them. Paste and drops take plain text only. UI thread only.
class ResultsTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit ResultsTextView(QWidget *parent = nullptr);

    // The link target at a viewport position: a HYPERLINK field's target
    // or a recognised address; empty when there is none.
    QString linkAt(const QPoint &viewportPos) const;

    // The selection's text as Copy gives it.
    QString selectedResultsText() const;

signals:
    // A left click (press and release without a drag) on a link.
    void linkClicked(const QString &target);
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool event(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPoint m_pressPos;
    bool m_leftPressed = false;
};
