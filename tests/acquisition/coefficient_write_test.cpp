// Coefficient lists of the instrument description file and the writing of
// marked rows to the channel's case.
#include <gtest/gtest.h>

#include "acquisition/CoefficientWrite.h"
#include "acquisition/CommBase.h"
#include "model/ChannelModelTestSupport.h"
#include "model/InstrumentIni.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <bit>

namespace {

// The name is the text before the first comma. The code is read after the first "=", so
// "10,10V=010" gives 10 and "2,a=b=7" reads "b=7" as 0. With no "=", a range (requireEquals true)
// is refused, while a voltage reads the whole rest, so "2,002" gives 2. Text without a comma, or
// empty text, is refused.
TEST(CoefficientItem, ParsesNameAndCode) {
    struct Case {
        const char* value;
        bool requireEquals;
        bool ok;
        const char* name;
        int code;
    } cases[] = {
        {"5000,±5V=001", true, true, "5000", 1}, {"10,10V=010", false, true, "10", 10},
        {"500,±500mV,002", true, false, "", 0}, // a range needs its "="
        {"2,002", false, true, "2", 2},         // a voltage reads the whole rest
        {"2,a=b=7", true, true, "2", 0},        // after the first "=" only
        {"nocomma=3", false, false, "", 0},      {"", false, false, "", 0},
    };
    // Name and code are checked only for accepted items; the test sets no expectation for what a
    // refused item leaves in the entry.
    for (const Case& c : cases) {
        CoefficientEntry entry;
        EXPECT_EQ(ParseCoefficientItem(c.value, c.requireEquals, entry), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(entry.strName, c.name) << c.value;
            EXPECT_EQ(entry.nCode, c.code) << c.value;
        }
    }
}

// The shipped description file gives every range and voltage item the same
// code whether it is read by its last three digits or after its "=".
TEST(CoefficientItem, ShippedItemsAgreeWithTheCodeReader) {
    // The test reads the description file shipped in the source tree's data folder, not a scratch
    // copy.
    const std::string file = std::string(QV_SOURCE_DIR) + "/data/QV7416.INI";
    const struct {
        const char* section;
        const char* countKey;
        const char* itemFormat;
    } lists[] = {{"SampleChanParams", "FullValueCount", "FullValue%d"},
                 {"BridgeVoltage", "BridgeVoltageCount", "BridgeVoltage%d"},
                 {"ChannelType001", "FullValueCount", "FullValue%d"},
                 {"ChannelType001", "BridgeVoltageCount", "BridgeVoltage%d"},
                 {"ChannelType002", "FullValueCount", "FullValue%d"}};
    // Counts every item read across all five lists.
    int items = 0;
    for (const auto& list : lists) {
        const int count = platform::GetPrivateProfileInt(list.section, list.countKey, 0, file);
        for (int i = 0; i < count; ++i, ++items) {
            const std::string key = platform::Format(list.itemFormat, i);
            const std::string value = platform::GetPrivateProfileString(list.section, key, "", 128, file);
            CoefficientEntry entry;
            // Every shipped item is parsed with requireEquals set, so each must carry its "=". Its
            // code must equal what CInstrumentIni::ReadValueCode reads for the same section and
            // key.
            ASSERT_TRUE(ParseCoefficientItem(value, true, entry)) << list.section << " " << key;
            EXPECT_EQ(entry.nCode, CInstrumentIni::ReadValueCode(list.section, key, file))
                << list.section << " " << key;
        }
    }
    // Without this check, a file that is not found or has zero counts would run no iterations and
    // pass.
    EXPECT_GT(items, 0);
}

// Stands in for the hardware, with each coefficient a plain function of channel and code so a
// result can be traced. For example, full scale on channel 165 with code 23 gives 165 + 23/100 =
// 165.23, and a bridge voltage with code 32 gives 1 + 32/1000 = 1.032.
class FakeCoefficientSource : public ICoefficientSource {
public:
    // Type 7 and subversion 2 match [ChannelType007] and its ACQSubVersion=2 in kDescription, so
    // by default the type's own lists are read.
    int type = 7;
    int subVersion = 2;
    int GetAcqChannelTypeID(int) override { return type; }
    int GetChannelSubVersion(int) override { return subVersion; }
    float GetChannelFullCoief(int channel, int code) override { return float(channel) + code / 100.0f; }
    float GetChannelBrdgeVltCoief(int, int code) override { return 1.0f + code / 1000.0f; }
    // Only index 1 yields a current coefficient, 0.95.
    float GetChannelCurrentPulsCoief(int, int index) override { return index == 1 ? 0.95f : 0.0f; }
};

// Type 007 mixes good and bad items: FullValue1 has no "=" and BridgeVoltage1 has no comma. Type
// 009 has subversion 1 and zero counts, which exercises the fallback to the general sections.
const char* const kDescription = "[SampleChanParams]\r\n"
                                 "FullValueCount=2\r\n"
                                 "FullValue0=5000,a=001\r\n"
                                 "FullValue1=500,b=002\r\n"
                                 "[BridgeVoltage]\r\n"
                                 "BridgeVoltageCount=1\r\n"
                                 "BridgeVoltage0=2,2V=002\r\n"
                                 "[ChannelType007]\r\n"
                                 "ACQSubVersion=2\r\n"
                                 "FullValueCount=3\r\n"
                                 "FullValue0=50,x=021\r\n"
                                 "FullValue1=100,no code\r\n"
                                 "FullValue2=200,y=023\r\n"
                                 "BridgeVoltageCount=3\r\n"
                                 "BridgeVoltage0=1,031\r\n"
                                 "BridgeVoltage1=nocomma\r\n"
                                 "BridgeVoltage2=10,10V=032\r\n"
                                 "[ChannelType009]\r\n"
                                 "ACQSubVersion=1\r\n"
                                 "FullValueCount=0\r\n"
                                 "BridgeVoltageCount=0\r\n";

class CoefficientListTest : public ::testing::Test {
protected:
    // Each test writes kDescription anew as QV7416.INI, so a test that rewrites the file does not
    // affect the others.
    void SetUp() override {
        m_file = m_folder.File("QV7416.INI");
        WriteIniFile(m_file, kDescription);
    }
    // Reduces a list to its codes so two lists compare as plain vectors.
    static std::vector<int> Codes(const std::vector<CoefficientEntry>& list) {
        std::vector<int> codes;
        for (const CoefficientEntry& e : list)
            codes.push_back(e.nCode);
        return codes;
    }
    ScratchFolder m_folder;
    std::string m_file;
    FakeCoefficientSource m_source;
    ChannelCoefficients m_lists;
};

TEST_F(CoefficientListTest, TypeSectionListsWithTheHardwareCoefficients) {
    // Channel 165 with the default source selects type 7, subversion 2, so the [ChannelType007]
    // lists are used.
    RefreshChannelCoefficients(m_file, 165, m_source, m_lists);
    EXPECT_EQ(Codes(m_lists.full), (std::vector<int>{21, 23})) << "an item without '=' is left out";
    EXPECT_FLOAT_EQ(m_lists.full[1].fCoef, 165.23f);
    // BridgeVoltage0 "1,031" stays with code 31 because voltages are parsed without requiring "=".
    // "nocomma" is dropped.
    EXPECT_EQ(Codes(m_lists.bridge), (std::vector<int>{31, 32})) << "a voltage without '=' keeps its code";
    // The count keeps the file's BridgeVoltageCount of 3 even though only two items parsed.
    EXPECT_EQ(m_lists.nBridgeCount, 3);
    EXPECT_EQ(m_lists.BridgeRows(), 2) << "never more rows than entries";
    EXPECT_FLOAT_EQ(m_lists.bridge[1].fCoef, 1.032f);
    EXPECT_FLOAT_EQ(m_lists.current.fCoef, 0.95f);
}

TEST_F(CoefficientListTest, OtherSubVersionUsesTheGeneralLists) {
    // Subversion 1 no longer matches the type section's ACQSubVersion=2, so [SampleChanParams] and
    // [BridgeVoltage] are read instead.
    m_source.subVersion = 1;
    RefreshChannelCoefficients(m_file, 3, m_source, m_lists);
    EXPECT_EQ(Codes(m_lists.full), (std::vector<int>{1, 2}));
    EXPECT_EQ(Codes(m_lists.bridge), (std::vector<int>{2}));
}

TEST_F(CoefficientListTest, EmptyListsKeepRangesAndShowNoVoltages) {
    m_source.subVersion = 1;
    // Fills the lists from the general sections first, so the later refreshes have earlier
    // contents to keep.
    RefreshChannelCoefficients(m_file, 3, m_source, m_lists);
    // A type whose own counts are 0 falls back to the general lists.
    m_source.type = 9;
    RefreshChannelCoefficients(m_file, 3, m_source, m_lists);
    EXPECT_EQ(Codes(m_lists.full), (std::vector<int>{1, 2}));
    // The rewritten file lists no ranges and has no BridgeVoltage section. The full list keeps its
    // earlier codes, while the bridge list shows no rows.
    WriteIniFile(m_file, "[SampleChanParams]\r\nFullValueCount=0\r\n");
    RefreshChannelCoefficients(m_file, 3, m_source, m_lists);
    EXPECT_EQ(Codes(m_lists.full), (std::vector<int>{1, 2})) << "no ranges listed: the old ones stay";
    EXPECT_EQ(m_lists.BridgeRows(), 0);
}

// Records each coefficient sent. refuseAt is the index of the send to refuse by returning 0; with
// -1, no send is refused.
class RecordingComm : public CCommBase {
public:
    struct Sent {
        int channel, kind, code;
        std::int32_t value;
    };
    std::vector<Sent> sent;
    int refuseAt = -1;
    int SendCorrectionCoef(int channel, int kind, int code, std::int32_t value) override {
        if (int(sent.size()) == refuseAt)
            return 0;
        sent.push_back({channel, kind, code, value});
        return 1;
    }
};

TEST(CoefficientWriting, SendsMarkedRowsAsFloatBitsAndStopsAtARefusal) {
    // Only rows with both flags set are sent, here codes 1, 4 and 5. Each value goes out as the
    // float's bit pattern in an int32.
    const std::vector<CoefficientRow> rows = {{true, true, 1, 1.25f},
                                              {false, true, 2, 2.0f},
                                              {true, false, 3, 3.0f},
                                              {true, true, 4, 0.5f},
                                              {true, true, 5, 0.75f}};
    RecordingComm comm;
    int pauses = 0;
    EXPECT_EQ(WriteCoefficientRows(comm, 165, COEF_KIND_FULL_SCALE, rows, [&] { ++pauses; }), 1);
    ASSERT_EQ(comm.sent.size(), 3u);
    EXPECT_EQ(comm.sent[0].channel, 165) << "the global channel, so the driver finds its case";
    EXPECT_EQ(comm.sent[0].value, std::bit_cast<std::int32_t>(1.25f));
    EXPECT_EQ(comm.sent[1].code, 4);
    // Three sends with a pause only between each two give 2 pauses.
    EXPECT_EQ(pauses, 2) << "a pause between two coefficients";

    RecordingComm refusing;
    refusing.refuseAt = 1;
    // With refuseAt 1, the row with code 1 goes out and the row with code 4 is refused. The call
    // returns 0 and code 5 is never tried. An empty pause callback is accepted.
    EXPECT_EQ(WriteCoefficientRows(refusing, 5, COEF_KIND_BRIDGE_VOLTAGE, rows, {}), 0);
    EXPECT_EQ(refusing.sent.size(), 1u) << "nothing after the refused row";

    RecordingComm none;
    EXPECT_EQ(WriteCoefficientRows(none, 5, COEF_KIND_CURRENT, {{false, true, 1, 1.0f}}, {}), 1)
        << "nothing marked is a success";
    EXPECT_TRUE(none.sent.empty());

    // CCommBase itself serves as the transport here, and its SendCorrectionCoef refuses, so any
    // marked row makes the write fail.
    CCommBase serial; // the transports without coefficients refuse them
    EXPECT_EQ(WriteCoefficientRows(serial, 5, COEF_KIND_CURRENT, {{true, true, 1, 1.0f}}, {}), 0);
}

} // namespace
