// Sample marks: the ".mrk" file, the marks of a run (new or appended) and the
// list of mark labels.
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "project/SampleMarks.h"

namespace {

class SampleMarksTest : public ::testing::Test {
protected:
    // Flushes cached profile data, so reads of p.mrk cannot be answered from another test's cache.
    void SetUp() override { platform::FlushProfileCache(); }

    ProjectScratchFolder m_folder;
    // `m_folder` is declared first and so is built first, which means it exists when this path is
    // made.
    std::string m_path = m_folder.File("p.mrk");
};

TEST_F(SampleMarksTest, MarksAddedSavedAndReadBack) {
    CSampleMarkRecorder recorder;
    recorder.StartRun(m_path, false);
    recorder.BeginMark(12);
    ASSERT_EQ(recorder.AddSampleMark("a\r\nb"), 1);
    recorder.BeginMark(40);
    recorder.AddSampleMark("second");
    // A second mark on sample 40 joins the text already there with CR LF instead of adding a third
    // mark.
    recorder.BeginMark(40);
    recorder.AddSampleMark("same sample");

    EXPECT_EQ(platform::GetPrivateProfileString("SampleMarkInfo", "SampleMarkInfo12", "", m_path), "a||b");
    const CSampleMarkList marks = LoadSampleMarks(m_path);
    ASSERT_EQ(marks.GetCount(), 2);
    SampleMark mark;
    ASSERT_EQ(marks.GetAt(0, mark), 1);
    EXPECT_EQ(mark.nValue, 12);
    EXPECT_EQ(mark.strText, "a\r\nb");
    ASSERT_EQ(marks.GetAt(1, mark), 1);
    EXPECT_EQ(mark.nValue, 40);
    EXPECT_EQ(mark.strText, "second\r\nsame sample"); // one text a sample keeps both
    // A sample without a mark reads back as an empty text.
    EXPECT_EQ(ReadSampleMarkText(m_path, 99), "");
}

TEST_F(SampleMarksTest, NewRunStartsAgainButAnAppendedRunKeepsEarlierMarks) {
    WriteTextFile(m_path, "[SampleMark]\nSampleMarkCount=2\nSampleMark0=3\nSampleMark1=8\n");
    CSampleMarkRecorder appended;
    // Appending keeps marks 3 and 8 and adds 20 after them.
    appended.StartRun(m_path, true);
    appended.BeginMark(20);
    appended.AddSampleMark("third");
    EXPECT_EQ(ReadSampleMarkIndexes(m_path, GetSampleMarkCount(m_path)), (std::vector<int>{3, 8, 20}));

    CSampleMarkRecorder fresh;
    // A new run discards the earlier marks, leaving only the one added here.
    fresh.StartRun(m_path, false);
    fresh.BeginMark(1);
    fresh.AddSampleMark("x");
    EXPECT_EQ(GetSampleMarkCount(m_path), 1);
    EXPECT_EQ(ReadSampleMarkIndexes(m_path, 1), (std::vector<int>{1}));
}

TEST_F(SampleMarksTest, StoredTextsStayOnOneLineAndCountsAreBounded) {
    // With no text, nothing readable is stored for sample 5.
    SaveSampleMarks(m_path, 1, 5, nullptr);
    EXPECT_EQ(ReadSampleMarkText(m_path, 5), "");
    const std::string text = "x\ny\rz";
    // Each lone LF or CR becomes CR LF when read back, and a single key is written.
    SaveSampleMarks(m_path, 1, 5, &text);
    EXPECT_EQ(ReadSampleMarkText(m_path, 5), "x\r\ny\r\nz");
    EXPECT_EQ(platform::GetPrivateProfileKeys("SampleMarkInfo", m_path).size(), 1u);

    const std::string longText(300, 'q');
    SaveSampleMarks(m_path, 1, 6, &longText);
    // Stored texts are cut to 127 bytes.
    EXPECT_EQ(ReadSampleMarkText(m_path, 6).size(), 127u);

    // A label keeps the first 100 bytes of a longer text, never half a character.
    const struct {
        std::string stored, shown;
    } labels[] = {
        {std::string(100, 'a'), std::string(100, 'a')},
        {std::string(120, 'b'), std::string(100, 'b')},
        {std::string(99, 'c') + "中文", std::string(99, 'c')},
        {std::string(97, 'd') + "中文", std::string(97, 'd') + "中"},
    };
    for (const auto& label : labels) {
        SaveSampleMarks(m_path, 1, 6, &label.stored);
        SampleMark mark;
        ASSERT_EQ(LoadSampleMarks(m_path).GetAt(0, mark), 1);
        EXPECT_EQ(mark.strText, label.shown) << label.stored;
    }

    WriteTextFile(m_path, "[SampleMark]\nSampleMarkCount=-3\n");
    // A negative count reads as 0, and a huge one is capped at `MAX_SAMPLE_MARK_COUNT`.
    EXPECT_EQ(GetSampleMarkCount(m_path), 0);
    WriteTextFile(m_path, "[SampleMark]\nSampleMarkCount=2000000000\n");
    EXPECT_EQ(GetSampleMarkCount(m_path), MAX_SAMPLE_MARK_COUNT);
}

TEST(SampleMarkListTest, IndexesOutsideTheListAreRefused) {
    CSampleMarkList list;
    SampleMark a;
    a.nValue = 1;
    SampleMark b;
    b.nValue = 2;
    list.Add(a);
    list.Add(b);
    SampleMark out;
    out.nValue = 77;
    EXPECT_EQ(list.GetAt(2, out), 0);
    EXPECT_EQ(list.GetAt(-1, out), 0);
    // A refused read leaves `out` untouched.
    EXPECT_EQ(out.nValue, 77);
    EXPECT_EQ(list.SetAt(2, a), 0);
    // Removing index 0 shifts b down to index 0.
    list.RemoveAt(0);
    ASSERT_EQ(list.GetCount(), 1);
    ASSERT_EQ(list.GetAt(0, out), 1);
    EXPECT_EQ(out.nValue, 2);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
