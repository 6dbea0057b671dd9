// The main window's layout at the screen sizes of a station (1024×768 and
// 1280×800): the module-information window stays inside the client area,
// moves with the frame and covers no control of the bars; every tool-bar
// command has its own button, none only behind the bar's overflow; the
// sampling-parameter pane comes back from the 查看 menu; 32 cases keep the
// window inside the screen.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "app/ToolBarRows.h"
#include "panels/links/DlgModuleInfo.h"
#include "panels/links/ModuleInfoPane.h"
#include "platform/Profile.h"
#include "project/OpenViewCounters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolBar>

#include <set>

namespace {

const QSize kStationSizes[] = {{1024, 768}, {1280, 800}};

QRect GlobalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

class FrameLayoutTest : public FrameRunTest {
protected:
    void ResizeFrame(const QSize& size) {
        m_frame->showNormal();
        m_frame->resize(size);
        ProcessEventsUntil([&] { return m_frame->size() == size; });
        Settle();
    }
    // The bars settle into their rows after a resize, the panes after them:
    // waits until the layout holds still.
    void Settle() {
        QRect last;
        int still = 0;
        ProcessEventsUntil([&] {
            const QRect now = GlobalRect(m_frame->GetMdiArea()->viewport());
            still = now == last ? still + 1 : 0;
            last = now;
            ProcessEventsUntil([] { return false; }, 50);
            return still >= 4;
        });
    }
    // The controls a user works with on the frame's bars and panes.
    std::vector<QWidget*> BarControls() const {
        std::vector<QWidget*> controls;
        for (int i = 0;; ++i) {
            QToolBar* bar = m_frame->GetToolBar(i);
            if (bar == nullptr)
                break;
            for (QWidget* child : bar->findChildren<QWidget*>())
                if (child->isVisible())
                    controls.push_back(child);
        }
        for (QWidget* child : m_frame->GetSampleParamBar()->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
                                 qobject_cast<QLineEdit*>(child);
            if (control && child->isVisible())
                controls.push_back(child);
        }
        for (QTabBar* tabs : m_frame->GetMdiArea()->findChildren<QTabBar*>())
            if (tabs->isVisible())
                controls.push_back(tabs);
        return controls;
    }
};

TEST_F(FrameLayoutTest, ModuleWindowCoversNeitherTheDataViewsNorAnyControl) {
    CDlgModuleInfo* info = m_shell->GetModuleInfoWindow();
    QDockWidget* pane = m_shell->GetModuleInfoPane();
    ResizeFrame(kStationSizes[0]);
    // Before the search the linked cases are named without modules.
    for (const QString& line : m_shell->GetModuleInfoText().split('\n', Qt::SkipEmptyParts))
        EXPECT_FALSE(line.trimmed().endsWith(QString::fromUtf8("模块:"))) << line.toStdString();
    // No empty box when there is nothing to say.
    const QString linked = info->GetInfoText();
    info->SetInfoText("");
    m_shell->ShowModuleInfoPane();
    EXPECT_FALSE(pane->isVisible());
    info->SetInfoText(linked);
    m_shell->ShowModuleInfoPane();

    Search(); // two cases: two lines of module information
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    if (!info->isVisible()) {
        ASSERT_TRUE(m_frame->RunCommand(ID_SHOW_MODULE_INFO));
    }
    ASSERT_TRUE(info->isVisible());
    EXPECT_EQ(m_shell->GetModuleInfoText().count('\n'), 2) << m_shell->GetModuleInfoText().toStdString();
    // Part of the frame, never a window of its own above its dialogs; its
    // title says what it is.
    EXPECT_FALSE(pane->isFloating());
    EXPECT_EQ(info->window(), m_frame);
    EXPECT_EQ(pane->windowTitle().toStdString(), "模块信息");
    EXPECT_EQ(CDlgModuleInfo::InfoFont().pixelSize(), 32);
    for (bool samplePaneOpen : {true, false}) {
        if (m_frame->GetPane(IDR_PANE_SAMPLE_PARAM)->isVisible() != samplePaneOpen)
            ASSERT_TRUE(m_frame->RunCommand(ID_SAMPLE_PARAM_PANE));
        for (const QSize& size : kStationSizes) {
            SCOPED_TRACE(size.width());
            ResizeFrame(size);
            const QRect shown = GlobalRect(info);
            // Every line whole, at a readable size.
            EXPECT_GE(info->GetTextPixelSize(), 14);
            EXPECT_TRUE(GlobalRect(pane).contains(shown));
            EXPECT_FALSE(GlobalRect(m_frame->GetMdiArea()->viewport()).intersects(shown))
                << "the data views keep their whole area";
            for (QWidget* control : BarControls())
                EXPECT_FALSE(GlobalRect(control).intersects(shown))
                    << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
    }
    // Its close button is the menu command's choice, kept for the next start.
    pane->close();
    EXPECT_FALSE(info->isVisible());
    EXPECT_FALSE(m_frame->QueryCommandState(ID_SHOW_MODULE_INFO).m_bChecked);
    EXPECT_EQ(m_shell->m_bModuleWindowFlag, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_SHOW_MODULE_INFO));
    EXPECT_TRUE(info->isVisible());
}

TEST_F(FrameLayoutTest, EveryToolBarCommandHasItsOwnButtonAtStationSizes) {
    for (const QSize& size : kStationSizes) {
        SCOPED_TRACE(size.width());
        ResizeFrame(size);
        for (int i = 0;; ++i) {
            QToolBar* bar = m_frame->GetToolBar(i);
            if (bar == nullptr)
                break;
            for (QAction* action : bar->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                QWidget* button = bar->widgetForAction(action);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible() && bar->rect().contains(button->geometry()))
                    << bar->windowTitle().toStdString() << ": " << action->text().toStdString();
            }
        }
    }
}

