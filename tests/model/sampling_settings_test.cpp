// The sampling settings sections of a project file: reader defaults, what
// survives a save and a load, and the display-precision map.
#include <gtest/gtest.h>

#include "model/SampleSettings.h"
#include "project/ProjectTestSupport.h"

namespace {

class SamplingSettingsTest : public ::testing::Test {
protected:
    // The precision map is cleared because LoadSystemParam fills it, and entries from an earlier
    // Load must not remain. Passing spectrum as false makes the reader skip the analysis keys.
    SampleSettings Load(const std::string& content, bool spectrum = true) {
        WriteTextFile(m_path, content);
        SampleSettings settings;
        m_precision.clear();
        LoadSystemParam(m_path, spectrum, settings, m_precision);
        return settings;
    }

    ProjectScratchFolder m_folder;
    // This relies on m_folder being declared before m_path, so the folder exists when its file
    // name is taken.
    std::string m_path = m_folder.File("p.dap");
    std::map<int, int> m_precision;
};

// A file without a SystemParam section gives every field the reader's default, and five default
// precision entries.
TEST_F(SamplingSettingsTest, MissingSectionTakesTheReaderDefaults) {
    const SampleSettings s = Load("[Other]\nx=1\n");
    EXPECT_EQ(s.nSampleMode, SAMPLE_MODE_SINGLE);
    EXPECT_EQ(s.nSampleInterval, 10);
    EXPECT_EQ(s.nTimerCount, 10);
    EXPECT_EQ(s.bSetTimerCount, 0);
    EXPECT_EQ(s.fSampleFreq, 0.0f);
    EXPECT_EQ(s.nAverageMode, 0);
    EXPECT_EQ(s.nAveragePointCount, 3);
    EXPECT_EQ(SampleStatusText(s), "采样状态1");
    EXPECT_EQ(s.nAnalysisBlockSize, 256);
    const std::map<int, int> defaults{{0, 0}, {1, 3}, {2, 3}, {3, 3}, {5, 3}};
    EXPECT_EQ(m_precision, defaults);
}

TEST_F(SamplingSettingsTest, SaveAndLoadKeepEveryStoredField) {
    SampleSettings out;
    out.nSampleMode = SAMPLE_MODE_CONTINUOUS;
    out.nSampleInterval = 7;
    out.nTimerCount = 42;
    out.bSetTimerCount = 1;
    SetSampleStatusText(out, "第二批");
    out.nSampleRate = 5;
    out.fSampleFreq = 2.5f;
    out.nAnalysisMode = 1;
    out.nAnalysisBlockSize = 1024;
    out.nSampleBlockSize = 512;
    out.nAverageMode = 1;
    out.nAveragePointCount = 16;
    out.bEliminateMaxMin = 1;
    StoredWithSampleSettings stored;
    stored.precision = {{4, 1}};
    SaveSystemParam(m_path, out, stored);
    // The profile cache is flushed between the save and the load, so the load does not depend on
    // what the save left cached.
    platform::FlushProfileCache();

    SampleSettings in;
    std::map<int, int> precision;
    LoadSystemParam(m_path, true, in, precision);
    EXPECT_EQ(in.nSampleMode, out.nSampleMode);
    EXPECT_EQ(in.nSampleInterval, 7);
    EXPECT_EQ(in.nTimerCount, 42);
    EXPECT_EQ(in.bSetTimerCount, 1);
    EXPECT_EQ(SampleStatusText(in), "第二批");
    EXPECT_EQ(in.nSampleRate, 5);
    EXPECT_EQ(in.fSampleFreq, 2.5f); // the fraction is kept
    EXPECT_EQ(in.nAnalysisMode, 1);
    EXPECT_EQ(in.nAnalysisBlockSize, 1024);
    EXPECT_EQ(in.nSampleBlockSize, 512);
    EXPECT_EQ(in.nAverageMode, 1);
    EXPECT_EQ(in.nAveragePointCount, 16);
    EXPECT_EQ(in.bEliminateMaxMin, 1);
    EXPECT_EQ(precision, (std::map<int, int>{{4, 1}})); // a single stored entry stays single
    // The time step is the reciprocal of the rate: 1 / 2.5 = 0.4.
    EXPECT_EQ(GetSampleTimeStep(in), 1.0 / 2.5f);

    // SampleFreq is written with its fraction only when it has one: 2.5 gives "2.5", but 30 gives
    // "30".
    EXPECT_EQ(platform::GetPrivateProfileString("SystemParam", "SampleFreq", "", m_path), "2.5");
    out.fSampleFreq = 30.0f;
    SaveSystemParam(m_path, out, stored);
    EXPECT_EQ(platform::GetPrivateProfileString("SystemParam", "SampleFreq", "", m_path), "30");
}

// Traced values: SetTimerCount=2 gives 0; EliminateMaxMin=5 gives 1; AveragePointCount=100000 is
// capped at 256; AnalysisBlockSize=-4 is raised to 1.
TEST_F(SamplingSettingsTest, ReaderRules) {
    SampleSettings s = Load("[SystemParam]\nSetTimerCount=2\nEliminateMaxMin=5\nAveragePointCount=100000\n"
                            "SampleStatus=一二三四五六七八九十壹贰\nAnalysisBlockSize=-4\n");
    EXPECT_EQ(s.bSetTimerCount, 0);       // only exactly 1 switches it on
    EXPECT_EQ(s.bEliminateMaxMin, 1);     // any non-zero value
    EXPECT_EQ(s.nAveragePointCount, 256); // a count is bounded before use
    EXPECT_EQ(s.nAnalysisBlockSize, 1);
    // Cut to the field's 22 GBK bytes at a character boundary.
    EXPECT_EQ(SampleStatusText(s), "一二三四五六七八九十壹");

    s = Load("[SystemParam]\nAnalysisMode=3\nAnalysisBlockSize=64\n", false);
    EXPECT_EQ(s.nAnalysisMode, 0); // the analysis keys are not read without the spectrum option
    EXPECT_EQ(s.nAnalysisBlockSize, 256);
}

TEST_F(SamplingSettingsTest, StoredWithSettingsRoundTripAndBounds) {
    StoredWithSampleSettings out;
    out.nMonitorCaseId = 3;
    out.nMonitorChanId = 9;
    out.bAutoTrigger = 0;
    out.fMonitorLevel = 1.25f;
    out.bStrainRefUsed = 1;
    out.nStrainRefChan = 77;
    out.bPerCaseFiles = 1;
    out.nControllerCount = 4;
    // Default sampling settings are saved together with the stored values, so only the stored
    // fields matter here.
    SaveSystemParam(m_path, SampleSettings{}, out);
    StoredWithSampleSettings in;
    LoadStoredWithSampleSettings(m_path, in);
    EXPECT_EQ(in.nMonitorCaseId, 3);
    EXPECT_EQ(in.nMonitorChanId, 9);
    EXPECT_EQ(in.bAutoTrigger, 0);
    // bMultiTrigger was never set on the saved side, yet it reads back as 1.
    EXPECT_EQ(in.bMultiTrigger, 1);
    EXPECT_EQ(in.fMonitorLevel, 1.25f);
    EXPECT_EQ(in.bStrainRefUsed, 1);
    EXPECT_EQ(in.nStrainRefChan, 77);
    EXPECT_EQ(in.bPerCaseFiles, 1);
    EXPECT_EQ(in.nControllerCount, 4);

    // The file is rewritten to hold only the controller section. An out-of-range controller count
    // is bounded to MAX_CONTROLLER_COUNT.
    WriteTextFile(m_path, "[ControllerModule]\nControllerNumber=9999\n");
    LoadStoredWithSampleSettings(m_path, in);
    EXPECT_EQ(in.nControllerCount, MAX_CONTROLLER_COUNT);
}

} // namespace
