// What the user sets on the channel bar and the sampling bar belongs to the
// project the window shows, whatever that project went through: opened
// again from the menus after another project, it shows the settings.
#include "FrameCommandIds.h"
#include "SplitRunFixture.h"

#include "panels/bars/ChannelBarPages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int COL_OVERVIEW_TYPE = 1;
constexpr int COL_OVERVIEW_DESCRIPTION = 2;
// Channels 01-01-01 and 01-01-02.
constexpr int kChannelA = 0;
constexpr int kChannelB = 1;

// What a state's settings are made of; every state takes other values, so
// that none of them is left over from the state before.
struct BarSettings {
    std::string typeA, typeB, description;
    bool sampling = false; // the sampling bar takes edits in the state
    int frequency = 0;     // the frequency list's entry
    std::string interval, label;
};

// Runs split every two seconds, each project named by the storage rule.
class FrameProjectSettingsTest : public FrameSplitRunTest {
protected:
    int SplitSeconds() const override { return 2; }

    CChannelParamBar& ChannelBar() { return *m_frame->GetChannelParamBar(); }
    template <class W> W* SampleControl(const char* id) {
        return m_frame->GetSampleParamBar()->findChild<W*>(id);
    }
    std::string ShownProject() const { return m_frame->GetProjectState().GetFilePath(".dap"); }