// Five data windows at each station size: every view tab stands whole in
// the tab bar, which never scrolls one out of sight, whichever is active.
TEST_F(FrameLayoutTest, FiveViewTabsStandWholeInTheTabBar) {
    FindCasesAndPrepareProject();
    for (int id : {ID_NEW_HISTORY_WINDOW, ID_NEW_REALTIME_WINDOW, ID_NEW_TABLE_WINDOW, ID_NEW_BAR_WINDOW,
                   ID_NEW_REALTIME_WINDOW})
        ASSERT_TRUE(m_frame->RunCommand(id));
    for (const QSize& size : kStationSizes) {
        SCOPED_TRACE(size.width());
        ResizeFrame(size);
        QTabBar* tabs = m_frame->GetMdiArea()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 5);
        for (const int active : {4, 0}) {
            tabs->setCurrentIndex(active);
            Settle();
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)))
                    << "tab " << i << " \"" << tabs->tabText(i).toStdString() << "\" with tab " << active
                    << " active";
        }
    }
}

// The texts the tab bar paints on its tabs, read as its style draws them,
// by tab.
class TabLabelRecorder : public QProxyStyle {
public:
    explicit TabLabelRecorder(QTabBar& tabs)
        : QProxyStyle(QApplication::style()->name()), m_tabs(tabs), labels(std::size_t(tabs.count())) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
            tab != nullptr && element == CE_TabBarTabLabel) {
            const int index = m_tabs.tabAt(tab->rect.center());
            if (index >= 0 && index < int(labels.size()))
                labels[std::size_t(index)] = tab->text.toStdString();
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QTabBar& m_tabs;
    mutable std::vector<std::string> labels;
};

std::vector<std::string> PaintedTabTexts(QTabBar& tabs) {
    TabLabelRecorder recorder(tabs);
    tabs.setStyle(&recorder);
    tabs.grab();
    tabs.setStyle(nullptr);
    return recorder.labels;
}

