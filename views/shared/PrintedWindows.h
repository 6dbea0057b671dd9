// Which windows a print command puts on its page: a window maximized (every
// window of a tabbed area is) prints alone; windows standing side by side in
// the area print together, as they stand. A window hidden behind another tab,
// minimized or closed is never printed.
#pragma once

class QWidget;

// The view's window is maximized, or its area shows its windows as tabs.
bool PrintsAlone(const QWidget* view);
// The view can be seen on the screen now: shown, in a window that is
// neither minimized nor hidden behind a maximized one.
bool StandsOnScreen(const QWidget* view);
