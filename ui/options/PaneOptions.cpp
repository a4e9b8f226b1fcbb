/*
 * Ties the controls of one pane to the members of the settings record, row by row of the option
 * table. The constructor looks up each row's control by object name and connectEdits() hooks its
 * change signal according to the row's edit kind, so the controls must exist and be named before
 * this object is built. Values travel the other way in show(), which raises m_showing so that the
 * handlers writing a control's value straight into the record stay quiet meanwhile.
 */
#include "ui/options/PaneOptions.h"

#include "settings/EditValueRules.h"
#include "settings/OptionTable.h"
#include "settings/ProbeSettings.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/OptionControlIds.h"
#include "ui/options/OptionsPaneParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The control column of the option table, in the table's order.
constexpr int ControlOfOption[] = {
#define RERUZA_OPTION(name, member, group, key, type, initial, limit, exported, control, edit) ControlId::control,
#include "settings/Options.def"
#undef RERUZA_OPTION
};

} // namespace

int PaneOptions::controlOf(const Option &option)
{
    // Indexing by id works only while the option ids count the rows of Options.def from 0 in file
    // order.
    return ControlOfOption[size_t(option.id)];
}

PaneOptions::PaneOptions(QWidget &pane, ProbeSettings &settings) : QObject(&pane), m_settings(settings)
{
    for (const Option &option : optionTable()) {
        if (option.edit == OptionEdit::NoControl)
            continue;
        // A row whose control is not found is skipped without notice: it normally belongs to
        // another pane, but a misnamed control also stays unbound.
        if (auto *control = pane.findChild<QWidget *>(controlName(controlOf(option)))) {
            m_bound.push_back({&option, control});
            // The handlers may capture the option and the control, never the Bound itself, which
            // moves when the vector grows.
            connectEdits(m_bound.back());
        }
    }
}

void PaneOptions::connectEdits(const Bound &bound)
{
    const Option &option = *bound.option;
    switch (option.edit) {
    case OptionEdit::Typed: {
        auto *edit = qobject_cast<DigitsSpinEdit *>(bound.control);
        Q_ASSERT(edit);
        std::atomic<int> &member = m_settings.*std::get<std::atomic<int> ProbeSettings::*>(option.member);
        const bool interval = option.type == OptionType::Interval;
        connect(edit, &DigitsSpinEdit::textChanged, this, [edit, interval, &option, &member] {
            // The interval keeps its last two characters; setting them
            // raises this handler again, which settles the value.
            if (interval) {
                if (const auto cut = EditValueRules::cutIntervalText(edit->editText())) {
                    edit->setEditText(*cut);
                    return;
                }
            }
            // Runs during show() too, so a stored value out of range is settled: with a limit of
            // 60, a stored 75 becomes 60 in both edit and member.
            ClampEditValue(*edit, option.limit, member);
        });
        break;
    }
    case OptionEdit::Inverts: {
        auto *box = qobject_cast<QCheckBox *>(bound.control);
        Q_ASSERT(box);
        // show() sets member and box alike, so the two stay equal.
        std::atomic<bool> &member = m_settings.*std::get<std::atomic<bool> ProbeSettings::*>(option.member);
        // clicked() is not raised by setChecked(), so show() cannot invert the member; toggled()
        // would.
        connect(box, &QCheckBox::clicked, this, [&member] { member = !member; });
        break;
    }
    case OptionEdit::Follows: {
        const auto follow = [this, &option](const QVariant &value) {
            if (!m_showing)
                option.setValue(m_settings, value);
        };
        if (auto *box = qobject_cast<QCheckBox *>(bound.control))
            connect(box, &QCheckBox::toggled, this, follow);
        else if (auto *combo = qobject_cast<QComboBox *>(bound.control))
            connect(combo, &QComboBox::currentIndexChanged, this, follow);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(bound.control))
            connect(text, &QPlainTextEdit::textChanged, this, [text, follow] { follow(text->toPlainText()); });
        else
            Q_ASSERT_X(false, "PaneOptions", "no way to follow this control");
        break;
    }
    // Nothing is connected for these, yet a ByHandler control is still bound, so show() fills it.
    case OptionEdit::ByHandler:
    case OptionEdit::NoControl:
        break;
    }
}

void PaneOptions::show()
{
    m_showing = true;
    for (const Bound &bound : m_bound)
        showValue(bound);
    m_showing = false;
}

void PaneOptions::showValue(const Bound &bound)
{
    const QVariant value = bound.option->value(m_settings);
    if (auto *edit = qobject_cast<DigitsSpinEdit *>(bound.control)) {
        edit->setEditText(EditValueRules::editText(value.toInt()));
    } else if (auto *box = qobject_cast<QCheckBox *>(bound.control)) {
        box->setChecked(value.toBool());
    } else if (auto *combo = qobject_cast<QComboBox *>(bound.control)) {
        // The stored number is the item's index, so reordering the items changes what saved values
        // mean.
        combo->setCurrentIndex(value.toInt());
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(bound.control)) {
        text->setPlainText(value.toString());
    } else if (auto *line = qobject_cast<QLineEdit *>(bound.control)) {
        // The whole text replaced as if typed, caret at its end.
        line->selectAll();
        line->insert(value.toString());
        line->end(false);
    } else {
        Q_ASSERT_X(false, "PaneOptions", "no way to show this control");
    }
}
