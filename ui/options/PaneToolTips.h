#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QFontMetrics;
class QWidget;

// The tool tips of one option pane: one tool per control with its text,
// shown at most MaxWidth pixels wide ("\n" in a text breaks the line, longer
// lines are wrapped at blanks). A control may also have a state text: when
// its tip is about to show, the state text replaces the tool's text. The
// pane owns one of these; UI thread only.
class PaneToolTips : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxWidth = 500;

    explicit PaneToolTips(QWidget *pane);

    void addTool(QWidget *control, const QString &text);
    void setStateText(QWidget *control, std::function<QString()> stateText);

    // The text the control's tool holds now.
    QString toolText(const QWidget *control) const;

    // `text` with its lines broken at blanks so that none is wider than
    // `maxWidth`; a single word wider than that stays whole.
    static QString wrapToWidth(const QString &text, const QFontMetrics &metrics, int maxWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tool {
        QString text;
        std::function<QString()> stateText;
    };
    QHash<const QObject *, Tool> m_tools;
};
