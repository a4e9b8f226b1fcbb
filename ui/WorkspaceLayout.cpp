/*
 * Turns the window's layout into one stored value and back. save() streams geometry, dock state,
 * status bar, user bars and bar items into a payload and wraps it; restore() has isUsable() check
 * the whole value before apply() touches the window. Bars are matched by object name, so user bars
 * are recreated before their items and the dock state are applied. The host box is handled apart
 * from the other items because only one bar can show it.
 */
#include "ui/WorkspaceLayout.h"

#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/LayoutCrashGuard.h"
#include "ui/LayoutEnvelope.h"
#include "ui/ToolBars.h"

#include <QDataStream>
#include <QIODevice>
#include <QMainWindow>
#include <QStatusBar>
#include <QtEndian>

#include <climits>

namespace {

// The payload's own format inside the envelope; QDataStream's version is
// fixed so a later Qt reads what this one wrote.
constexpr quint32 PayloadFormat = 1;
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
// QMainWindow::saveState's version tag.
constexpr int StateVersion = 1;
// What QMainWindow::saveState writes first (Qt_5_0 stream): its marker,
// then the caller's version tag.
constexpr qint32 StateMarker = 0xff;
// Two 32-bit big-endian numbers: the marker in bytes 0 to 3, the version tag in bytes 4 to 7.
constexpr int StateHeaderSize = 8;
// Bounds that no real layout reaches; a payload beyond them is not ours.
constexpr qint32 MaxBars = 4 + BarId::MaxUserToolBars;
constexpr qint32 MaxItemsPerBar = 256;

} // namespace

WorkspaceLayout::WorkspaceLayout(QMainWindow &frame, ToolBars &bars, std::function<void()> defaultDocks)
    : m_frame(frame), m_bars(bars), m_defaultDocks(std::move(defaultDocks))
{
}

QByteArray WorkspaceLayout::save() const
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    // parse() reads the fields in exactly this order, so a change here needs the same change there
    // and a new PayloadFormat. isHidden() is used because isVisible() would also be false while
    // the window itself is not shown.
    out << PayloadFormat << m_frame.saveGeometry() << m_frame.saveState(StateVersion)
        << !m_frame.statusBar()->isHidden();

    const QList<CZtMFCToolBar *> &userBars = m_bars.userBars();
    out << qint32(userBars.size());
    // The id is saved with the title because the bar's object name is made from it; the item lists
    // and the dock state find the bar by that name.
    for (const CZtMFCToolBar *bar : userBars)
        out << qint32(bar->barId()) << bar->windowTitle();

    const QList<CZtMFCToolBar *> bars = m_bars.allBars();
    out << qint32(bars.size());
    for (const CZtMFCToolBar *bar : bars) {
        const QList<int> items = bar->items();
        out << bar->objectName() << qint32(items.size());
        for (int id : items)
            out << qint32(id);
    }
    return LayoutEnvelope::wrap(payload);
}

std::optional<WorkspaceLayout::Snapshot> WorkspaceLayout::parse(const QByteArray &payload)
{
    QDataStream in(payload);
    in.setVersion(StreamVersion);
    Snapshot snapshot;
    quint32 format = 0;
    in >> format;
    // A payload too short for the number reads as 0 and is refused here as well.
    if (format != PayloadFormat)
        return std::nullopt;
    in >> snapshot.geometry >> snapshot.state >> snapshot.statusBarVisible;

    qint32 userCount = 0;
    in >> userCount;
    // The count is checked before the loop runs, so a damaged value cannot cause a huge number of
    // reads.
    if (in.status() != QDataStream::Ok || userCount < 0 || userCount > BarId::MaxUserToolBars)
        return std::nullopt;
    // Reads in the loop need no check of their own: a QDataStream keeps its first error, and the
    // status test after the next count finds it.
    for (qint32 i = 0; i < userCount; ++i) {
        qint32 id = 0;
        QString title;
        in >> id >> title;
        snapshot.userBars.append({id, title});
    }

    qint32 barCount = 0;
    in >> barCount;
    if (in.status() != QDataStream::Ok || barCount < 0 || barCount > MaxBars)
        return std::nullopt;
    for (qint32 i = 0; i < barCount; ++i) {
        BarItems bar;
        qint32 itemCount = 0;
        in >> bar.name >> itemCount;
        if (in.status() != QDataStream::Ok || itemCount < 0 || itemCount > MaxItemsPerBar)
            return std::nullopt;
        for (qint32 j = 0; j < itemCount; ++j) {
            qint32 id = 0;
            in >> id;
            bar.items.append(id);
        }
        snapshot.bars.append(bar);
    }
    // Bytes left over after the last bar also make the payload invalid.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return snapshot;
}

