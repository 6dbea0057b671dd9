// Which windows a print command puts on its page.
#include "views/shared/PrintedWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QMdiSubWindow* SubWindowOf(const QWidget* view) {
    // The walk starts at the view itself and climbs through its parents; it returns null when no
    // ancestor is a sub-window.
    for (const QWidget* w = view; w != nullptr; w = w->parentWidget())
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

} // namespace

bool PrintsAlone(const QWidget* view) {
    const QMdiSubWindow* sub = SubWindowOf(view);
    if (sub == nullptr)
        return false;
    // A maximized window prints alone whatever the area's view mode.
    if (sub->isMaximized())
        return true;
    const QMdiArea* area = sub->mdiArea();
    return area != nullptr && area->viewMode() == QMdiArea::TabbedView;
}

bool StandsOnScreen(const QWidget* view) {
    if (view == nullptr || !view->isVisible())
        return false;
    const QMdiSubWindow* sub = SubWindowOf(view);
    // A visible view that is not inside an area's window counts as on screen.
    if (sub == nullptr || sub->mdiArea() == nullptr)
        return true;
    // Minimized, or maximized under the active window: out of sight.
    const QMdiSubWindow* active = sub->mdiArea()->activeSubWindow();
    // A window that prints alone can be seen only when it is the active one, or when none is
    // active.
    return !sub->isMinimized() && (!PrintsAlone(view) || active == nullptr || active == sub);
}
