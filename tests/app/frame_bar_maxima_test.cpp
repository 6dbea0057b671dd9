// The bar views' maxima in a continuous run against two simulated cases
// while the window thread stalls: the bars are shown the newest set now and
// then, yet each maximum is the highest stored value of its channel since
// the window opened, after the stop and after the project is opened again.
// A new channel choice starts its maxima afresh; a start given up at its
// question leaves them.
#include "BarChannelChoice.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "datafiles/SampleFileFormat.h"
#include "model/ChannelNaming.h"
#include "model/GlobalDataLock.h"
#include "model/ValueConversion.h"
#include "views/bar/BarViewWidget.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace {

class FrameBarMaximaTest : public FrameRunTest {
protected:
    // Fast enough that a stall of the window thread outlasts the cases' queues.
    double StreamRate() const override { return 1000.0; }

    // The sets the run has stored so far, as its processing counts them.
    std::int64_t StoredSets() const { return m_frame->GetSampling().m_nRunStoredCount.load(); }

    // The highest engineering value of a channel over the stored sets from
    // the first on; -inf when none holds a value.
    float StoredMaximum(int channel, std::int64_t first) {
        auto [unit, unread] = m_run.try_emplace(channel / 16);
        if (unread)
            unit->second = ReadBlocks(m_frame->GetProjectState().GetCaseFilePath(channel / 16, ".dat"));
        const std::vector<CaseSampleBlock>& blocks = unit->second;
        float maximum = -std::numeric_limits<float>::infinity();
        for (std::size_t k = static_cast<std::size_t>(first); k < blocks.size(); ++k) {
            if (blocks[k].nHeader < 0)
                continue; // a sample the case never sent
            const auto value = static_cast<float>(ConvertBlockChannelValue(channel, blocks[k]));
            if (!IsNotAValue(value))
                maximum = std::max(maximum, value);
        }
        return maximum;
    }

    // Every bar of the view holds the highest stored value of its channel
    // since the set the view opened at, which lies between first and last.
    void ExpectStoredMaxima(const CBarViewModel& bars, std::int64_t first, std::int64_t last,
                            const char* when) {
        ASSERT_GE(bars.BarCount(), 48) << "every channel of the three units";
        for (int bar = 0; bar < bars.BarCount(); ++bar) {
            const int id = bars.BarId(bar);
            const float expected = StoredMaximum(id, first);
            // The view opened at a set the test knows only within a range: the
            // run's values repeat, and every set of that range leaves the same maximum.
            ASSERT_EQ(StoredMaximum(id, last), expected) << FormatChannelName(id);
            EXPECT_TRUE(bars.HasMaximum(bar)) << when << ": " << FormatChannelName(id);
            EXPECT_EQ(bars.Maximum(bar), expected) << when << ": " << FormatChannelName(id);
        }
    }

    // The project keeps the channels' divisor as their sensitivity: the
    // reopened project converts its stored values as the run did.
    static void UseUnitSensitivity() {
        for (int i = 0; i < g_nChannelCount; ++i)
            g_ChannelParams[g_ChannelList[i]].fSensitivity = 1.0f;
    }

    // A continuous run with one bar window opened before it, whose bars
    // have shown the run's values at least once (some value above low).
    CBarViewWidget& StartRunWithABarWindow(float low) {
        FindCasesAndPrepareProject();
        UseUnitSensitivity();
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(StreamRate()));
        EXPECT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
        CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
        EXPECT_EQ(bars.Model().BarId(0), 0);
        EXPECT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        EXPECT_TRUE(ProcessEventsUntil([&] { return StoredSets() >= 200 && bars.Model().Current(0) > low; }));
        return bars;
    }

    // Closes the project and opens it again with 打开项目.
    void ReopenProject() {
        const std::string project = m_frame->GetProjectState().GetFilePath(".dap");
        m_frame->GetProjectHandler().CloseProject();
        ASSERT_TRUE(CBarViewWidget::BarViews().empty());
        m_app->GetProjectFileDialog().SetChooser(
            [project](bool, const std::string&, const std::string&) { return project; });
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    }

    std::map<int, std::vector<CaseSampleBlock>> m_run;
};

