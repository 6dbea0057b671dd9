// Fits the data windows' tab texts into the tab bar, keeping each view's kind.
#include "app/MdiTabTitles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The kinds of view as the windows' titles name them, after the project.
const char* const kViewKinds[] = {"历史曲线", "实时曲线", "分布曲线",    "表格数据",
                                  "棒图",     "频谱图",   "未知视图类型"};
constexpr int kUnknownKindLength = 4;
const QString kEllipsis = QStringLiteral("…");

// A window title as "[project]" kind rest, the rest being channels or a table's kind.
struct TitleParts {
    QString project;
    QString kind;
    QString rest;
};

TitleParts SplitTitle(const QString& title) {
    TitleParts parts;
    QString body = title;
    if (body.startsWith(QLatin1Char('[')) && body.indexOf(QLatin1Char(']')) > 0) {
        const qsizetype end = body.indexOf(QLatin1Char(']'));
        parts.project = body.left(end + 1);
        body = body.mid(end + 1);
    }
    qsizetype kindLength = std::min<qsizetype>(kUnknownKindLength, body.size());
    for (const char* kind : kViewKinds) {
        if (body.startsWith(QString::fromUtf8(kind))) {
            kindLength = QString::fromUtf8(kind).size();
            break;
        }
    }
    parts.kind = body.left(kindLength);
    parts.rest = body.mid(kindLength);
    return parts;
}

// Steps from the whole title to the kind alone: one character of the rest
// a step, then the project.
int MostSteps(const TitleParts& parts) {
    return int(parts.rest.size()) + (parts.project.isEmpty() ? 0 : 1);
}

QString Shortened(const TitleParts& parts, int steps) {
    const int rest = int(parts.rest.size());
    if (steps <= 0)
        return parts.project + parts.kind + parts.rest;
    if (steps < rest)
        return parts.project + parts.kind + parts.rest.left(rest - steps) + kEllipsis;
    if (steps == rest)
        return parts.project + parts.kind;
    return parts.kind;
}

} // namespace

CMdiTabTitles::CMdiTabTitles(QMdiArea& area) : QObject(&area), m_area(area), m_pFit(new QTimer(this)) {
    m_pFit->setSingleShot(true);
    m_pFit->setInterval(0);
    connect(m_pFit, &QTimer::timeout, this, [this] { Fit(); });
    connect(&area, &QMdiArea::subWindowActivated, m_pFit, qOverload<>(&QTimer::start));
}

void CMdiTabTitles::Watch(QMdiArea& area) {
    auto* titles = area.findChild<CMdiTabTitles*>(QString(), Qt::FindDirectChildrenOnly);
    if (titles == nullptr)
        titles = new CMdiTabTitles(area);
    titles->TakeBar();
}

QTabBar* CMdiTabTitles::Bar() const {
    return qobject_cast<QTabBar*>(m_pBar.data());
}

void CMdiTabTitles::TakeBar() {
    QTabBar* bar = m_area.findChild<QTabBar*>();
    if (bar == Bar())
        return;
    m_pBar = bar;
    m_fitted.clear();
    if (bar != nullptr) {
        // A title longer than the fit allows, before the next fit, loses its end.
        bar->setElideMode(Qt::ElideRight);
        bar->installEventFilter(this);
        m_pFit->start();
    }
}

bool CMdiTabTitles::eventFilter(QObject* watched, QEvent* event) {
    // The window area writes a title changed since into its tab, which the
    // bar then paints: the next fit follows it.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Paint) && watched == Bar() &&
        FitIsStale())
        m_pFit->start();
    return QObject::eventFilter(watched, event);
}

bool CMdiTabTitles::FitIsStale() const {
    const QTabBar* bar = Bar();
    if (bar->width() != m_nFittedWidth || bar->count() != m_fitted.size())
        return true;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) != m_fitted[i])
            return true;
    return false;
}

void CMdiTabTitles::Fit() {
    TakeBar();
    QTabBar* bar = Bar();
    const QList<QMdiSubWindow*> windows = m_area.subWindowList();
    if (bar == nullptr || windows.size() != bar->count())
        return;
    const QFontMetrics metrics = bar->fontMetrics();
    const auto textWidth = [&](const QString& text) {
        return metrics.size(Qt::TextShowMnemonic, text).width();
    };
    const int count = bar->count();
    // The tabs' room beside their texts (margins, the close button), alike
    // for every tab: the bar's own width for its texts less theirs.
    int texts = 0;
    for (int i = 0; i < count; ++i)
        texts += textWidth(bar->tabText(i));
    const int frame = count > 0 ? (bar->sizeHint().width() - texts + count - 1) / count : 0;
    std::vector<TitleParts> parts;
    std::vector<int> steps(std::size_t(count), 0), widths;
    for (int i = 0; i < count; ++i) {
        parts.push_back(SplitTitle(windows[i]->windowTitle()));
        widths.push_back(frame + textWidth(Shortened(parts.back(), 0)));
    }
    // The widest tab that can still give way loses a step, until all fit.
    const int room = bar->width();
    bool fits = std::accumulate(widths.begin(), widths.end(), 0) <= room;
    while (!fits) {
        int widest = -1;
        for (int i = 0; i < count; ++i)
            if (steps[std::size_t(i)] < MostSteps(parts[std::size_t(i)]) &&
                (widest < 0 || widths[std::size_t(i)] > widths[std::size_t(widest)]))
                widest = i;
        if (widest < 0)
            break;
        const auto w = std::size_t(widest);
        const int before = textWidth(Shortened(parts[w], steps[w]));
        ++steps[w];
        widths[w] += textWidth(Shortened(parts[w], steps[w])) - before;
        fits = std::accumulate(widths.begin(), widths.end(), 0) <= room;
    }
    // Short of room for the kinds, the tabs keep them whole and scroll.
    bar->setUsesScrollButtons(!fits);
    bar->setElideMode(fits ? Qt::ElideRight : Qt::ElideNone);
    m_fitted.clear();
    for (int i = 0; i < count; ++i) {
        const QString text = Shortened(parts[std::size_t(i)], steps[std::size_t(i)]);
        bar->setTabText(i, text);
        bar->setTabToolTip(i, windows[i]->windowTitle());
        m_fitted << text;
    }
    m_nFittedWidth = bar->width();
}