    void FindCases() {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 4);
        m_frame->SetDeviceConnected(1);
    }
    void Menu(const char* menu, int id) {
        QAction* item = MenuItem(menu, id);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    void NewProject() {
        ASSERT_NO_FATAL_FAILURE(Menu("文件", ID_FILE_NEW_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_PREPARED);
    }
    void Open(const std::string& project) {
        auto next = std::make_shared<std::string>(project);
        m_app->GetProjectFileDialog().SetChooser([next](bool, const std::string&, const std::string&) {
            return std::exchange(*next, std::string());
        });
        ASSERT_NO_FATAL_FAILURE(Menu("文件", ID_FILE_OPEN_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED) << project;
        ASSERT_EQ(ShownProject(), project);
    }
    // A new project with a run of three timed sets in it.
    std::string ProjectWithARun() {
        NewProject();
        StoreTimedRun(3);
        return ShownProject();
    }
    // A continuous run from the Control menu, a few sets long.
    void StartContinuousRun() {
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(Rate()));
        ASSERT_NO_FATAL_FAILURE(Control(ID_START_SAMPLE));
        ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(20));
    }
    void StopRun() {
        ASSERT_NO_FATAL_FAILURE(Control(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }

    void ShowOverviewPage() {
        // Clicked away and back, as the user moves between the pages.
        QTabBar* tabs = ChannelBar().GetTypeTabs();
        ASSERT_GT(tabs->count(), 1);
        tabs->setCurrentIndex(tabs->currentIndex() == 0 ? 1 : 0);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == GetPageTabText(PAGE_OVERVIEW))
                tabs->setCurrentIndex(i);
        ASSERT_EQ(ChannelBar().GetCurrentPageId(), PAGE_OVERVIEW);
    }
    int OverviewRow(int channel) {
        ShowOverviewPage();
        const int row = ChannelBarRow(ChannelBar(), channel);
        EXPECT_GT(row, 0) << FormatChannelName(channel) << " on the overview page";
        return row;
    }
    // An edit of a cell of the overview page, as its editor commits it.
    void CommitOverviewCell(int channel, int column, const std::string& text) {
        const int row = OverviewRow(channel);
        ASSERT_GT(row, 0);
        ChannelBar().GetGrid()->SelectRange(row, column, row, column);
        ChannelBar().BeginCellEdit();
        ChannelBar().CommitCellEdit(text, 0);
    }
    std::string OverviewCell(int channel, int column) {
        const int row = OverviewRow(channel);
        return row > 0 ? ChannelBar().GetGrid()->GetTextMatrix(row, column) : std::string();
    }

    void MakeSettings(const BarSettings& s) {
        ASSERT_TRUE(ChannelBar().isEnabled()) << "the channel bar takes edits";
        ASSERT_NO_FATAL_FAILURE(CommitOverviewCell(kChannelA, COL_OVERVIEW_TYPE, s.typeA));
        ASSERT_NO_FATAL_FAILURE(CommitOverviewCell(kChannelB, COL_OVERVIEW_TYPE, s.typeB));
        ASSERT_NO_FATAL_FAILURE(CommitOverviewCell(kChannelA, COL_OVERVIEW_DESCRIPTION, s.description));
        if (!s.sampling)
            return;
        // The frequency is chosen for continuous sampling, the interval for timed.
        auto* continuous = SampleControl<QAbstractButton>("1181");
        ASSERT_TRUE(continuous != nullptr && continuous->isEnabled());
        continuous->click();
        auto* frequency = SampleControl<QComboBox>("1022");
        ASSERT_TRUE(frequency != nullptr && frequency->isEnabled());
        frequency->setCurrentIndex(s.frequency);
        emit frequency->activated(s.frequency);
        auto* timed = SampleControl<QAbstractButton>("1179");
        ASSERT_TRUE(timed != nullptr && timed->isEnabled());
        timed->click();
        SampleControl<QLineEdit>("1187")->setText(QString::fromStdString(s.interval));
        SampleControl<QLineEdit>("1191")->setText(QString::fromStdString(s.label));
    }
    void ExpectShown(const BarSettings& s) {
        EXPECT_EQ(OverviewCell(kChannelA, COL_OVERVIEW_TYPE), s.typeA);
        EXPECT_EQ(OverviewCell(kChannelB, COL_OVERVIEW_TYPE), s.typeB);
        EXPECT_EQ(OverviewCell(kChannelA, COL_OVERVIEW_DESCRIPTION), s.description);
        if (!s.sampling)
            return;
        EXPECT_TRUE(SampleControl<QAbstractButton>("1179")->isChecked()) << "定时采样";
        EXPECT_EQ(SampleControl<QLineEdit>("1187")->text().toStdString(), s.interval);
        EXPECT_EQ(SampleControl<QLineEdit>("1191")->text().toStdString(), s.label);
    }
};

// 01-01-01 to 热电偶测温 and 01-01-02 to 电压测量, a description, and on the
// sampling bar (where the state lets it take edits) the frequency, timed
// sampling with its interval and the label: each state's project keeps them
// through another project opened between.
TEST_F(FrameProjectSettingsTest, BarSettingsStayWithTheProjectTheWindowShowsInEveryState) {
    ASSERT_NO_FATAL_FAILURE(FindCases());
    const std::string other = ProjectWithARun();
    ASSERT_FALSE(HasFatalFailure());

    struct State {
        const char* name;
        std::function<void()> reach; // leaves the window showing the state's project
        bool sampling;
    };
    const State states[] = {
        {"new", [&] { NewProject(); }, true},
        {"just run", [&] { ProjectWithARun(); }, true},
        {"stopped",
         [&] {
             NewProject();
             StartContinuousRun();
             StopRun();
         },
         true},
        {"stopped while paused",
         [&] {
             NewProject();
             StartContinuousRun();
             ASSERT_NO_FATAL_FAILURE(Control(ID_PAUSE_SAMPLE));
             ASSERT_TRUE(ProcessEventsUntil([] { return g_bSamplePaused.load() != 0; }));
             StopRun();
         },
         true},
        {"continued",
         [&] {
             const std::string project = ProjectWithARun();
             Open(other);
             Open(project);
             m_boxes.QueueAnswer(platform::IDYES);
             ASSERT_NO_FATAL_FAILURE(Menu("文件", ID_CONTINUE_TEST));
             ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_CONFIRMED);
             StoreTimedRun(3);
         },
         true},
        // An opened project's sampling settings are those of its data: the
        // bar takes no edit.
        {"opened",
         [&] {
             const std::string project = ProjectWithARun();
             Open(other);
             Open(project);
         },
         false},
        {"after a split",
         [&] {
             NewProject();
             const std::string first = ShownProject();
             StartContinuousRun();
             ASSERT_TRUE(ProcessEventsUntil([&] { return ShownProject() != first; }, 30000));
             ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(20));
             StopRun();
         },
         true},
    };
    const std::string descriptions[] = {"东梁", "西梁", "南墩", "北墩", "主跨", "边跨", "拱顶"};
    int n = 0;
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        // The other project's channels and settings are back in the bars.
        ASSERT_NO_FATAL_FAILURE(Open(other));
        state.reach();
        ASSERT_FALSE(HasFatalFailure());
        const std::string project = ShownProject();
        ASSERT_NE(project, other);
        const BarSettings made{"热电偶测温",
                               "电压测量",
                               descriptions[n],
                               state.sampling,
                               n % 6,
                               std::to_string(20 + n),
                               "Row" + std::to_string(n)};
        ++n;
        ASSERT_NO_FATAL_FAILURE(MakeSettings(made));
        ASSERT_NO_FATAL_FAILURE(Open(other));
        EXPECT_NE(OverviewCell(kChannelA, COL_OVERVIEW_TYPE), made.typeA) << "the other project's channel";
        ASSERT_NO_FATAL_FAILURE(Open(project));
        ExpectShown(made);
    }
}

} // namespace