// Three to eight data windows of a project with a long name at 1024x768:
// every tab paints its view's kind whole, and its project wherever the
// projects and kinds of all tabs fit the bar; every tab stands in sight, or
// the bar scrolls with its arrows. A tab's tip gives the whole title.
TEST_F(FrameLayoutTest, ThreeToEightViewTabsKeepTheirKindOfView) {
    Search();
    const std::string project = "梁桥静载试验A段01";
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(
                  m_scratch.File("Projects/" + project + "/" + project + ".dap")),
              1);
    ResizeFrame({1024, 768});
    const int ids[] = {ID_NEW_HISTORY_WINDOW,  ID_NEW_REALTIME_WINDOW, ID_NEW_TABLE_WINDOW,
                       ID_NEW_BAR_WINDOW,      ID_NEW_REALTIME_WINDOW, ID_NEW_HISTORY_WINDOW,
                       ID_NEW_REALTIME_WINDOW, ID_NEW_TABLE_WINDOW};
    const std::string kinds[] = {"历史曲线", "实时曲线", "表格数据", "棒图"};
    std::set<bool> projectsShown;
    for (int count = 1; count <= 8; ++count) {
        ASSERT_TRUE(m_frame->RunCommand(ids[count - 1]));
        if (count < 3)
            continue;
        SCOPED_TRACE(count);
        Settle();
        QTabBar* tabs = m_frame->GetMdiArea()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), count);
        const std::vector<std::string> painted = PaintedTabTexts(*tabs);
        const QList<QMdiSubWindow*> windows = m_frame->GetMdiArea()->subWindowList();
        const QFontMetrics metrics = tabs->fontMetrics();
        // The room every tab would take with its project and kind.
        int withProjects = 0;
        for (int i = 0; i < count; ++i) {
            const std::string title = windows[i]->windowTitle().toStdString();
            const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const std::string& k) {
                return title.find(k) != std::string::npos;
            });
            ASSERT_NE(kind, std::end(kinds)) << title;
            const std::string& shown = painted[std::size_t(i)];
            EXPECT_NE(shown.find(*kind), std::string::npos) << "tab " << i << " paints \"" << shown << "\"";
            EXPECT_EQ(tabs->tabToolTip(i).toStdString(), title);
            EXPECT_TRUE(tabs->usesScrollButtons() || tabs->rect().contains(tabs->tabRect(i))) << "tab " << i;
            withProjects += tabs->tabRect(i).width() -
                            metrics.horizontalAdvance(QString::fromStdString(shown)) +
                            metrics.horizontalAdvance(QString::fromStdString("[" + project + "]" + *kind));
        }
        const bool projectsFit = withProjects <= tabs->width();
        projectsShown.insert(projectsFit);
        for (int i = 0; i < count && projectsFit; ++i)
            EXPECT_EQ(painted[std::size_t(i)].rfind("[" + project + "]", 0), 0u)
                << "tab " << i << " paints \"" << painted[std::size_t(i)] << "\"";
    }
    EXPECT_EQ(projectsShown.size(), 2u) << "tabs with and without the project";
}

TEST_F(FrameLayoutTest, SampleParameterPaneComesBackFromTheViewMenu) {
    QDockWidget* pane = m_frame->GetPane(IDR_PANE_SAMPLE_PARAM);
    QAction* item = MenuItem("查看", ID_SAMPLE_PARAM_PANE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "采样参数栏(&S)");
    EXPECT_TRUE(item->isChecked());
    pane->close();
    item = MenuItem("查看", ID_SAMPLE_PARAM_PANE);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(MenuItem("查看", ID_SAMPLE_PARAM_PANE)->isChecked());
    item->trigger();
    EXPECT_FALSE(pane->isVisible());
}

