// A test goes on in a project opened again: 继续测试 finds the project's own
// cases, the next start appends to what is stored, and the earlier run's
// sets, marks and counts stay as they were.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "ProjectTotalPane.h"

#include "datafiles/SampleFileFormat.h"
#include "platform/Profile.h"
#include "project/SampleMarks.h"

#include <filesystem>
#include <limits>
#include <map>
#include <set>

namespace {

class FrameContinueTest : public FrameRunTest {
protected:
    // The project file dialog answers path, whatever it is asked.
    void AnswerFileDialog(const std::string& path) {
        m_app->GetProjectFileDialog().SetChooser(
            [path](bool, const std::string&, const std::string&) { return path; });
    }
    int Newest() { return m_frame->GetSampling().m_nRunStoredCount.load() - 1; }
    // 添加采样标记 once the run has stored more than after sets; the samples
    // of this run the mark may sit on (newest before and after it).
    std::pair<int, int> AddMarkAfter(int after, const char* text) {
        EXPECT_TRUE(ProcessEventsUntil([&] { return Newest() > after; }));
        const int before = Newest();
        AddMark(text);
        return {before, Newest()};
    }
    void StopAfter(int count) {
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= count; }));
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    std::string UnitFile(int unit, const char* suffix) {
        return m_scratch.File("Projects/beam1/beam1_" + std::to_string(unit) + suffix);
    }
    // 打开项目 on beam1, then 继续测试 finds its cases (answering its question).
    void OpenAndContinue() {
        AnswerFileDialog(m_scratch.File("Projects/beam1/beam1.dap"));
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
        QAction* continueTest = MenuItem("文件", ID_CONTINUE_TEST);
        ASSERT_NE(continueTest, nullptr);
        ASSERT_TRUE(continueTest->isEnabled()) << "继续测试 in the opened project";
        m_boxes.QueueAnswer(platform::IDYES); // the found cases, and their parameters sent
        const std::size_t boxesBefore = m_boxes.Records().size();
        continueTest->trigger();
        ASSERT_EQ(m_boxes.Records().size(), boxesBefore + 1);
        EXPECT_EQ(m_boxes.Records().back().text.rfind("找到如下机箱", 0), 0u)
            << m_boxes.Records().back().text;
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_CONFIRMED);
        UseVoltageConversion();
    }
    // The sets of an appended run from blocks[from] on: the case's samples in
    // the order it sent them, then the padding of a case that stopped before
    // another. Returns how many samples the case sent.
    static int CheckAppendedSets(const std::vector<CaseSampleBlock>& blocks, std::size_t from, int unit) {
        std::int64_t previous = -1;
        int sent = 0;
        for (std::size_t i = from; i < blocks.size(); ++i) {
            if (IsSpecialValue(blocks[i].fValues[0])) {
                EXPECT_EQ(blocks[i].nHeader, unit) << "set " << i;
                previous = std::numeric_limits<std::int64_t>::max();
                continue;
            }
            ExpectSimulatorValues(blocks[i], unit);
            const std::int64_t n = SimulatedSampleIndex(blocks[i], unit, kZero, kScale);
            EXPECT_GT(n, previous) << "set " << i;
            previous = n;
            ++sent;
        }
        return sent;
    }
    // A continuous run in the new project beam1 of at least count sets.
    void StoreFirstRun(int count) {
        Search();
        AnswerFileDialog(m_scratch.File("Projects/beam1"));
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        ASSERT_EQ(Start(), std::vector<std::string>{});
        StopAfter(count);
    }
};

