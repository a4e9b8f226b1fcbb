#pragma once

#include <QObject>

#include <vector>

class QWidget;
struct Option;
struct ProbeSettings;

// The options whose controls one option pane holds, bound as the option table
// (settings/Options.def) declares them: show() puts the record's values into
// the controls, and each control's changes reach its member as its row's
// OptionEdit says. Controls are found by their names (controlName), so a pane
// only creates and lays out the controls of its options. A child of the
// pane, so its connections end with it; UI thread only.
class PaneOptions : public QObject {
public:
    // Binds the controls `pane` holds now: create it once they exist.
    PaneOptions(QWidget &pane, ProbeSettings &settings);

    // Puts every bound option's value into its control. A number edit
    // settles the value as if it were typed, and the member takes the settled
    // value; no other control changes the record while it is shown, as the
    // record already holds what it shows (a ping data text, say, exactly as
    // stored).
    void show();

    // The id of the control that shows the option (ControlId::None for none).
    static int controlOf(const Option &option);

private:
    struct Bound {
        const Option *option;
        QWidget *control;
    };
    void connectEdits(const Bound &bound);
    void showValue(const Bound &bound);

    ProbeSettings &m_settings;
    std::vector<Bound> m_bound;
    bool m_showing = false;
};