// A station of 32 cases of 8 modules each, linking in an order of their own.
class FrameManyCasesLayoutTest : public FrameLayoutTest {
protected:
    static constexpr int kCases = 32;
    static std::string Address(int caseNo) { return SimulatedCaseAddress(caseNo); }
    const char* MapText() const override {
        static const std::string text = CaseMapText(kCases);
        return text.c_str();
    }
    // A window saved taller than any station's screen, as a start with many
    // cases once left it.
    void PrepareProgram() override {
        const std::int32_t placement[11] = {44, 0, 1, 0, 0, 0, 0, 0, 0, 1280, 889};
        platform::CreateFolder(platform::UserConfigFolder());
        platform::WritePrivateProfileStruct(
            "placement", "1", placement, sizeof placement,
            platform::JoinPath(platform::UserConfigFolder(), "file_placement"));
    }
};

TEST_F(FrameManyCasesLayoutTest, ThirtyTwoCasesKeepTheWindowInsideTheScreen) {
    // The restored window fits the screen it comes back on.
    const QRect screen = m_frame->screen()->availableGeometry();
    const QRect placed = m_frame->geometry();
    EXPECT_TRUE(screen.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " in "
        << screen.width() << "x" << screen.height();

    for (int c = kCases - 1; c >= 2; --c)
        StartCase(Address(c).c_str(), c, 8);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_shell->GetConnections().GetConnectedAddresses().size() == std::size_t(kCases); },
        30000));
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    CDlgModuleInfo* info = m_shell->GetModuleInfoWindow();
    QDockWidget* pane = m_shell->GetModuleInfoPane();
    if (!info->isVisible())
        ASSERT_TRUE(m_frame->RunCommand(ID_SHOW_MODULE_INFO));
    // One line a case, in case order.
    const QStringList lines = m_shell->GetModuleInfoText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kCases);
    for (int c = 0; c < kCases; ++c)
        EXPECT_TRUE(lines[c].startsWith(QString::fromStdString("IP: " + Address(c) + "  ")) &&
                    lines[c].contains(QString::asprintf("机箱: %02d  模块: 01", c + 1)))
            << lines[c].toStdString();

    for (const QSize& size : kStationSizes) {
        SCOPED_TRACE(size.width());
        ResizeFrame(size);
        // The frame could be no smaller than its screen, and is not larger.
        EXPECT_LE(m_frame->minimumSizeHint().height(), size.height());
        EXPECT_LE(m_frame->minimumSize().height(), size.height());
        EXPECT_EQ(m_frame->size(), size);
        const QRect frame = GlobalRect(m_frame);
        EXPECT_TRUE(frame.contains(GlobalRect(m_frame->statusBar()))) << "the status bar shows";
        EXPECT_TRUE(frame.contains(GlobalRect(pane)));
        // The data views keep most of the height; the lines scroll in the pane.
        EXPECT_GE(m_frame->GetMdiArea()->viewport()->height(), size.height() / 3);
        CModuleInfoPane* scroll = m_shell->GetModuleInfoScroll();
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_GE(info->GetTextPixelSize(), 14);
        EXPECT_LE(info->width(), scroll->viewport()->width()) << "every line whole across";
    }
    // Closing the pane leaves the window as it is.
    pane->close();
    Settle();
    EXPECT_EQ(m_frame->size(), kStationSizes[1]);
}

} // namespace

namespace {

TEST(ToolBarRowStarts, ABarThatDoesNotFitStartsARow) {
    const struct {
        std::vector<int> widths;
        int row;
        std::vector<bool> starts;
    } cases[] = {
        {{300, 200, 400}, 1000, {false, false, false}},
        {{600, 100, 400}, 1000, {false, false, true}},
        {{600, 0, 500, 500}, 1000, {false, false, true, false}}, // a hidden bar takes no room
        {{1200, 300}, 1000, {false, true}},                      // too wide: a row of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolBarRowStarts(c.widths, c.row), c.starts);
}

} // namespace
