// The texts of the data windows' tabs. Six or more windows leave a tab less
// room than its window's title: every tab keeps its view's kind, and its
// project where the bar has room, the rest of the title shortened at its
// end; when even the kinds do not fit, the bar scrolls with its arrows. A
// tab's tip gives the whole title.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QMdiArea;
class QTabBar;
class QTimer;

class CMdiTabTitles : public QObject {
    Q_OBJECT
public:
    // Fits the tabs of the area's tab bar from now on (a bar made anew too).
    static void Watch(QMdiArea& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CMdiTabTitles(QMdiArea& area);
    void TakeBar();
    QTabBar* Bar() const;
    void Fit();
    // The bar shows other texts or has another width than at the last fit.
    bool FitIsStale() const;

    QMdiArea& m_area;
    // Held as a widget: the bar's own destructor still sends it events.
    QPointer<QWidget> m_pBar;
    QTimer* m_pFit = nullptr;
    QStringList m_fitted;
    int m_nFittedWidth = -1;
};
