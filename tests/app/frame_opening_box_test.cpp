// The box that opening a project shows about its files, as the user sees it:
// after a kill that cut the last write of every unit of eight cases, 打开项目
// names each file in a box that stays on the screen, its button in reach.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "platform/qt/QtMessageBoxHandler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <fstream>
#include <string>
#include <vector>

namespace {

class FrameOpeningBoxTest : public FrameRunTest {
protected:
    static constexpr int kCases = 8;
    static std::string Address(int caseNo) { return SimulatedCaseAddress(caseNo); }
    const char* MapText() const override {
        static const std::string text = CaseMapText(kCases);
        return text.c_str();
    }
};

// What a box showed when it came up, before its button was clicked.
struct ShownBox {
    QRect box, screen, button;
    QString text;
    bool listShown = false;
};

// Notes every box the user is shown and clicks its 确定, until it ends.
class BoxWatcher {
public:
    BoxWatcher() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(10);
    }
    const std::vector<ShownBox>& Seen() const { return m_seen; }

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        ShownBox seen;
        seen.box = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen.button = ok != nullptr ? QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()) : QRect();
        seen.text = box->text() + "\n" + box->detailedText();
        const auto* list = box->findChild<QTextEdit*>();
        seen.listShown = list != nullptr && list->isVisible();
        m_seen.push_back(seen);
        if (ok != nullptr)
            ok->click();
        else
            box->reject();
    }
    QTimer m_poll;
    std::vector<ShownBox> m_seen;
};

TEST_F(FrameOpeningBoxTest, EveryCutFileIsNamedInABoxThatFitsTheScreen) {
    for (int c = 2; c < kCases; ++c)
        StartCase(Address(c).c_str(), c, 4);
    ASSERT_TRUE(WaitCasesConnected());
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    ASSERT_EQ(g_nCaseCount, 3 + (kCases - 2) * 4);
    UseVoltageConversion();
    const std::string projectFile = m_scratch.File("Projects/Run/Run.dap");
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(projectFile), 1);
    StoreTimedRun(3);
    ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 3);
    std::vector<std::string> cut;
    for (int i = 0; i < g_nCaseCount; ++i)
        for (const char* suffix : {".dat", ".stu"})
            cut.push_back(m_frame->GetProjectState().GetCaseFilePath(g_CaseList[i], suffix));
    m_frame->GetProjectHandler().CloseProject();
    // A kill cut the last write of every unit's files.
    for (const std::string& file : cut)
        std::ofstream(file, std::ios::binary | std::ios::app) << std::string(30, '\x7f');

    platform::QtMessageBoxHandler shownBoxes;
    platform::SetMessageBoxHandler(&shownBoxes);
    std::vector<ShownBox> seen;
    {
        BoxWatcher watcher;
        m_app->GetProjectFileDialog().SetChooser(
            [projectFile](bool, const std::string&, const std::string&) { return projectFile; });
        const bool ran = m_frame->RunCommand(ID_FILE_OPEN_PROJECT);
        platform::SetMessageBoxHandler(&m_boxes);
        ASSERT_TRUE(ran);
        seen = watcher.Seen();
    }

    ASSERT_EQ(seen.size(), 1u);
    const ShownBox& box = seen.front();
    EXPECT_TRUE(box.screen.contains(box.box))
        << box.box.height() << " px high at " << box.box.y() << " on a screen of " << box.screen.height();
    EXPECT_TRUE(box.screen.contains(box.button)) << "确定 in reach";
    EXPECT_TRUE(box.listShown) << "the files in sight, not behind a button";
    for (const std::string& file : cut)
        EXPECT_TRUE(box.text.contains(QString::fromStdString(file))) << file;
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
}

} // namespace
