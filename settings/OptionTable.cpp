#include "settings/OptionTable.h"

#include "settings/ProbeSettings.h"
#include "settings/SettingsStore.h"

#include <vector>

namespace {

const std::vector<Option> &rows()
{
    static const std::vector<Option> table{
#define RERUZA_OPTION(name, member, group, key, type, initial, limit, exported, control, edit)                         \
    Option{OptionId::name,     SettingsSection::group, QStringLiteral(key), OptionType::type,                         \
           limit,              OptionExport::exported, OptionEdit::edit,    &ProbeSettings::member},
#include "settings/Options.def"
#undef RERUZA_OPTION
    };
    return table;
}

const ProbeSettings &defaults()
{
    static const ProbeSettings record;
    return record;
}

} // namespace

QVariant Option::value(const ProbeSettings &settings) const
{
    return std::visit([&settings](auto pointer) { return QVariant((settings.*pointer).load()); }, member);
}

void Option::setValue(ProbeSettings &settings, const QVariant &value) const
{
    std::visit(
        [&settings, &value](auto pointer) {
            auto &target = settings.*pointer;
            using Target = std::remove_reference_t<decltype(target)>;
            if constexpr (std::is_same_v<Target, LockedText>)
                target.store(value.toString());
            else if constexpr (std::is_same_v<Target, std::atomic<bool>>)
                target = value.toBool();
            else
                target = value.toInt();
        },
        member);
}

QVariant Option::defaultValue() const
{
    return value(defaults());
}

std::span<const Option> optionTable()
{
    return rows();
}

const Option &option(OptionId id)
{
    return rows()[size_t(id)];
}
