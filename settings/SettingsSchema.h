#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The values of the settings store that an export carries and an import
// may set: each key the program writes, with its type and a bound on its
// size. An export leaves out everything else; an import refuses a file that
// holds anything else. Plain data, any thread.
class SettingsSchema {
public:
    enum class Type : quint8 {
        Integer = 1, // a 32-bit number
        Text = 2,    // a string, its size counted in UTF-8 bytes
        Bytes = 3,   // a byte array (the window layouts)
    };
    // A further check of a value of the right type and size.
    using Check = std::function<bool(const QVariant &value)>;

    struct Rule {
        Type type = Type::Integer;
        qsizetype maxSize = 0; // bytes of a Text or Bytes value
        Check accepts;
    };

    // One value, "Group/Name".
    void addValue(const QString &key, Type type, qsizetype maxSize = 0, Check accepts = {});
    // Any value directly in `group` (not in a group below it) whose name has
    // at most `maxNameSize` characters.
    void addGroup(const QString &group, Type type, qsizetype maxNameSize, qsizetype maxSize);

    // The rule for a full key, or null when the key is none of ours.
    const Rule *ruleFor(const QString &key) const;
    // Whether `value` has the rule's type and size and passes its check.
    static bool fits(const Rule &rule, const QVariant &value);
    // The groups of all values above, each once: what an import replaces.
    QStringList groups() const;

    // The program's own settings outside the window layout: the options the
    // option table exports, "MRU" and the host list.
    static SettingsSchema storedSettings();

private:
    struct GroupRule {
        Rule rule;
        qsizetype maxNameSize;
    };
    QHash<QString, Rule> m_values;
    QHash<QString, GroupRule> m_groups;
    QStringList m_groupOrder;
    void noteGroup(const QString &group);
};
