#include "ui/AcceleratorTable.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolBar>
#include <QWidget>

namespace {

// Takes the table's keys away from the fields of the window: a widget
// accepts ShortcutOverride to keep a key from the shortcuts, so the
// override is answered here, unaccepted, before the widget sees it. The
// event then travels to the widget's parents, and is answered at each.
class TableKeysOverFields : public QObject {
public:
    explicit TableKeysOverFields(QWidget &window)
        : QObject(&window), m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (AcceleratorTable::commandFor(QKeySequence(key->keyCombination())) == 0
            || !AcceleratorTable::inWindow(static_cast<QWidget *>(watched), m_window))
            return false;
        event->ignore();
        return true;
    }

private:
    QWidget &m_window;
};

} // namespace

const QList<AcceleratorTable::Entry> &AcceleratorTable::entries()
{
    using namespace CommandId;
    static const QList<Entry> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_E), AppExit},
        {QKeySequence(Qt::Key_Escape), Nothing},
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), ContextHelp},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), EditClear},
        {QKeySequence(Qt::CTRL | Qt::Key_C), EditCopy},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), EditCopy},
        {QKeySequence(Qt::CTRL | Qt::Key_X), EditCut},
        {QKeySequence(Qt::CTRL | Qt::Key_V), EditPaste},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), EditPaste},
        {QKeySequence(Qt::CTRL | Qt::Key_A), EditSelectAll},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), EditUndo},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), EditUndo},
        {QKeySequence(Qt::Key_F1), HelpFinder},
        {QKeySequence(Qt::CTRL | Qt::Key_O), StartLogging},
        {QKeySequence(Qt::CTRL | Qt::Key_G), ClearLog},
        {QKeySequence(Qt::CTRL | Qt::Key_W), ShowLog},
        {QKeySequence(Qt::CTRL | Qt::Key_L), Lookup},
        {QKeySequence(Qt::CTRL | Qt::Key_P), Ping},
        {QKeySequence(Qt::CTRL | Qt::Key_T), Trace},
        // Shadowed by the entries above: the menu twins of the same commands.
        {QKeySequence(Qt::CTRL | Qt::Key_O), MenuStartLogging},
        {QKeySequence(Qt::CTRL | Qt::Key_G), MenuClearLog},
        {QKeySequence(Qt::CTRL | Qt::Key_W), MenuShowLog},
        {QKeySequence(Qt::CTRL | Qt::Key_L), MenuLookup},
        {QKeySequence(Qt::CTRL | Qt::Key_P), MenuPing},
        {QKeySequence(Qt::CTRL | Qt::Key_T), MenuTrace},
        {QKeySequence(Qt::CTRL | Qt::Key_H), ShowHideAllOptions},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), SystemTray},
    };
    return table;
}

int AcceleratorTable::commandFor(const QKeySequence &key)
{
    for (const Entry &entry : entries())
        if (entry.key == key)
            return entry.command;
    return 0;
}

QKeySequence AcceleratorTable::keyFor(int command)
{
    for (const Entry &entry : entries())
        if (entry.command == command)
            return entry.key;
    return {};
}

bool AcceleratorTable::inWindow(const QWidget *widget, const QWidget &window)
{
    if (!widget)
        return false;
    const QWidget *own = widget->window();
    if (own == &window)
        return true;
    // A floating pane or toolbar is a window of its own whose parent is the
    // main window; dialogs and popups are not part of it.
    if (!qobject_cast<const QDockWidget *>(own) && !qobject_cast<const QToolBar *>(own))
        return false;
    for (const QWidget *w = own->parentWidget(); w; w = w->parentWidget())
        if (w == &window)
            return true;
    return false;
}

void AcceleratorTable::install(QWidget *window, CommandTable &commands)
{
    QList<QKeySequence> seen;
    for (const Entry &entry : entries()) {
        // Two shortcuts on one key would make Qt call the key ambiguous and
        // run neither, so only the first entry gets one.
        if (seen.contains(entry.key))
            continue;
        seen.append(entry.key);
        auto *shortcut = new QShortcut(entry.key, window);
        shortcut->setContext(Qt::WindowShortcut);
        const int command = entry.command;
        QObject::connect(shortcut, &QShortcut::activated, &commands,
                         [&commands, command] { commands.issue(command); });
    }
    new TableKeysOverFields(*window);
}
