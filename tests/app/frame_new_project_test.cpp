// 新建项目 against simulated cases: the network module is checked (the
// cases are told to stop) after the open project closes and before a name
// is asked for; the open windows close only with an open project; an open
// history window's information column names the new project's channels at
// once.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "app/ChildFrame.h"
#include "model/ChannelNaming.h"
#include "views/history/HistoryViewWidget.h"
#include "views/history/ShowInfoView.h"

namespace {

class FrameNewProjectTest : public FrameRunTest {};

TEST_F(FrameNewProjectTest, TheNetworkModuleIsCheckedBeforeTheNameIsAsked) {
    Search();
    m_frame->SetDeviceConnected(1);
    std::vector<std::size_t> before;
    for (const auto& simulator : m_simulators)
        before.push_back(simulator->GetCommands().size());
    std::vector<std::size_t> atDialog;
    const std::string folder = m_scratch.File("Projects/New");
    m_app->GetProjectFileDialog().SetChooser([&](bool, const std::string&, const std::string&) {
        for (const auto& simulator : m_simulators)
            atDialog.push_back(simulator->GetCommands().size());
        return folder;
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    ASSERT_EQ(atDialog.size(), m_simulators.size()) << "the dialog was asked once";
    for (std::size_t i = 0; i < m_simulators.size(); ++i)
        EXPECT_GT(atDialog[i], before[i]) << "case " << i << " heard the check first";
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_PREPARED);
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectFolder, folder);
}

// Where the project stands when 新建项目 is chosen.
enum class NewProjectFrom {
    NoProject,        // cases found, no project yet
    PreparedProject,  // a project made by 新建项目, no run yet
    OpenedProject,    // 打开项目
    ProjectAfterARun, // the user's run has ended in its project
    ClosedByASearch,  // 打开项目, then 检测机箱 closed it
};

struct NewProjectRow {
    const char* name;
    NewProjectFrom from;
    bool windowsClose;
};

class FrameNewProjectWindowsTest : public FrameNewProjectTest,
                                   public ::testing::WithParamInterface<NewProjectRow> {
protected:
    void AnswerFileDialog(const std::string& path) {
        m_app->GetProjectFileDialog().SetChooser(
            [path](bool, const std::string&, const std::string&) { return path; });
    }
    void Reach(NewProjectFrom from) {
        Search();
        m_frame->SetDeviceConnected(1);
        if (from == NewProjectFrom::NoProject)
            return;
        AnswerFileDialog(m_scratch.File("Projects/beam1"));
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        if (from == NewProjectFrom::PreparedProject)
            return;
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        ASSERT_EQ(Start(), std::vector<std::string>{});
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
        if (from == NewProjectFrom::ProjectAfterARun)
            return;
        AnswerFileDialog(m_scratch.File("Projects/beam1/beam1.dap"));
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
        if (from == NewProjectFrom::ClosedByASearch) {
            m_boxes.QueueAnswer(platform::IDOK); // the project closes
            Search();
        }
    }
};

// 新建项目 closes the windows with the project it closes, as 打开项目 does,
// and keeps them, emptied for the new project, when no project was open.
TEST_P(FrameNewProjectWindowsTest, TheWindowsCloseOnlyWithAnOpenProject) {
    const NewProjectRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Reach(row.from));
    for (const int command : {ID_NEW_HISTORY_WINDOW, ID_NEW_TABLE_WINDOW})
        ASSERT_TRUE(m_frame->RunCommand(command)) << command;
    const std::size_t opened = m_frame->GetChildFramesFrontFirst().size();
    ASSERT_GE(opened, 2u);

    const std::string folder = m_scratch.File("Projects/New");
    AnswerFileDialog(folder);
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_PREPARED);
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectFolder, folder);
    EXPECT_EQ(m_frame->GetChildFramesFrontFirst().size(), row.windowsClose ? 0u : opened);
}

INSTANTIATE_TEST_SUITE_P(
    States, FrameNewProjectWindowsTest,
    ::testing::Values(NewProjectRow{"NoProject", NewProjectFrom::NoProject, false},
                      NewProjectRow{"PreparedProject", NewProjectFrom::PreparedProject, false},
                      NewProjectRow{"OpenedProject", NewProjectFrom::OpenedProject, true},
                      NewProjectRow{"ProjectAfterARun", NewProjectFrom::ProjectAfterARun, true},
                      NewProjectRow{"ClosedByASearch", NewProjectFrom::ClosedByASearch, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A history window with its information column open before the case search
// and 新建项目: the new project's measured channels fill the bands, and the
// column names them at once, before any run.
TEST_F(FrameNewProjectTest, TheHistorysInformationColumnNamesTheNewProjectsChannels) {
    // Opened before the cases are found: the bands take the channels later.
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
    ASSERT_TRUE(TriggerContextItem(history, ID_SHOW_SPLIT));
    CChildFrame* child = nullptr;
    for (CChildFrame* frame : m_frame->GetChildFramesFrontFirst())
        if (frame->isAncestorOf(&history))
            child = frame;
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->IsInfoViewShown());
    Search();
    m_app->GetProjectFileDialog().SetChooser(
        [this](bool, const std::string&, const std::string&) { return m_scratch.File("Projects/New"); });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_PREPARED);
    const std::vector<int>& measured = history.World().measChanList;
    const CShowInfoView& column = *child->GetInfoView();
    ASSERT_EQ(int(column.Rows().size()), history.Model().m_nBandsPerPage);
    for (int row = 0; row < int(column.Rows().size()); ++row) {
        ASSERT_LT(std::size_t(row), measured.size());
        const std::vector<std::string> texts = column.RowTexts(row);
        ASSERT_FALSE(texts.empty()) << "row " << row;
        EXPECT_EQ(texts.front(), FormatChannelName(measured[std::size_t(row)])) << "row " << row;
    }
}

} // namespace
