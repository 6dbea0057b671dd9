// Sample marks of a run that the storage rule splits: a mark added before
// the split, one whose text box stays open while the split happens and one
// added after it each go to the project that held the set last taken when
// 添加采样标记 was chosen, at that project's own number of the set.
#include "SplitRunFixture.h"

#include "panels/run/DlgSampleLabel.h"
#include "project/SampleMarks.h"

#include <QPlainTextEdit>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

class FrameSplitMarksTest : public FrameSplitRunTest {
protected:
    int SplitSeconds() const override { return 3; }

    // A mark's text and the run's sets last taken just before and just
    // after 添加采样标记 was chosen: the marked set lies between.
    struct Chosen {
        std::string text;
        std::int64_t from = 0;
        std::int64_t to = 0;
    };

    // 添加采样标记 chosen; its text box stays open.
    Chosen ChooseAddMark(const char* text) {
        Chosen chosen{text};
        chosen.from = RunNewest();
        EXPECT_TRUE(m_frame->RunCommand(ID_ADD_SAMPLE_MARK));
        chosen.to = RunNewest();
        return chosen;
    }
    // The text typed into the open box, and 确定.
    void ConfirmMark(const Chosen& chosen) {
        CDlgSampleLabel* label = m_frame->GetSampleLabel();
        ASSERT_TRUE(label->isVisible());
        label->findChild<QPlainTextEdit*>("label")->setPlainText(QString::fromStdString(chosen.text));
        label->accept();
    }
    std::int64_t RunNewest() const { return std::max(m_frame->GetSampling().GetRunStoredSets() - 1, 0); }
    bool StoredInProject(const char* project, int sets) const {
        return ProjectName() == project && m_frame->GetSampling().GetRunStoredInProject() >= sets;
    }

    // Every project's marks as the files say, by text: the run's set each
    // marks (the sets of the projects before and the project's own number).
    std::map<std::string, std::int64_t> StoredMarks() {
        std::map<std::string, std::int64_t> marked;
        std::int64_t before = 0;
        for (const std::string& project : ProjectsIn(Store())) {
            const std::int64_t held = RecordedSets(ProjectFileIn(Store(), project, ".dap"));
            const std::string file = ProjectFileIn(Store(), project, ".mrk");
            for (const int index : ReadSampleMarkIndexes(file, GetSampleMarkCount(file))) {
                EXPECT_LT(index, held) << project << " holds no set " << index;
                const std::string text = ReadSampleMarkText(file, index);
                EXPECT_EQ(marked.count(text), 0u) << "\"" << text << "\" stored twice";
                marked[text] = before + index;
            }
            before += held;
        }
        return marked;
    }
};

TEST_F(FrameSplitMarksTest, EachMarkGoesToTheProjectHoldingItsSetAtTheProjectsOwnNumber) {
    ASSERT_NO_FATAL_FAILURE(StartRunInFirstProject());
    ASSERT_TRUE(ProcessEventsUntil([&] { return StoredInProject("Run_01", 50); }, 30000));
    std::vector<Chosen> chosen;
    chosen.push_back(ChooseAddMark("before"));
    ASSERT_NO_FATAL_FAILURE(ConfirmMark(chosen.back()));
    // A second mark on the same set would add its text to the first one.
    ASSERT_TRUE(ProcessEventsUntil([&] { return RunNewest() > chosen.back().to; }, 30000));
    // The box stays open while the rule moves the run on, and the new
    // project has sets of its own when 确定 comes.
    chosen.push_back(ChooseAddMark("across"));
    ASSERT_EQ(ProjectName(), "Run_01") << "the split came before the box opened";
    ASSERT_TRUE(ProcessEventsUntil([&] { return StoredInProject("Run_02", 100); }, 30000));
    ASSERT_NO_FATAL_FAILURE(ConfirmMark(chosen.back()));
    chosen.push_back(ChooseAddMark("after"));
    ASSERT_NO_FATAL_FAILURE(ConfirmMark(chosen.back()));
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted());

    const std::map<std::string, std::int64_t> marked = StoredMarks();
    EXPECT_EQ(marked.size(), chosen.size());
    for (const Chosen& mark : chosen) {
        const auto it = marked.find(mark.text);
        ASSERT_NE(it, marked.end()) << "\"" << mark.text << "\" is in no project";
        EXPECT_GE(it->second, mark.from) << "\"" << mark.text << "\" marks the run's set " << it->second;
        EXPECT_LE(it->second, mark.to) << "\"" << mark.text << "\" marks the run's set " << it->second;
    }
}

} // namespace