// A run in beam1, then beam1 opened again: a start as it stands is given up
// at the new-project dialog and leaves the project open; the continue-test
// command finds the same cases, and the next continuous start asks to
// append. The new sets follow the stored ones, which keep every
// byte; a mark taken during the appended run sits on its own sample, after
// the earlier run's; the counts give the whole project.
TEST_F(FrameContinueTest, AReopenedProjectGoesOnWithItsOwnCases) {
    Search();
    AnswerFileDialog(m_scratch.File("Projects/beam1"));
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Start(), std::vector<std::string>{});
    const std::pair<int, int> firstMark = AddMarkAfter(5, "load 1");
    StopAfter(60);
    const int earlier = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GE(earlier, 60);
    std::map<std::string, std::string> kept;
    for (const int unit : kUnits)
        for (const char* suffix : {".dat", ".stu"})
            kept[UnitFile(unit, suffix)] = Bytes(UnitFile(unit, suffix));

    AnswerFileDialog(m_scratch.File("Projects/beam1/beam1.dap"));
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    EXPECT_EQ(m_frame->GetPaneText(901), QString::fromUtf8("当前项目数据总数:%1").arg(earlier));

    // Started as it stands, the opened project asks for a new one; given up,
    // the start leaves the opened project as it was.
    std::vector<std::string> titles;
    m_app->GetProjectFileDialog().SetChooser([&titles](bool, const std::string& title, const std::string&) {
        titles.push_back(title);
        return std::string();
    });
    EXPECT_EQ(Start(), std::vector<std::string>{});
    EXPECT_EQ(titles, std::vector<std::string>{"新建项目"});
    EXPECT_FALSE(IsRunActive());
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);

    OpenAndContinue();

    m_boxes.QueueAnswer(platform::IDYES);
    const std::vector<std::string> asked = Start();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("没有建立新项目，是否追加数据到当前测试项目？", 0), 0u) << asked[0];
    ASSERT_TRUE(IsRunActive());
    const std::pair<int, int> secondMark = AddMarkAfter(5, "load 2");
    StopAfter(30);

    const int appended = m_frame->GetSampling().m_nRunStoredCount.load();
    const int total = m_frame->GetProjectState().m_nTotalDataCount;
    EXPECT_GE(total, earlier + appended);
    EXPECT_EQ(m_frame->GetPaneText(901), QString::fromUtf8("当前项目数据总数:%1").arg(total));
    for (const int unit : kUnits) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        const std::string dat = UnitFile(unit, ".dat");
        const std::string stu = UnitFile(unit, ".stu");
        EXPECT_TRUE(Bytes(dat).starts_with(kept[dat])) << "the earlier sets unchanged";
        EXPECT_TRUE(Bytes(stu).starts_with(kept[stu])) << "the earlier status records unchanged";
        EXPECT_EQ(platform::FileSize(dat), std::int64_t{total} * 68);
        EXPECT_EQ(platform::FileSize(stu), std::int64_t{total} * 32);
        const auto blocks = ReadBlocks(dat);
        ASSERT_GE(blocks.size(), static_cast<std::size_t>(earlier + appended));
        EXPECT_GE(CheckAppendedSets(blocks, static_cast<std::size_t>(earlier), unit), 25);
    }

    const std::string marks = m_scratch.File("Projects/beam1/beam1.mrk");
    ASSERT_EQ(GetSampleMarkCount(marks), 2);
    const std::vector<int> at = ReadSampleMarkIndexes(marks, 2);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[0], firstMark.first);
    EXPECT_LE(at[0], firstMark.second);
    EXPECT_GE(at[1], earlier + secondMark.first) << "after the earlier run's sets";
    EXPECT_LE(at[1], earlier + secondMark.second);
    EXPECT_EQ(ReadSampleMarkText(marks, at[0]), "load 1");
    EXPECT_EQ(ReadSampleMarkText(marks, at[1]), "load 2");
}

// While a run appends to a project, the status pane's project total is the
// project's earlier sets and the run's so far; at the stop, what its files
// hold.
TEST_F(FrameContinueTest, TheProjectTotalOfAnAppendedRunCountsTheEarlierSets) {
    StoreFirstRun(60);
    const int earlier = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GE(earlier, 60);
    OpenAndContinue();
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_EQ(Start().size(), 1u) << "the append question";
    ASSERT_TRUE(IsRunActive());
    const CSamplingControl& sampling = m_frame->GetSampling();
    std::set<int> shown;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        // The pane was written before the run's count is read here.
        const int total = PaneProjectTotal(*m_frame);
        const int stored = sampling.m_nRunStoredCount.load();
        if (!IsRunActive() || total < 0)
            return false;
        EXPECT_GE(total, earlier) << "the earlier sets are the project's";
        EXPECT_LE(total, earlier + stored) << "no more than the project holds";
        shown.insert(total);
        return *shown.rbegin() >= earlier + 30;
    })) << "totals shown during the run: "
        << shown.size();
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const std::int64_t held = platform::FileSize(UnitFile(0, ".dat")) / 68;
    EXPECT_GE(held, *shown.rbegin());
    EXPECT_EQ(PaneProjectTotal(*m_frame), held);
}

