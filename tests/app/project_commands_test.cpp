// The application's project commands: the project-file dialog's name rule,
// a new project once a device is connected, and recent projects whose file
// is gone.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/QV7411N_NewFrameApp.h"
#include "model/AppSettings.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <fstream>

namespace {

// Each test starts a fresh application on its own scratch program folder and takes its main frame
// only once InitInstance has succeeded; TearDown closes that frame before ExitInstance.
class ProjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApplication();
        m_app = std::make_unique<CQV7411N_NewFrameApp>(m_scratch.ProgramFolder());
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->GetMainFrame();
    }
    void TearDown() override {
        m_frame->close();
        m_app->ExitInstance();
    }

    // The dialog answers with the queued paths, then cancels.
    void QueueChoices(std::vector<std::string> paths) {
        // The queue sits behind a shared pointer so that the chooser lambda shares it and keeps it
        // alive after QueueChoices returns. Each dialog call records its title and folder, then
        // hands out the front path. Once the queue is empty it answers with an empty string, which
        // the tests treat as a cancel. For example, {a, b} gives a, then b, then an empty string.
        auto queue = std::make_shared<std::vector<std::string>>(std::move(paths));
        m_app->GetProjectFileDialog().SetChooser(
            [this, queue](bool open, const std::string& title, const std::string& folder) {
                m_titles.push_back(title);
                m_folders.push_back(folder);
                if (queue->empty()) {
                    return std::string();
                }
                std::string next = queue->front();
                queue->erase(queue->begin());
                return next;
            });
    }

    ShellScratch m_scratch;
    // Records every message box shown during the test; tests read the last record's text and
    // caption.
    platform::MessageBoxRecorder m_boxes;
    std::unique_ptr<CQV7411N_NewFrameApp> m_app;
    CMainFrame* m_frame = nullptr;
    // Filled by the chooser, one entry per dialog call, in call order; m_folders lines up with it
    // index for index.
    std::vector<std::string> m_titles;
    std::vector<std::string> m_folders;
};

TEST_F(ProjectCommandsTest, NewProjectRefusesLongNamesThenPreparesTheChosenFolder) {
    const std::string root = m_scratch.File("Projects");
    // A 61-character name is refused and a 60-character one accepted. Two recorded titles show
    // that the dialog is asked again after the refusal.
    const std::string tooLong(61, 'a');
    QueueChoices({root + "/" + tooLong, root + "/" + std::string(60, 'b')});
    // The new-project command is exercised with a device marked connected.
    m_frame->SetDeviceConnected(1);
    m_app->OnFileNewProject();
    ASSERT_EQ(m_titles.size(), 2u);
    EXPECT_EQ(m_titles[0], "新建项目");
    EXPECT_EQ(m_folders[0], root);
    EXPECT_TRUE(platform::FolderExists(root));
    EXPECT_EQ(m_boxes.Records().back().text, "文件名太长");
    const CProjectState& project = m_frame->GetProjectState();
    EXPECT_EQ(project.m_nProjectState, PROJECT_PREPARED);
    EXPECT_EQ(project.m_strProjectName, std::string(60, 'b'));
    EXPECT_EQ(project.m_strProjectFolder, root + "/" + std::string(60, 'b'));
    EXPECT_TRUE(platform::FolderExists(project.m_strProjectFolder));
    EXPECT_EQ(m_frame->GetStatusText().toStdString(),
              "已新建项目: " + project.m_strProjectFolder + "/" + project.m_strProjectName + ".dap");
}

TEST_F(ProjectCommandsTest, CancelledNewProjectChangesNothing) {
    // An empty queue cancels the first dialog, so exactly one title is recorded and the project
    // state stays PROJECT_NONE.
    QueueChoices({});
    m_frame->SetDeviceConnected(1);
    m_app->OnFileNewProject();
    EXPECT_EQ(m_titles.size(), 1u);
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_NONE);
    EXPECT_FALSE(m_frame->GetStatusText().contains(QString::fromUtf8("新建项目")));
}

