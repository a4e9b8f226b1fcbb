#pragma once

#include "settings/ProbeSettings.h"
#include "ui/options/CReRuzaOptionsPaneDialog.h"
#include "ui/options/CZtLogOptionsPaneDialog.h"
#include "ui/options/CZtOtherOptionsPaneDialog.h"
#include "ui/options/OptionControlIds.h"

#include <QWidget>

#include <gtest/gtest.h>

// The three option panes over one settings record, as the main frame holds
// them, without the frame.
struct OptionsPaneRig {
    ProbeSettings settings;
    CReRuzaOptionsPaneDialog ping{settings};
    CZtOtherOptionsPaneDialog other{settings};
    CZtLogOptionsPaneDialog log{settings};

    QList<QWidget *> panes() { return {&ping, &log, &other}; }

    void showSettings()
    {
        ping.showSettings();
        other.showSettings();
        log.showSettings();
    }

    // The control with id `id` in any pane; fails the test when missing.
    template <typename Widget>
    Widget *control(int id)
    {
        for (QWidget *pane : panes()) {
            if (auto *widget = pane->findChild<Widget *>(controlName(id)))
                return widget;
        }
        ADD_FAILURE() << "no control " << id;
        return nullptr;
    }

    QString pingData() const { return settings.pingData(); }
};
