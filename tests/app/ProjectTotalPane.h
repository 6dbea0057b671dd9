// The project total the main frame's status pane shows ("当前项目数据总数:n")
// and the run's count beside it ("当前采集到数据个数:n"), read as the user
// reads them.
#pragma once

#include "app/MainFrame.h"

#include <QString>

// The number pane id shows after prefix, or -1 while it shows none.
inline int PaneNumber(const CMainFrame& frame, int id, const char* prefix) {
    const QString start = QString::fromUtf8(prefix);
    const QString pane = frame.GetPaneText(id);
    if (!pane.startsWith(start))
        return -1;
    bool number = false;
    const int value = pane.mid(start.size()).toInt(&number);
    return number ? value : -1;
}

// The total, or -1 while the pane shows none.
inline int PaneProjectTotal(const CMainFrame& frame) {
    return PaneNumber(frame, 901, "当前项目数据总数:");
}

// The run's count, or -1 while the pane shows none.
inline int PaneRunCount(const CMainFrame& frame) {
    return PaneNumber(frame, 900, "当前采集到数据个数:");
}