TEST_F(ProjectCommandsTest, RecentProjectWhoseFileIsGoneLeavesTheList) {
    CRecentProjectList& recent = m_app->GetRecentProjects();
    recent.Add(m_scratch.File("old.dat"));
    // The entry added last is the one ID_FILE_MRU_FIRST opens. Its missing file removes it, which
    // leaves old.dat at index 0 and no second item to enable.
    recent.Add(m_scratch.File("gone.dap"));
    ASSERT_EQ(recent.GetCount(), 2);
    EXPECT_TRUE(m_frame->RunCommand(ID_FILE_MRU_FIRST));
    ASSERT_EQ(recent.GetCount(), 1);
    EXPECT_EQ(recent[0], m_scratch.File("old.dat"));
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_NONE);
    EXPECT_FALSE(m_frame->QueryCommandState(ID_FILE_MRU_FIRST + 1).m_bEnabled);
}

TEST_F(ProjectCommandsTest, ExportThenImportNeedConfirmedCases) {
    EXPECT_FALSE(m_frame->QueryCommandState(ID_EXPORT_PROJECT).m_bEnabled);
    EXPECT_FALSE(m_frame->QueryCommandState(ID_IMPORT_PROJECT).m_bEnabled);
    // Export and import stay disabled until cases are found.
    m_frame->SetCasesFound(1);
    const std::string folder = m_scratch.File("Projects/E1");
    // A folder where a file stands cannot be made: the export says so.
    const std::string blocked = m_scratch.File("Projects/Blocked");
    ASSERT_TRUE(platform::CreateFolder(m_scratch.File("Projects")));
    std::ofstream(blocked) << "a file";
    ASSERT_TRUE(platform::FileExists(blocked));
    // The four answers are used in order: the blocked path fails the first export, the folder
    // serves the second, E1.dap is the first import, and none.dap is the second import.
    QueueChoices({blocked, folder, folder + "/E1.dap", m_scratch.File("Projects/none.dap")});
    EXPECT_TRUE(m_frame->RunCommand(ID_EXPORT_PROJECT));
    // The failure names the project file's folder, which is the chosen path followed by its own
    // last component.
    EXPECT_EQ(m_frame->GetStatusText().toStdString(), "项目导出失败: " + blocked + "/Blocked");
    EXPECT_TRUE(m_frame->RunCommand(ID_EXPORT_PROJECT));
    for (const char* suffix : {".dap", ".chn", ".Pam"}) {
        EXPECT_TRUE(platform::FileExists(folder + "/E1" + suffix)) << suffix;
    }
    EXPECT_EQ(m_frame->GetStatusText().toStdString(), "已导出项目: " + folder + "/E1.dap");
    EXPECT_TRUE(m_frame->RunCommand(ID_IMPORT_PROJECT));
    // Each command's dialog says what it is for.
    EXPECT_EQ(std::vector<std::string>(m_titles.begin(), m_titles.begin() + 3),
              (std::vector<std::string>{"导出项目", "导出项目", "打开项目"}));
    EXPECT_TRUE(m_frame->RunCommand(ID_IMPORT_PROJECT));
    EXPECT_EQ(m_boxes.Records().back().text, "未查找到采样参数文件，导入失败。");
    // Once a project is open, import is disabled while export stays enabled; the state is set back
    // to PROJECT_NONE afterwards.
    m_frame->GetProjectState().m_nProjectState = PROJECT_OPENED;
    EXPECT_FALSE(m_frame->QueryCommandState(ID_IMPORT_PROJECT).m_bEnabled);
    EXPECT_TRUE(m_frame->QueryCommandState(ID_EXPORT_PROJECT).m_bEnabled);
    m_frame->GetProjectState().m_nProjectState = PROJECT_NONE;
}

TEST_F(ProjectCommandsTest, MissingHelpFileIsReported) {
    EXPECT_TRUE(m_frame->RunCommand(ID_HELP_FILE));
    EXPECT_EQ(m_boxes.Records().back().text, "未找到相应的帮助文件，无法显示帮助信息！");
    // The help message carries the application title as its caption.
    EXPECT_EQ(m_boxes.Records().back().caption, g_strAppTitle);
}

} // namespace
