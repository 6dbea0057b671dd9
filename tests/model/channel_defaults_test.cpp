// Channel defaults and the hardware-configuration correction against a
// description file, with channel types given by a test source.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ChannelModelTestSupport.h"
#include "model/ChannelDefaults.h"
#include "model/ChannelTypeSource.h"
#include "model/ValueConversion.h"
#include "platform/MessageBox.h"

namespace {

// Channel types by channel id; every other channel has type 0, sub-version 1.
class FakeTypeSource : public IChannelTypeSource {
public:
    // Channels missing from the map report type 0. The count check comes before operator[], so a
    // lookup never adds an entry to the map.
    int GetAcqChannelTypeID(int channel) override { return types.count(channel) ? types[channel] : 0; }
    // Every channel reports sub-version 1. A type section bound to another sub-version
    // (ChannelType006 asks for 3) therefore never applies to these channels.
    int GetChannelSubVersion(int channel) override { return 1; }
    std::map<int, int> types;
};

// Units are kept as GBK in the records. They are turned into UTF-8 here so they compare with the
// tests' UTF-8 literals.
std::string Unit(int id) {
    return platform::GbkToUtf8(g_ChannelParams[id].szUnit);
}

// The description file read by the correction. The general ranges are the four FullValue entries
// of SampleChanParams, levels 0 to 3. There is one bridge voltage of 10 with a count of 0. The
// type-5 section offers only measure type 5 and has its own two ranges, and the type-6 section is
// tied to sub-version 3.
const char* const DESCRIPTION = R"([SampleChanParams]
FullValueCount=4
FullValue0=1000,001
FullValue1=2000,002
FullValue2=20000,003
FullValue3=50000,004
[BridgeVoltage]
BridgeVoltageCount=0
BridgeVoltage0=10,010
[ChannelType005]
FullValueCount_Measure5=2
FullValue_Measure5_0=100,021
FullValue_Measure5_1=500,022
MeasureSelCount=1
MeasureSel0=5
[ChannelType006]
ACQSubVersion=3
FullValueCount=1
FullValue0=7,031
)";

class ChannelDefaultsTest : public ::testing::Test {
protected:
    // Each test starts from the factory records with the fake type source in place, and gets a
    // fresh description file in its own scratch folder.
    void SetUp() override {
        ResetChannelModel();
        SetChannelTypeSource(&m_types);
        m_path = m_folder.File("QV7416.INI");
        WriteIniFile(m_path, DESCRIPTION);
    }
    // Uninstalls the fake source so that nothing still points at this fixture member after the
    // fixture is destroyed.
    void TearDown() override { SetChannelTypeSource(nullptr); }

    // Runs the correction over case 0 and returns the messages it showed.
    std::vector<std::string> Correct(const std::string& path) {
        std::vector<std::string> messages;
        CHardwareParamCorrect correct(g_ChannelParams, g_ChannelState, path, 3);
        // The texts are gathered instead of being shown, so a test can count them.
        correct.SetMessageReporter([&](const std::string& text) { messages.push_back(text); });
        // Running the correction twice shows that a second pass changes nothing more, and that the
        // missing-file text is reported once, not once per pass.
        correct.CorrectAllChannels();
        correct.CorrectAllChannels();
        return messages;
    }

    FakeTypeSource m_types;
    ScratchFolder m_folder;
    std::string m_path;
};

// The factory record of channel 11 after ResetChannelModel, covering the parameter, state and
// alarm tables.
TEST_F(ChannelDefaultsTest, ResetGivesFactoryRecords) {
    const ChannelParamRecord& p = g_ChannelParams[11];
    EXPECT_EQ(p.nChannelId, 11);
    EXPECT_EQ(Unit(11), "με");
    EXPECT_EQ(platform::GbkToUtf8(p.szDescription), "描述12");
    EXPECT_EQ(p.bShown, 1);
    EXPECT_EQ(p.fReserved56, 10000.0f);
    EXPECT_EQ(p.nBridgeVoltage, 2);
    EXPECT_EQ(p.nBridgeType, 2);
    EXPECT_FLOAT_EQ(p.fPoissonRatio, 0.28f);
    EXPECT_FLOAT_EQ(p.fSensitivity, 0.001f); // 1 / (bridge factor 1 x 1000)
    EXPECT_FLOAT_EQ(p.fScaleDivisor, 0.001f);
    const ChannelStateRecord& s = g_ChannelState[11];
    EXPECT_EQ(s.fFullScale, 20.0f);
    EXPECT_EQ(s.nCompChannel, -1);
    EXPECT_EQ(s.fScale, 1.0f); // until the next recomputation
    // The strain factor is compared bit for bit through memcpy, not with a float tolerance.
    std::uint32_t bits;
    std::memcpy(&bits, &s.fStrainFactor, sizeof(bits));
    EXPECT_EQ(bits, 0x41055555u);
    EXPECT_EQ(g_AlarmTable[11].nChannelId, 11);
    EXPECT_EQ(g_AlarmTable[11].bEnabled, 0);
}

