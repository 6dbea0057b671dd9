// The project total the main frame's status pane shows ("当前项目数据总数:n"),
// read as the user reads it.
#pragma once

#include "app/MainFrame.h"

#include <QString>

// The total, or -1 while the pane shows none.
inline int PaneProjectTotal(const CMainFrame& frame) {
    const QString prefix = QString::fromUtf8("当前项目数据总数:");
    const QString pane = frame.GetPaneText(901);
    if (!pane.startsWith(prefix))
        return -1;
    bool number = false;
    const int total = pane.mid(prefix.size()).toInt(&number);
    return number ? total : -1;
}
