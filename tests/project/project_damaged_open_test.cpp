// Opening a project whose files are damaged: the message names each file
// and says what was done, a damaged settings or data file is kept beside its
// place (the project would write over the one, the readers read noise from
// the other), a record cut at a data file's end is cut off, and the other
// cases' sets open: a case's missing data read as no value.
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "datafiles/AppTables.h"
#include "datafiles/DataFileAccess.h"
#include "platform/MessageBox.h"
#include "project/ControllerTableFile.h"
#include "project/ProjectHandler.h"

namespace {

constexpr int kSets = 20;

// Bytes no file of the project holds: zero bytes and no section line.
std::string Noise(std::size_t size) {
    std::string noise(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        noise[i] = char(i % 3 == 0 ? 0 : 0xA5);
    return noise;
}

class ProjectDamagedOpenTest : public ::testing::Test {
protected:
    // A project D of cases 3 and 7 (or the given cases) with kSets sets
    // stored, a virtual channel, a rosette group and a controller.
    void MakeProject(const std::vector<int>& cases = {3, 7}) {
        std::filesystem::remove_all(m_folder.File("projects"));
        ResetProjectGlobals(cases);
        m_project = m_folder.File("projects/D/D.dap");
        CProjectState state;
        state.m_strProgramFolder = m_folder.Path();
        state.m_VirtualChannels.resize(1);
        state.m_RosetteGroups = {RosetteGroupRecord{"R1", 0, {48, 49, -1, -1}, 1, 2, 0, 5.0f, -5.0f}};
        g_ChannelParams[48].nMeasureType = 0;
        g_ChannelParams[49].nMeasureType = 0;
        CProjectHandler writer(state, {});
        EXPECT_EQ(writer.PrepareProject(m_project), 1);
        EXPECT_EQ(SaveControllerTable(state.GetModuleInfoPath(), {ControllerRecord{"192.168.1.5", 1, 1, {}}}),
                  1);
        for (int unit : cases)
            WriteCaseRunFiles(state, unit, kSets, kSets);
        // The end of the run records its sets.
        platform::WritePrivateProfileString("SystemParam", "TotalDataCount", std::to_string(kSets),
                                            m_project);
        m_written = state;
        ResetProjectGlobals();
    }
    std::string File(const std::string& name) const { return m_folder.File("projects/D/" + name); }

    ProjectScratchFolder m_folder;
    std::string m_project;
    CProjectState m_written;
    platform::MessageBoxRecorder m_boxes;
};

TEST_F(ProjectDamagedOpenTest, EachDamagedFileIsNamedKeptAndLeftOutOfTheCount) {
    enum Damage { Garbage, Missing, Sparse, Longer, Shorter, CutRecord, OutOfStep };
    enum Kept { InPlace, SetAside, Trimmed };
    struct Case {
        const char* file;
        Damage damage;
        Kept kept;
        bool unit7Shown = true; // the sets show case 7's values (else no value)
        const char* alsoNamed = "";
        int trimmedSets = kSets; // the sets a trimmed file keeps
    };
    const Case cases[] = {
        {"D.sfc", Garbage, SetAside},
        {"D.rsc", Garbage, SetAside},
        {"D.PamNew", Garbage, SetAside},
        {"Module.ifo", Garbage, SetAside},
        {"D.zer", Garbage, SetAside},
        // One case's damaged or missing file leaves the other case's sets.
        {"D_7.dat", Garbage, SetAside, false},
        {"D_7.stu", Garbage, SetAside},
        {"D_7.dat", Missing, InPlace, false},
        {"D_3.stu", Missing, InPlace},
        // A file that lost its end: its sets after the end show no value.
        {"D_7.dat", Shorter, InPlace, false},
        {"D_3.stu", Shorter, InPlace},
        // A run killed in a write: the cut record is cut off.
        {"D_3.dat", CutRecord, Trimmed},
        // A sparse file far longer than the run (40 GB on the user's disk).
        {"D_3.dat", Sparse, InPlace},
        // After a crash one case holds 60 sets more than the other.
        {"D_7.dat", Longer, InPlace, true, "D_7.stu"},
        // A kill between a piece's two writes: case 7's data file holds 60
        // sets more, its status file 30; the data file is cut to the 30.
        {"D_7.dat", OutOfStep, Trimmed, true, "D_7.stu", kSets + 30},
    };
    const char* const projectFiles[] = {"D_3.dat", "D_3.stu", "D_7.dat",  "D_7.stu",
                                        "D.zer",   "D.sfc",   "D.PamNew", "Module.ifo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " damage " + std::to_string(c.damage));
        MakeProject();
        const std::size_t boxes = m_boxes.Records().size();
        const std::string path = File(c.file);
        std::string original;
        switch (c.damage) {
        case Garbage:
            original = Noise(700);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
            break;
        case Missing:
            std::filesystem::remove(path);
            break;
        case Sparse:
            std::filesystem::resize_file(path, std::uintmax_t(631612837) * 68);
            break;
        case Longer:
            WriteCaseRunFiles(m_written, 7, kSets + 60, kSets + 60);
            break;
        case Shorter:
            std::filesystem::resize_file(path, std::filesystem::file_size(path) / kSets * 5);
            break;
        case CutRecord:
            std::ofstream(path, std::ios::binary | std::ios::app) << std::string(30, '\x11');
            break;
        case OutOfStep:
            WriteCaseRunFiles(m_written, 7, kSets + 60, kSets + 30);
            break;
        }
        const std::int64_t size = platform::FileSize(path);

        CProjectState opened;
        CProjectHandler handler(opened, {});
        ASSERT_EQ(handler.OpenProjectData(m_project), 1);
        EXPECT_EQ(opened.m_nTotalDataCount, kSets);
        const auto records = m_boxes.Records();
        ASSERT_EQ(records.size(), boxes + 1) << "one message";
        const std::string text = records.back().text;
        EXPECT_EQ(records.back().caption, "打开数据提示");
        for (const char* file : projectFiles)
            EXPECT_EQ(text.find(File(file)) != std::string::npos,
                      File(file) == path || file == std::string(c.alsoNamed))
                << file << " is named only when it is the damaged one: " << text;
        switch (c.kept) {
        case SetAside:
            EXPECT_NE(text.find(path + ".bad"), std::string::npos) << text;
            EXPECT_EQ(ReadTextFile(path + ".bad"), original) << "the original is kept";
            break;
        case InPlace:
            EXPECT_EQ(platform::FileSize(path), size) << "the data files are left as they are";
            EXPECT_FALSE(platform::FileExists(path + ".bad"));
            break;
        case Trimmed:
            EXPECT_EQ(platform::FileSize(path), c.trimmedSets * 68);
            break;
        }

        // The last set as the views read it: case 3's values, and case 7's
        // or no value.
        const OnlineLayout layout = OnlineLayoutFromCaseTables();
        const CAppChannelTable channels;
        const CDataFileAccess access(layout, channels);
        ASSERT_EQ(layout.nCaseCount, 2);
        CaseSampleBlock frame[2];
        ASSERT_EQ(access.ReadFrame(opened.GetFilePath(".dat"), kSets - 1, frame), 1);
        EXPECT_EQ(frame[0].fValues[2], float((kSets - 1) * 16 + 2));
        EXPECT_EQ(frame[1].fValues[2], c.unit7Shown ? float((kSets - 1) * 16 + 2) : kNoValue);
        handler.CloseProject(); // writes the project's files again
        if (c.kept == SetAside)
            EXPECT_EQ(ReadTextFile(path + ".bad"), original) << "the original is still kept";
    }
}

// A case of the first version stores its module slot, not its unit number,
// in each block: its files are sound.
TEST_F(ProjectDamagedOpenTest, BlocksCarryingTheSlotOfAFirstVersionCaseAreSound) {
    MakeProject({3, 11});
    std::fstream data(File("D_11.dat"), std::ios::binary | std::ios::in | std::ios::out);
    const std::int32_t slot = 11 % 8;
    for (int k = 0; k < kSets; ++k) {
        data.seekp(std::streamoff(k) * 68);
        data.write(reinterpret_cast<const char*>(&slot), sizeof slot);
    }
    data.close();
    const std::size_t boxes = m_boxes.Records().size();
    CProjectState opened;
    CProjectHandler handler(opened, {});
    ASSERT_EQ(handler.OpenProjectData(m_project), 1);
    EXPECT_EQ(opened.m_nTotalDataCount, kSets);
    EXPECT_EQ(m_boxes.Records().size(), boxes) << m_boxes.Records().back().text;
    EXPECT_TRUE(platform::FileExists(File("D_11.dat")));
}

// A project that recorded its sets but lost every data file says so.
TEST_F(ProjectDamagedOpenTest, LostDataFilesAreNamedWhenTheProjectRecordedSets) {
    MakeProject();
    for (const char* file : {"D_3.dat", "D_3.stu", "D_7.dat", "D_7.stu"})
        std::filesystem::remove(File(file));
    CProjectState opened;
    CProjectHandler handler(opened, {});
    ASSERT_EQ(handler.OpenProjectData(m_project), 1);
    EXPECT_EQ(opened.m_nTotalDataCount, 0);
    ASSERT_FALSE(m_boxes.Records().empty());
    for (const char* file : {"D_3.dat", "D_3.stu", "D_7.dat", "D_7.stu"})
        EXPECT_NE(m_boxes.Records().back().text.find(File(file)), std::string::npos) << file;
}

} // namespace