// Every case resets the records and then seeds compensation channel 9 and coefficient 3. The table
// therefore shows that only type 2 keeps the compensation channel and only type 0 keeps the
// coefficient; every other type resets them to -1 and 1.
TEST_F(ChannelDefaultsTest, MeasureTypeDefaults) {
    const struct {
        int type;
        const char* unit;
        float sensitivity;
        int compChannel;
        float coefficient;
    } cases[] = {
        {0, "με", 0.001f, -1, 3.0f}, {1, "με", 0.001f, -1, 1.0f},  {2, "℃", 0.001f, 9, 1.0f},
        {3, "℃", 0.001f, -1, 1.0f},  {4, "RPM", 0.001f, -1, 1.0f}, {5, "mV", 1.0f, -1, 1.0f},
        {6, "Ω", 1.0f, -1, 1.0f},    {20, "Ω", 0.001f, -1, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ResetChannelRecords();
        g_ChannelState[1].nCompChannel = 9;
        g_ChannelParams[1].fCoefficient = 3.0f;
        ApplyMeasureTypeDefaults(c.type, 1);
        EXPECT_EQ(Unit(1), c.unit);
        EXPECT_FLOAT_EQ(g_ChannelParams[1].fSensitivity, c.sensitivity);
        EXPECT_EQ(g_ChannelState[1].nCompChannel, c.compChannel);
        EXPECT_EQ(g_ChannelParams[1].fCoefficient, c.coefficient);
    }
    // These are the values from the last case, type 20: full scale 500 at level 1.
    EXPECT_EQ(g_ChannelState[1].fFullScale, 500.0f);
    EXPECT_EQ(g_ChannelState[1].nFullScaleLevel, 1);
}

// With no online case the correction changes nothing and says nothing. With case 0 online and an
// empty path, it reports the missing file and still leaves the value alone.
TEST_F(ChannelDefaultsTest, NothingIsCorrectedWithoutOnlineCasesOrWithoutFile) {
    g_ChannelState[0].fFullScale = 1.5f;
    EXPECT_TRUE(Correct(m_path).empty());
    EXPECT_EQ(g_ChannelState[0].fFullScale, 1.5f);

    SetOnlineCases({0});
    const std::vector<std::string> messages = Correct("");
    ASSERT_EQ(messages.size(), 1u); // once, not at every correction
    EXPECT_EQ(messages[0], "未查找到硬件配置文件，不能进行参数的正确性修正！");
    EXPECT_EQ(g_ChannelState[0].fFullScale, 1.5f);
}

// Without a reporter the missing-file text goes to an application message box with an exclamation
// icon. The icon is compared through the icon mask because the flags may hold other bits.
TEST_F(ChannelDefaultsTest, MissingFileMessageIsAnApplicationMessageBox) {
    platform::MessageBoxRecorder recorder;
    SetOnlineCases({0});
    CHardwareParamCorrect(g_ChannelParams, g_ChannelState, "", 3).CorrectAllChannels();
    const auto records = recorder.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, CHardwareParamCorrect::MSG_NO_DESCRIPTION_FILE);
    EXPECT_EQ(records[0].caption, "QV7416准静态应变测试采集系统");
    EXPECT_EQ(records[0].flags & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
}

// The fake gives these channels type 0 and the file has no ChannelType000 section, so the general
// list applies. For example, type 5 at level 3 falls back to level 0 (1000), and type 6 at level
// 7, past the four entries, also becomes level 0.
TEST_F(ChannelDefaultsTest, ChannelsWithoutTypeSectionTakeTheGeneralRanges) {
    SetOnlineCases({0});
    const struct {
        int type, level, displayType;
        int wantLevel;
        float wantFullScale;
        const char* wantUnit;
    } cases[] = {
        {0, 0, 0, 2, 20000.0f, "με"},                              // strain always at level 2
        {0, 3, 1, 2, 20000.0f, "MPa"},                             // strain shown as stress
        {5, 3, 0, 0, 1000.0f, "mV"},                               // voltage at level 2 or above falls back
        {5, 1, 0, 1, 2000.0f, "mV"},   {6, 7, 0, 0, 1000.0f, "Ω"}, // level past the list
        {20, 3, 0, 1, 500.0f, "Ω"},
    };
    for (int i = 0; i < 6; ++i) {
        g_ChannelParams[i].nMeasureType = cases[i].type;
        g_ChannelParams[i].nDisplayType = cases[i].displayType;
        g_ChannelState[i].nFullScaleLevel = cases[i].level;
    }
    Correct(m_path);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_ChannelState[i].nFullScaleLevel, cases[i].wantLevel);
        EXPECT_EQ(g_ChannelState[i].fFullScale, cases[i].wantFullScale);
        EXPECT_EQ(Unit(i), cases[i].wantUnit);
        EXPECT_EQ(g_ChannelParams[i].nBridgeVoltage, 10); // no bridge-voltage list: BridgeVoltage0
    }
}