// Before any set the bars show no value and no maximum: none is invented.
TEST_F(FrameBarMaximaTest, BeforeAnySetTheBarsShowNoValue) {
    FindCasesAndPrepareProject();
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    // The refresh the acquisition side sends outside a run.
    platform::SendMessage(m_frame->GetSafeHwnd(), platform::WM_USER + 1212, 0, 0);
    const CBarViewModel& bars = CBarViewWidget::BarViews().back()->Model();
    ASSERT_GT(bars.BarCount(), 0);
    for (int bar = 0; bar < bars.BarCount(); ++bar) {
        EXPECT_FALSE(bars.HasValue(bar)) << "bar " << bar;
        EXPECT_FALSE(bars.HasMaximum(bar)) << "bar " << bar;
        EXPECT_NE(bars.CurrentText(bar), "0.00") << "bar " << bar;
    }
}

TEST_F(FrameBarMaximaTest, TheMaximaAreThoseOfEveryStoredSetSinceTheWindowOpened) {
    FindCasesAndPrepareProject();
    UseUnitSensitivity();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(StreamRate()));
    // One window opened before the run, one during it.
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return StoredSets() >= 300; }));
    const std::int64_t beforeOpening = StoredSets();
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    const std::int64_t afterOpening = StoredSets();
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 2u);
    CBarViewModel& before = CBarViewWidget::BarViews()[0]->Model();
    CBarViewModel& during = CBarViewWidget::BarViews()[1]->Model();
    // The window thread is busy for three seconds, as while a dialog builds
    // its lists: the cases stream three thousand sets meanwhile.
    ProcessEventsUntil([] { return false; }, 300);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ProcessEventsUntil([] { return false; }, 500);
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_GT(m_frame->GetProjectState().m_nTotalDataCount, afterOpening + 2048)
        << "two of the values' cycles after the second window opened";

    ExpectStoredMaxima(before, 0, 0, "opened before the run");
    ExpectStoredMaxima(during, beforeOpening, afterOpening + 1, "opened during the run");
    // Channel 15 of every unit reads below zero: its maximum is below zero too.
    std::map<int, float> shown;
    for (int bar = 0; bar < before.BarCount(); ++bar) {
        shown[before.BarId(bar)] = before.Maximum(bar);
        if (before.BarId(bar) % 16 == 15) {
            EXPECT_LT(before.Maximum(bar), 0.0f) << FormatChannelName(before.BarId(bar));
        }
    }

    // Closed and opened again, the project's windows give back the maxima
    // as the layout file keeps them ("%f").
    const int barCount = before.BarCount();
    ReopenProject();
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 2u);
    for (CBarViewWidget* view : CBarViewWidget::BarViews()) {
        const CBarViewModel& bars = view->Model();
        ASSERT_EQ(bars.BarCount(), barCount);
        for (int bar = 0; bar < bars.BarCount(); ++bar) {
            const int id = bars.BarId(bar);
            const float kept = std::strtof(platform::Format("%f", double(shown.at(id))).c_str(), nullptr);
            EXPECT_TRUE(bars.HasMaximum(bar)) << FormatChannelName(id);
            EXPECT_EQ(bars.Maximum(bar), kept) << FormatChannelName(id);
        }
    }
}

