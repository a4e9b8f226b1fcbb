#pragma once

#include "output/RtfReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A line template of the string table, read once: the blocks its RTF gives
// with a marker where each conversion goes. A line made of it with plain
// arguments is then filled in rather than formatted as RTF and read back,
// which is most of what a row costs. Immutable once made; of() keeps the
// templates read lately, one set per thread (workers make their rows ready
// on their own threads).
class ReadTemplate {
public:
    // The template read, or null where filling could read differently from
    // formatting and reading: a conversion that could join a control word
    // before it (after a letter, digit, '-', '\' or '\''), or one that does
    // not end up once in the text (in a field, the colour table, a skipped
    // group).
    static std::shared_ptr<const ReadTemplate> of(const QString &rtfTemplate);

    // The blocks the template reads as once formatted with `pieces` in
    // place of its conversions (formatString's pieces); none unless every piece is plain text
    // that RTF reads as itself: printable ASCII without '\', '{' and '}',
    // not only blanks.
    std::optional<QList<RtfBlock>> filled(const QStringList &pieces) const;

    // Whether `piece` reads as itself wherever a template may put it.
    static bool isPlain(const QString &piece);

    explicit ReadTemplate(QList<RtfBlock> blocks, int conversions);

private:
    QList<RtfBlock> m_blocks; // marker U+E000 + i in place of conversion i
    int m_conversions = 0;
    // The runs that hold a marker: in a paragraph's runs (cell -1) or a
    // table row's cell.
    struct Place {
        qsizetype block = 0;
        qsizetype cell = -1;
        qsizetype run = 0;
    };
    QList<Place> m_places;
};
