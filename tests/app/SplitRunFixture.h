// A continuous run of three simulated cases, at any shipped rate or 1 kHz,
// started from the menus into a project the storage rule names, which the
// rule splits every few seconds, or by size: what the tests of a case late
// or away across splits, and of splits at slow rates, share.
#pragma once

#include "FrameCommandIds.h"
#include "FrameThreeCaseFixture.h"
#include "ShippedRateLevels.h"
#include "SplitStore.h"

#include "datafiles/SampleFileFormat.h"
#include "model/StorageRule.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

class FrameSplitRunTest : public FrameThreeCaseTest {
protected:
    double Rate() const override { return 100.0; }
    const char* ExtraSettings() const override { return kShippedRateLevels; }
    // Below 10 Hz the cases stream at 10 Hz and every step-th sample is kept.
    double StreamRate() const override { return std::max(10.0, Rate()); }
    std::int64_t Step() const { return std::lround(StreamRate() / Rate()); }
    std::int64_t StreamSamples(double seconds) const {
        return static_cast<std::int64_t>(StreamRate() * seconds);
    }
    // The rule's split: every so many seconds, or by so many megabytes of a
    // unit's data file where a test gives them.
    virtual int SplitSeconds() const { return 0; }
    virtual int SplitMegabytes() const { return 0; }
    std::string Store() const { return m_scratch.File("Store"); }
    void PrepareProgram() override {
        if (SplitMegabytes() > 0)
            SaveSplitStorageRule(Store(), STORE_BY_SIZE_MB, SplitMegabytes());
        else
            SaveSplitStorageRule(Store(), STORE_BY_SECONDS, SplitSeconds());
    }
    const std::string& ProjectName() const { return m_frame->GetProjectState().m_strProjectName; }

    // 新建项目 takes the rule's first name; a continuous run from the menu,
    // until its first split unless told not to wait for it.
    void StartSplitRun(bool untilFirstSplit = true) {
        ASSERT_NO_FATAL_FAILURE(StartRunInFirstProject());
        if (untilFirstSplit)
            ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() == "Run_02"; }, 30000));
    }
    // The same, returning as the run starts in the rule's first project.
    void StartRunInFirstProject() {
        ASSERT_NO_FATAL_FAILURE(NewFirstProject());
        Control(ID_START_SAMPLE);
    }
    // 检测机箱, 新建项目 with the rule's first name, a continuous run set.
    void NewFirstProject() {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 4);
        UseVoltageConversion();
        m_frame->SetDeviceConnected(1);
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        ASSERT_EQ(ProjectName(), "Run_01");
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(Rate()));
    }

    // The projects in storage, read back in order as the files say: each
    // counts a set at least and every unit holds what it counts, and set k
    // of a project holds the run's moment of the sets before the project
    // and k, one kept sample apart (a set of no value aside; looseUnit's
    // within `loose` samples of it). Returns the sets of each project, and
    // the moment past the last set.
    std::vector<std::int64_t> ReadBackProjects(std::int64_t& end, int looseUnit = -1,
                                               std::int64_t loose = 0) {
        std::vector<std::int64_t> counts;
        std::int64_t first = -1; // the moment of the project's first set
        for (const std::string& project : ProjectsIn(Store())) {
            const std::int64_t recorded = RecordedSets(ProjectFileIn(Store(), project, ".dap"));
            counts.push_back(recorded);
            EXPECT_GT(recorded, 0) << project;
            for (const int unit : kCaseUnits) {
                const auto blocks = ReadBlocks(UnitFileIn(Store(), project, unit, ".dat"));
                EXPECT_EQ(static_cast<std::int64_t>(blocks.size()), recorded) << project << " unit " << unit;
                for (std::size_t k = 0; k < blocks.size(); ++k) {
                    if (IsSpecialValue(blocks[k].fValues[0]))
                        continue;
                    const std::int64_t n = SimulatedSampleIndex(blocks[k], unit, kZero, kScale);
                    const std::int64_t at = static_cast<std::int64_t>(k) * Step();
                    if (first < 0)
                        first = n - at;
                    if (std::llabs(n - first - at) > (unit == looseUnit ? loose : 0)) {
                        ADD_FAILURE() << project << " unit " << unit << " set " << k << ": sample " << n
                                      << " where " << first + at << " was due";
                        return counts;
                    }
                }
            }
            first += recorded * Step();
        }
        end = first;
        return counts;
    }
};
