/*
 * Decides which keys and values of the settings store may pass through an export or import. Rules
 * are added first, for single keys or whole groups; a lookup then finds the rule for a key, and a
 * separate test holds a value against it. Both ways of adding also note the group, so the list of
 * groups covers every rule.
 */
#include "settings/SettingsSchema.h"

#include "settings/OptionTable.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"

namespace {

// A host text (99 characters at most) in UTF-8, with room to spare.
constexpr qsizetype MaxHostSize = 4 * 256;

} // namespace

void SettingsSchema::addValue(const QString &key, Type type, qsizetype maxSize, Check accepts)
{
    m_values.insert(key, Rule{type, maxSize, std::move(accepts)});
    // Drops the last part of the key, so "Options/Packets" notes "Options".
    noteGroup(key.section(QLatin1Char('/'), 0, -2));
}

void SettingsSchema::addGroup(const QString &group, Type type, qsizetype maxNameSize, qsizetype maxSize)
{
    m_groups.insert(group, GroupRule{Rule{type, maxSize, {}}, maxNameSize});
    noteGroup(group);
}

void SettingsSchema::noteGroup(const QString &group)
{
    // The list keeps the order in which groups were first added, which a QHash would not.
    if (!m_groupOrder.contains(group))
        m_groupOrder.append(group);
}

const SettingsSchema::Rule *SettingsSchema::ruleFor(const QString &key) const
{
    // A rule for the exact key wins over one for its group. The pointer returned leads into the
    // hash, so it must not be kept while rules are added.
    if (const auto value = m_values.constFind(key); value != m_values.cend())
        return &value.value();
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    // Refuses a key without a slash (-1) and one whose only slash comes first (0), which would
    // have an empty group name.
    if (slash <= 0)
        return nullptr;
    // The split is at the last slash, so "A/B/x" looks for group "A/B" and a rule for "A" does not
    // reach it.
    const auto group = m_groups.constFind(key.left(slash));
    if (group == m_groups.cend())
        return nullptr;
    // QSettings reads a backslash in a name as a group separator too.
    const QStringView name = QStringView(key).mid(slash + 1);
    if (name.isEmpty() || name.size() > group->maxNameSize || name.contains(QLatin1Char('\\')))
        return nullptr;
    return &group->rule;
}

bool SettingsSchema::fits(const Rule &rule, const QVariant &value)
{
    // Types are compared exactly, without conversion: the string "5" does not fit an Integer rule.
    switch (rule.type) {
    case Type::Integer:
        if (value.typeId() != QMetaType::Int)
            return false;
        break;
    case Type::Text:
        if (value.typeId() != QMetaType::QString || value.toString().toUtf8().size() > rule.maxSize)
            return false;
        break;
    case Type::Bytes:
        if (value.typeId() != QMetaType::QByteArray || value.toByteArray().size() > rule.maxSize)
            return false;
        break;
    }
    // Calling an empty std::function throws, so a rule without a check must be caught first; it
    // accepts the value.
    return !rule.accepts || rule.accepts(value);
}

QStringList SettingsSchema::groups() const
{
    return m_groupOrder;
}

SettingsSchema SettingsSchema::storedSettings()
{
    using namespace SettingsValue;
    SettingsSchema schema;
    for (const Option &option : optionTable()) {
        if (option.exported == OptionExport::Exported)
            schema.addValue(option.path(), option.type == OptionType::Text ? Type::Text : Type::Integer,
                            option.type == OptionType::Text ? option.limit : 0);
    }
    const QString mru = SettingsSection::MRU + QLatin1Char('/');
    schema.addValue(mru + Address, Type::Text, MaxHostSize);
    schema.addValue(mru + HostName, Type::Text, MaxHostSize);
    // Names are stored encoded: up to three characters for each one of a
    // longest host text.
    schema.addGroup(SettingsSection::HostNames, Type::Text, 3 * 256, MaxHostSize);
    return schema;
}