// One unit's data file deleted and another's cut short after the first run:
// the append question names both before the user answers, and every unit's
// new sets start at the project's stored count, the lost sets before them
// reading as no value.
TEST_F(FrameContinueTest, AppendedSetsFollowTheStoredCountInDamagedUnitFiles) {
    StoreFirstRun(60);
    const int earlier = m_frame->GetProjectState().m_nTotalDataCount;
    const int cut = earlier / 2;
    const std::string missing = UnitFile(1, ".dat");
    const std::string shortened = UnitFile(8, ".dat");
    ASSERT_TRUE(std::filesystem::remove(missing));
    std::filesystem::resize_file(shortened, std::uintmax_t(cut) * 68);

    OpenAndContinue();
    ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, earlier);
    m_boxes.QueueAnswer(platform::IDYES);
    const std::vector<std::string> asked = Start();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("没有建立新项目，是否追加数据到当前测试项目？", 0), 0u) << asked[0];
    EXPECT_NE(asked[0].find(missing), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find(shortened), std::string::npos) << asked[0];
    ASSERT_TRUE(IsRunActive());
    StopAfter(30);

    const int total = m_frame->GetProjectState().m_nTotalDataCount;
    const std::map<int, int> keptSets = {{0, earlier}, {1, 0}, {8, cut}};
    for (const auto& [unit, kept] : keptSets) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        const auto blocks = ReadBlocks(UnitFile(unit, ".dat"));
        ASSERT_EQ(blocks.size(), static_cast<std::size_t>(total));
        for (int i = kept; i < earlier; ++i)
            EXPECT_TRUE(IsSpecialValue(blocks[i].fValues[0]) && blocks[i].nHeader == unit)
                << "lost set " << i;
        EXPECT_GE(CheckAppendedSets(blocks, static_cast<std::size_t>(earlier), unit), 25);
    }
}

// A project made for fewer units than the cases now have (beam1 of units 0
// and 1, from a day case 1 was away), opened, and a new project made from
// it with 新建项目: the new project lists beam1's units, and its run stores
// those units and no file of the unit it does not list.
TEST_F(FrameContinueTest, ANewProjectMadeFromAnOpenedOneStoresTheUnitsItLists) {
    ASSERT_NO_FATAL_FAILURE(StoreFirstRun(20));
    ASSERT_NO_FATAL_FAILURE(Search()); // which closes beam1
    const std::string beam1 = m_scratch.File("Projects/beam1/beam1.dap");
    ASSERT_TRUE(platform::WritePrivateProfileString("ChannelParam", "CaseCount", "2", beam1));
    ASSERT_TRUE(platform::DeletePrivateProfileKey("ChannelParam", "CaseID2", beam1));
    for (const char* suffix : {".dat", ".stu"})
        std::filesystem::remove(UnitFile(8, suffix));
    platform::FlushProfileCache();

    AnswerFileDialog(beam1);
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    AnswerFileDialog(m_scratch.File("Projects/beam2"));
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    ASSERT_EQ(Start(), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(StopAfter(20));

    const std::string beam2 = m_scratch.File("Projects/beam2/beam2");
    EXPECT_EQ(platform::GetPrivateProfileInt("ChannelParam", "CaseCount", -1, beam2 + ".dap"), 2);
    const int total = platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, beam2 + ".dap");
    EXPECT_GE(total, 20);
    for (const int unit : {0, 1})
        EXPECT_EQ(static_cast<int>(ReadBlocks(beam2 + "_" + std::to_string(unit) + ".dat").size()), total)
            << "unit " << unit;
    for (const char* suffix : {".dat", ".stu"})
        EXPECT_FALSE(std::filesystem::exists(beam2 + "_8" + suffix)) << "a unit the project does not list";
}

} // namespace
