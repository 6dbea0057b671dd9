// 新建项目 against simulated cases: the network module is checked (the
// cases are told to stop) after the open project closes and before a name
// is asked for.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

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

} // namespace