// Channel 0 takes range 1 of section 5's own list (500). Channel 1 keeps type 6 and takes general
// level 3 (50000). Channel 2 ignores section 6 because of its sub-version, so it falls under the
// strain rule: level 2, 20000.
TEST_F(ChannelDefaultsTest, TypeSectionDecidesRangeAndAllowedType) {
    SetOnlineCases({0});
    m_types.types = {{0, 5}, {1, 5}, {2, 6}};
    g_ChannelParams[0].nMeasureType = 5;
    g_ChannelState[0].nFullScaleLevel = 1;
    g_ChannelParams[1].nMeasureType = 6; // no list for type 6 in section 5
    g_ChannelState[1].nFullScaleLevel = 3;
    g_ChannelState[2].nFullScaleLevel = 0; // section 6 is for sub-version 3 only
    Correct(m_path);
    EXPECT_EQ(g_ChannelState[0].fFullScale, 500.0f);
    EXPECT_EQ(g_ChannelState[0].nFullScaleLevel, 1);
    EXPECT_EQ(g_ChannelParams[1].nMeasureType, 6); // section 5 has no range for it: general rule
    EXPECT_EQ(g_ChannelState[1].fFullScale, 50000.0f);
    EXPECT_EQ(g_ChannelState[2].fFullScale, 20000.0f);
    EXPECT_EQ(g_ChannelState[2].nFullScaleLevel, 2);
}

TEST_F(ChannelDefaultsTest, TypeNotOfferedByTheHardwareBecomesTheFirstOffered) {
    // The rewritten file has no SampleChanParams section, its type-5 ranges come from plain
    // FullValue keys, and it has a bridge-voltage count of 2.
    WriteIniFile(m_path, "[ChannelType005]\nFullValueCount=2\nFullValue0=100,021\nFullValue1=500,022\n"
                         "MeasureSelCount=1\nMeasureSel0=5\n[BridgeVoltage]\nBridgeVoltageCount=2\n");
    SetOnlineCases({0});
    m_types.types = {{4, 5}};
    g_ChannelParams[4].nMeasureType = 0;
    g_ChannelParams[4].fCoefficient = 2.0f;
    g_ChannelParams[4].nBridgeVoltage = 5;
    // Level 9 is past section 5's two ranges, so it becomes level 0, which is 100.
    g_ChannelState[4].nFullScaleLevel = 9;
    Correct(m_path);
    EXPECT_EQ(g_ChannelParams[4].nMeasureType, 5);
    EXPECT_EQ(Unit(4), "mV");
    EXPECT_EQ(g_ChannelParams[4].fCoefficient, 1.0f);
    EXPECT_EQ(g_ChannelState[4].nFullScaleLevel, 0);
    EXPECT_EQ(g_ChannelState[4].fFullScale, 100.0f);
    EXPECT_EQ(g_ChannelParams[4].nBridgeVoltage, 5);  // a bridge-voltage list leaves it alone
    EXPECT_EQ(g_ChannelState[0].fFullScale, 5000.0f); // no ranges at all
}

// Without a bridge-voltage list the file's first bridge voltage is the
// instrument's; a file that names none (or none above 0 V) leaves each
// channel's own, so a strain channel keeps a divisor.
TEST_F(ChannelDefaultsTest, AFileWithoutABridgeVoltageLeavesTheChannelsOwn) {
    // Only a BridgeVoltage0 above 0 V replaces the channel's 5. A missing section, a count with no
    // entry, a zero value or a non-numeric value all leave 5 in place.
    const struct {
        const char* section;
        int want;
    } cases[] = {
        {"[BridgeVoltage]\nBridgeVoltageCount=0\nBridgeVoltage0=10,010\n", 10},
        {"", 5},
        {"[BridgeVoltage]\nBridgeVoltageCount=0\n", 5},
        {"[BridgeVoltage]\nBridgeVoltage0=0,000\n", 5},
        {"[BridgeVoltage]\nBridgeVoltage0=V,000\n", 5},
    };
    SetOnlineCases({0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        WriteIniFile(m_path,
                     std::string("[SampleChanParams]\nFullValueCount=1\nFullValue0=20,003\n") + c.section);
        g_ChannelParams[3].nBridgeVoltage = 5;
        Correct(m_path);
        EXPECT_EQ(g_ChannelParams[3].nBridgeVoltage, c.want);
        // The scale is recomputed from whatever bridge voltage is left, so a zero divisor would
        // show that the correction had cleared it.
        UpdateChannelScale(3);
        EXPECT_NE(g_ChannelParams[3].fScaleDivisor, 0.0f);
    }
}

} // namespace
