/*
 * Joins the two calls made for one result into a single entry: AppendLogFragment() holds the
 * fragment back, and appendRtf() stores it with a style number worked out from the format. The log
 * call must come first, since a pane call without a new one stores the previous fragment again.
 */
#pragma once

#include "output/LogSink.h"
#include "output/ResultsSink.h"
#include "tests/support/QtPrinters.h"

#include <QList>
#include <QString>

// Records what the result writer produces: the fragment as the log gets it
// and the style the pane was given, one entry per AppendResult.
class RecordingSinks : public ResultsSink, public LogSink {
public:
    struct Entry {
        QString fragment;
        int style = 0;
    };

    void AppendLogFragment(const QString &fragment) override { m_pending = fragment; }
    void appendRtf(const QByteArray &, const std::optional<TextStyleFormat> &format) override
    {
        entries.append({m_pending, styleOf(format)});
    }
    void UpdateResultsSize() override {}

    QStringList fragments() const
    {
        QStringList list;
        for (const Entry &e : entries)
            list.append(e.fragment);
        return list;
    }

    QList<Entry> entries;

private:
    static int styleOf(const std::optional<TextStyleFormat> &format)
    {
        if (!format)
            return 0;
        // Every style listed here must have a format, because candidate is dereferenced. The first
        // match on both colours and weight wins; a format that matches none gives -1.
        for (int style : {1, 2, 3, 4, 5, 9}) {
            const auto candidate = textStyleFormat(TextStyle(style));
            if (candidate->foreground == format->foreground
                && candidate->background == format->background && candidate->bold == format->bold)
                return style;
        }
        return -1;
    }

    QString m_pending;
};