// Channel 15 of each unit reads below zero all along, channel 0 above it:
// bars that change to those channels during a run show only their own
// values. The maxima stay when a start is given up at the append question,
// and come back with the reopened project.
TEST_F(FrameBarMaximaTest, ANewChoiceStartsItsMaximaAfreshAndAGivenUpStartKeepsThem) {
    CBarViewWidget& bars = StartRunWithABarWindow(0.0f);
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(bars.Model().Maximum(0), 0.0f);
    ChooseBarChannels(bars, {15, 143});
    const std::int64_t chosen = StoredSets();
    ASSERT_TRUE(ProcessEventsUntil([&] { return StoredSets() >= chosen + 200; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    std::vector<float> maxima;
    for (int bar = 0; bar < 2; ++bar) {
        ASSERT_TRUE(bars.Model().HasMaximum(bar)) << bar;
        EXPECT_LT(bars.Model().Maximum(bar), 0.0f) << FormatChannelName(bars.Model().BarId(bar));
        maxima.push_back(bars.Model().Maximum(bar));
    }

    m_boxes.QueueAnswer(platform::IDCANCEL);
    ASSERT_EQ(Start().size(), 1u) << "the append question";
    ASSERT_FALSE(IsRunActive());
    for (int bar = 0; bar < 2; ++bar) {
        EXPECT_TRUE(bars.Model().HasMaximum(bar)) << bar;
        EXPECT_EQ(bars.Model().Maximum(bar), maxima[std::size_t(bar)]) << bar;
    }

    ReopenProject();
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    const CBarViewModel& reopened = CBarViewWidget::BarViews().front()->Model();
    ASSERT_EQ(reopened.BarIds(), (std::vector<int>{15, 143}));
    for (int bar = 0; bar < 2; ++bar) {
        const float kept =
            std::strtof(platform::Format("%f", double(maxima[std::size_t(bar)])).c_str(), nullptr);
        EXPECT_TRUE(reopened.HasMaximum(bar)) << bar;
        EXPECT_EQ(reopened.Maximum(bar), kept) << bar;
    }
}

// Channel 0 of unit 0 reads a level the test writes (the first module of
// case 0 plays back a file), as the trigger tests do.
class FrameBarChoiceMaximaTest : public FrameBarMaximaTest {
protected:
    static constexpr std::int64_t kHighLevel = 20000;
    static constexpr std::int64_t kLowLevel = 0;

    GeneratorFollow Follow(int caseNo) const override {
        return FollowLevelFile(caseNo, m_scratch.File("bar-level"));
    }
    void PrepareProgram() override { SetLevel(kHighLevel); }
    // Channel 0 reads the level from now on.
    void SetLevel(std::int64_t level) const { WriteLevel(m_scratch.File("bar-level"), level); }
    // Channel 0's value in the newest set the acquisition converted.
    float LiveValueOfChannel0() {
        std::lock_guard<platform::CriticalSection> lock(g_csData);
        return m_frame->GetSampling().GetChannelValues()[0];
    }
};

// The window thread is held while channel 0 falls from its high level to
// its low one: the bars last saw it high, and the sets of the hold, high
// ones among them, are not yet handed to the bars. 选择测点 then chooses
// channel 0 afresh: its maximum is that of the sets from the choice on,
// neither the last set shown before it nor a set of the hold.
TEST_F(FrameBarChoiceMaximaTest, ANewChoiceTakesNoSetFromBeforeIt) {
    CBarViewWidget& bars = StartRunWithABarWindow(1.0f);
    ASSERT_FALSE(HasFailure());
    const float high = bars.Model().Current(0);

    // Held: only the acquisition goes on, and channel 0 falls meanwhile.
    SetLevel(kLowLevel);
    const auto held = [this](const std::function<bool()>& done) {
        for (int k = 0; k < 20000 && !done(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    ASSERT_TRUE(held([&] { return LiveValueOfChannel0() < 0.0f; }));
    const std::int64_t fallen = StoredSets();
    ASSERT_TRUE(held([&] { return StoredSets() >= fallen + 100; }));
    EXPECT_EQ(bars.Model().Current(0), high) << "the bars have not been shown a set of the hold";

    const std::int64_t beforeChoice = StoredSets();
    ChooseBarChannels(bars, {0, 143});
    const std::int64_t chosen = StoredSets();
    ASSERT_TRUE(ProcessEventsUntil([&] { return StoredSets() >= chosen + 200; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    ASSERT_LT(StoredMaximum(0, fallen), 0.0f) << "channel 0 stayed low from the hold on";
    for (int bar = 0; bar < 2; ++bar) {
        const int id = bars.Model().BarId(bar);
        ASSERT_TRUE(bars.Model().HasMaximum(bar)) << FormatChannelName(id);
        // The choice came between two stored sets the test knows.
        EXPECT_GE(bars.Model().Maximum(bar), StoredMaximum(id, chosen)) << FormatChannelName(id);
        EXPECT_LE(bars.Model().Maximum(bar), StoredMaximum(id, beforeChoice)) << FormatChannelName(id);
    }
}

} // namespace
