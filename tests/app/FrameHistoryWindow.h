// A history window opened through the frame's window menu for a test that
// reads its picture.
#pragma once

#include "FrameRunFixture.h"

#include "views/history/HistoryViewWidget.h"

#include <QAction>

// Opens the history window with the menu item given and puts it on an
// automatic scale, on which a run's values lie apart on the picture; null
// when no item, no single history window or no such scale came of it.
inline CHistoryViewWidget* OpenAutoScaledHistory(QAction* windowItem) {
    if (windowItem == nullptr)
        return nullptr;
    windowItem->trigger();
    if (CHistoryViewWidget::HistoryViews().size() != 1)
        return nullptr;
    CHistoryViewWidget* history = CHistoryViewWidget::HistoryViews().front();
    return TriggerContextItem(*history, ID_AUTO_SCALE) ? history : nullptr;
}
