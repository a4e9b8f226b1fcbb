#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;

// What a command's state update decides: whether the command can run, its
// check or radio mark and, when set, a new text for every place it shows.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    std::optional<QString> text;
};

// The window's commands by id: one handler and one state update per id, and
// any number of placements (menu items, toolbar buttons) that show the
// command with their own initial texts. Every placement, accelerator and
// status-bar double-click goes through issue(), so a command behaves the same
// whichever way it is given. A command without a handler is disabled.
// UI thread only.
class CommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Update = std::function<void(CommandState &)>;

    explicit CommandTable(QObject *parent = nullptr);

    void setHandler(int id, Handler handler);
    void setUpdate(int id, Update update);
    bool hasHandler(int id) const { return m_handlers.contains(id); }

    // A new menu item or toolbar button for command `id`, owned by `parent`.
    // `checkable` placements show the state's check mark.
    QAction *createPlacement(int id, const QString &text, QObject *parent, bool checkable = false);
    QList<QAction *> placements(int id) const;

    // Reports the command through commandIssued(), then runs its handler if
    // its state update leaves it enabled.
    void issue(int id);

    // The current state of one command (its update run now).
    CommandState state(int id) const;

    // Runs every state update and shows the results on the placements.
    void updateAll();

    // Every command that has been given a placement, and the name the
    // customisation lists show for it (its first text without '&' and
    // without the blanks that size buttons).
    QList<int> commandIds() const { return m_order; }
    QString displayName(int id) const { return m_names.value(id); }

signals:
    void commandIssued(int id);

private:
    void applyState(int id, const CommandState &state);

    QHash<int, Handler> m_handlers;
    QHash<int, Update> m_updates;
    QHash<int, QList<QPointer<QAction>>> m_placements;
    QHash<int, QString> m_names;
    QList<int> m_order;
};
