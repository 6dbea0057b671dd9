// The run's per-unit files: created or appended to, written per set, and
// brought to equal length at the end of the run.
#include "SamplingFixture.h"

#include "datafiles/SampleFileFormat.h"
#include "model/SampleSettings.h"
#include "platform/Files.h"
#include "platform/Time.h"

namespace {

// Fixture for the per-unit file tests: a project named run in a fresh scratch folder, a control
// built on it, and two entries in the global case list, 4 and 9, which the tests then read back as
// the files run_4 and run_9.
class RunFilesTest : public ::testing::Test {
protected:
    RecordingHost host;
    RecordingFrame frame;
    std::unique_ptr<CSamplingControl> control;
    ScratchFolder scratch;
    // Members are initialised in declaration order, so scratch must stay declared above folder,
    // which takes its path.
    std::string folder = scratch.Path();

    void SetUp() override {
        platform::SetUiThread();
        // The case tables are global, so they are cleared here and again in TearDown; otherwise
        // one test's case list would carry into the next.
        ResetCaseTables();
        host.project.SetProjectFolderAndName(folder, "run");
        control = std::make_unique<CSamplingControl>(&host, frame.GetSafeHwnd());
        g_nCaseCount = 2;
        g_CaseList[0] = 4;
        g_CaseList[1] = 9;
    }
    void TearDown() override { ResetCaseTables(); }
    // The status record stored with set i: its own time and label.
    static SampleStatusRecord Status(int i) {
        SampleStatusRecord status{};
        // dtTime is an OLE date counted in days, so i / 86400.0 puts set i one second after set 0,
        // and each stored status can be told apart.
        status.dtTime = 46000.5 + i / 86400.0;
        // Labels start at one: set 0 gets L_1 and set 2 gets L_3.
        SetStatusLabel(status, "L_" + std::to_string(i + 1));
        return status;
    }
    std::string File(int unit, const char* extension) const {
        // For example, File(4, ".dat") gives folder + "/run_4.dat".
        return folder + "/run_" + std::to_string(unit) + extension;
    }
    // Writes count sets in which only the units listed have their files open.
    void Store(int count) {
        for (int i = 0; i < count; ++i) {
            const SampleStatusRecord status = Status(i);
            for (int unit : {4, 9}) {
                control->GetCurrentSet()[unit].nHeader = 1000 + i;
                control->GetCurrentSet()[unit].fValues[0] = static_cast<float>(i);
            }
            // The same current-set buffer is rewritten and stored on every pass.
            control->OnStoreSampleSet(&status, control->GetCurrentSet());
        }
    }
};

TEST_F(RunFilesTest, AFreshRunEmptiesTheFilesAndAnAppendingRunKeepsThem) {
    control->OnOpenSampleFiles();
    Store(2);
    control->OnCloseSampleFiles();
    // Two stored sets give 2 * 68 bytes in a .dat file and 2 * 32 in a .stu file, so each set adds
    // one 68-byte block and one 32-byte status record per unit.
    EXPECT_EQ(platform::FileSize(File(4, ".dat")), 2 * 68);
    EXPECT_EQ(platform::FileSize(File(9, ".stu")), 2 * 32);

    // With appending on, reopening keeps the two sets already stored, and one more set makes
    // three.
    host.project.m_bAppendData = true;
    control->OnOpenSampleFiles();
    Store(1);
    control->OnCloseSampleFiles();
    EXPECT_EQ(platform::FileSize(File(4, ".dat")), 3 * 68);
    EXPECT_TRUE(platform::FileExists(File(4, ".dat"))) << "closing keeps the files";

    // With appending off, opening empties the files again, even with no set stored.
    host.project.m_bAppendData = false;
    control->OnOpenSampleFiles();
    control->OnCloseSampleFiles();
    EXPECT_EQ(platform::FileSize(File(4, ".dat")), 0);
}

TEST_F(RunFilesTest, TheShorterUnitIsPaddedWithItsUnitNumberAndNoValues) {
    control->OnOpenSampleFiles();
    Store(3);
    control->OnCloseSampleFiles();
    // Unit 9 is cut back to its first set while unit 4 keeps three, so only unit 9 needs padding.
    std::filesystem::resize_file(File(9, ".dat"), 68);
    std::filesystem::resize_file(File(9, ".stu"), 32);

    std::int32_t count = 0;
    // The longest unit decides the count, here unit 4 with 3 sets.
    control->GetMaxUnitSampleCount(count);
    EXPECT_EQ(count, 3);
    host.project.m_nTotalDataCount = count;
    EXPECT_EQ(control->PadPerUnitFiles(), 1);
    control->EnsureSampleDataFiles();

    EXPECT_EQ(platform::FileSize(File(4, ".dat")), 3 * 68) << "the longest stays as it is";
    EXPECT_EQ(platform::FileSize(File(9, ".stu")), 3 * 32);
    std::ifstream file(File(9, ".dat"), std::ios::binary);
    CaseSampleBlock blocks[3];
    // read fails, and the assertion stops the test, if the file holds fewer than three whole
    // blocks.
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(blocks), sizeof blocks));
    EXPECT_EQ(blocks[0].nHeader, 9) << "a stored block is headed by its unit, not the set's word";
    // Block 0 is the set really stored for i = 0, so its first value is 0.
    EXPECT_EQ(blocks[0].fValues[0], 0.0f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(blocks[i].nHeader, 9);
        for (float v : blocks[i].fValues)
            EXPECT_EQ(v, kNoValue) << "never measured, never a number";
    }
    std::ifstream statusFile(File(9, ".stu"), std::ios::binary);
    SampleStatusRecord status[3];
    ASSERT_TRUE(statusFile.read(reinterpret_cast<char*>(status), sizeof status));
    // The sets the other unit holds keep its time and label in the padding.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(status[i].nStatus, 0) << i;
        EXPECT_EQ(status[i].dtTime, Status(i).dtTime) << i;
        EXPECT_EQ(StatusLabel(status[i]), "L_" + std::to_string(i + 1)) << i;
    }
    // A set no unit holds is stored now, with the run's label.
    SetSampleStatusText(host.project.m_SampleSettings, "RUN");
    const double before = platform::NowOleDate();
    // No unit holds a fourth set, so both units get a status record stamped with the current time
    // and the label set just above.
    ASSERT_TRUE(control->PadUnitFilesTo(4));
    for (int unit : {4, 9}) {
        std::ifstream padded(File(unit, ".stu"), std::ios::binary);
        // Skips the three existing 32-byte records to reach the fourth.
        padded.seekg(3 * 32);
        SampleStatusRecord last{};
        ASSERT_TRUE(padded.read(reinterpret_cast<char*>(&last), sizeof last)) << unit;
        EXPECT_EQ(last.nStatus, 0) << unit;
        // A time no earlier than before shows that the record was stamped during the call, not
        // copied from an earlier set.
        EXPECT_GE(last.dtTime, before) << unit;
        EXPECT_EQ(StatusLabel(last), "RUN") << unit;
    }
    EXPECT_EQ(platform::FileSize(folder + "/run.dat"), 0);
    EXPECT_EQ(platform::FileSize(folder + "/run.stu"), 0);
}

} // namespace
