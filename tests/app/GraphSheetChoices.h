// Choices made on a curve window's 图形属性 sheet as a user makes them: a
// colour swatch picked, a font slot's size set, the window's size in the
// frame and brought to the front.
#pragma once

#include "views/curve/PropRealTimeViewSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

// Colour swatches of the sheet, in record order.
constexpr int kViewBack = 0, kCursorBack = 2, kInfoBack = 3, kCursorData = 19, kTotalMsg = 20;
// Font slots of the sheet's font page.
constexpr int kCursorFont = 4, kStatFont = 5;

inline void PickColour(CPropRealTimeViewSheet& sheet, int index, COLORREF colour) {
    sheet.pickColour = [colour](COLORREF& chosen) {
        chosen = colour;
        return true;
    };
    sheet.ClickColour(index);
}

inline void PickFontSize(CPropRealTimeViewSheet& sheet, int slot, const char* size) {
    sheet.ChooseFontSlot(slot);
    sheet.FontSize()->setCurrentText(size);
}

// The view's window in the frame resized.
inline void ResizeWindowOf(QWidget& view, int width, int height) {
    for (QWidget* w = &view; w != nullptr; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            sub->resize(width, height);
}

// The view's window in front, as its tab clicked brings it.
inline void BringWindowToFront(QMdiArea& area, QWidget& view) {
    for (QMdiSubWindow* sub : area.subWindowList())
        if (sub->isAncestorOf(&view))
            area.setActiveSubWindow(sub);
    QApplication::processEvents();
}

// Every box on, each on a fill of its own (the read-out on 0xC0FFC0, the
// statistics box and the peak list on 0xFFC0FF), the cursor and statistics
// fonts in points, every statistic, the legend and a peak list of 10; OK.
inline int ChooseEveryBox(CPropRealTimeViewSheet& sheet, const char* size) {
    PickColour(sheet, kCursorBack, 0xC0FFC0);
    PickColour(sheet, kInfoBack, 0xFFC0FF);
    PickFontSize(sheet, kCursorFont, size);
    PickFontSize(sheet, kStatFont, size);
    for (int option : {1, 2, 3, 4, 5, 6, 7}) // the statistics box, the legend, every statistic
        sheet.OptionCheck(option)->setChecked(true);
    sheet.PeakCount()->setText("10");
    sheet.Ok();
    return sheet.result();
}
