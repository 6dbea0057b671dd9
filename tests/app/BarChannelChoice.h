// 选择测点 of a bar view's context menu, its signal dialog answered as a
// user would: every chosen channel removed, the wanted ones added.
#pragma once

#include "FrameRunFixture.h"

#include "app/DataViews.h"
#include "model/ChannelNaming.h"
#include "panels/channels/DlgSignalSelect.h"
#include "views/bar/BarViewWidget.h"

#include <QListWidget>
#include <QPushButton>

#include <vector>

// Installs a runSignalDialog callback on the parent CBarIndicatorView that drives the dialog's own
// buttons, then triggers the menu item. The final assertion requires ids in the order the bars
// come out, which follows the available list's order.
inline void ChooseBarChannels(CBarViewWidget& bars, const std::vector<int>& ids) {
    auto* view = qobject_cast<CBarIndicatorView*>(bars.parentWidget());
    ASSERT_NE(view, nullptr);
    view->runSignalDialog = [ids](CDlgSignalSelect& dialog) {
        dialog.OnInitDialog();
        auto* available = dialog.findChild<QListWidget*>("available");
        // Removing every chosen channel first makes the result exactly ids rather than ids plus
        // earlier bars.
        dialog.findChild<QListWidget*>("chosen")->selectAll();
        dialog.findChild<QPushButton*>("remove")->click();
        // Selects a row only if its text matches the formatted name of some wanted id and clears
        // all other rows.
        for (int row = 0; row < available->count(); ++row) {
            bool wanted = false;
            for (int id : ids)
                wanted =
                    wanted || available->item(row)->text() == QString::fromStdString(FormatChannelName(id));
            available->item(row)->setSelected(wanted);
        }
        dialog.findChild<QPushButton*>("add")->click();
        dialog.findChild<QPushButton*>("ok")->click();
        // Returns the accept code the OK click left, as if the dialog had been run.
        return dialog.result();
    };
    ASSERT_TRUE(TriggerContextItem(bars, ID_BAR_CHANNELS));
    ASSERT_EQ(bars.Model().BarIds(), ids);
}
