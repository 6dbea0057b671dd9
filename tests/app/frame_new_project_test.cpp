// 新建项目 against simulated cases: the network module is checked (the
// cases are told to stop) after the open project closes and before a name
// is asked for; an open history window's information column names the new
// project's channels at once.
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