bool WorkspaceLayout::isUsable(const QByteArray &stored)
{
    if (stored.size() > MaxStoredSize)
        return false;
    const std::optional<QByteArray> payload = LayoutEnvelope::unwrap(stored);
    if (!payload)
        return false;
    const std::optional<Snapshot> snapshot = parse(*payload);
    if (!snapshot)
        return false;
    const QByteArray &state = snapshot->state;
    // The size test comes first, since both numbers are read straight from the buffer. Checking
    // them here matters because apply() ignores the result of restoreState(), and by then the bars
    // have already been rebuilt.
    return state.size() >= StateHeaderSize && qFromBigEndian<qint32>(state.constData()) == StateMarker
        && qFromBigEndian<qint32>(state.constData() + 4) == StateVersion;
}

bool WorkspaceLayout::restore(const QByteArray &stored, bool withPlacement)
{
    if (!isUsable(stored))
        return false;
    // isUsable() has just unwrapped and parsed the same bytes, so both results are used without
    // another test.
    const std::optional<Snapshot> snapshot = parse(*LayoutEnvelope::unwrap(stored));
    LayoutCrashGuard::guarded([&] { apply(*snapshot, withPlacement); });
    return true;
}

void WorkspaceLayout::apply(const Snapshot &snapshot, bool withPlacement)
{
    // Old user bars go first to free their ids; otherwise createUserToolBar() would refuse a saved
    // id that is still in use.
    m_bars.deleteAllUserToolBars();
    for (const UserBar &bar : snapshot.userBars)
        m_bars.createUserToolBar(bar.title, bar.id);
    applyItems(snapshot.bars);

    if (withPlacement)
        m_frame.restoreGeometry(snapshot.geometry);
    // This runs after the user bars exist, as QMainWindow can only place bars it finds by name. It
    // also overrides the top position they got when created.
    m_frame.restoreState(snapshot.state, StateVersion);
    m_frame.statusBar()->setVisible(snapshot.statusBarVisible);
}

void WorkspaceLayout::applyItems(const QList<BarItems> &bars)
{
    // The host box exists once: every bar is first set without it, then it
    // goes where the search for it would have found it first.
    CZtMFCToolBar *hostBar = nullptr;
    int hostIndex = 0;
    int hostRank = INT_MAX;
    const QList<CZtMFCToolBar *> searchOrder{m_bars.hosts(), m_bars.toolkit(), m_bars.log(),
                                             m_bars.menuBarToolBar()};
    for (const BarItems &saved : bars) {
        CZtMFCToolBar *bar = nullptr;
        for (CZtMFCToolBar *candidate : m_bars.allBars())
            if (candidate->objectName() == saved.name)
                bar = candidate;
        // A saved name without a matching bar is skipped, and a bar the value does not name keeps
        // its items.
        if (!bar)
            continue;
        QList<int> items = saved.items;
        // The index is taken before the box is removed. {HostLabel, HostCombo, DeleteHost} gives
        // 1, and inserting at 1 into {HostLabel, DeleteHost} restores the saved order.
        const int at = items.indexOf(CommandId::HostCombo);
        items.removeAll(CommandId::HostCombo);
        bar->setItems(items);
        if (at >= 0) {
            // Hosts ranks 0, Toolkit 1, Log 2, the menu bar 3 and every user bar 4. If several
            // bars list the box, the lowest rank wins, and the earlier one on a tie.
            const qsizetype rank = searchOrder.contains(bar) ? searchOrder.indexOf(bar) : searchOrder.size();
            if (rank < hostRank) {
                hostRank = int(rank);
                hostBar = bar;
                hostIndex = at;
            }
        }
    }
    if (hostBar)
        m_bars.placeItem(hostBar, hostIndex, CommandId::HostCombo);
    // The search skips user bars, so a box just placed on one, or on no bar at all, ends up on the
    // Hosts bar.
    m_bars.FindHostCombo();
}

void WorkspaceLayout::applyDefault()
{
    // This also removes the user bars, so only the built-in ones are left to dock.
    m_bars.restoreDefaultItems();
    m_bars.dockDefault();
    if (m_defaultDocks)
        m_defaultDocks();
    m_frame.statusBar()->show();
}
