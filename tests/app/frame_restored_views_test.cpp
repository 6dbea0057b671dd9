// Windows a restarted program brings back from its layout before its cases
// are found: a bar window keeps its chosen bars through a restart before the
// search and shows them once 检测机箱 finds the cases; a history window's
// bands take the measured channels then.
#include "BarChannelChoice.h"
#include "FrameRunFixture.h"

#include "model/CaseTables.h"
#include "views/bar/BarViewWidget.h"
#include "views/history/HistoryViewWidget.h"

#include <vector>

namespace {

constexpr int ID_NEW_HISTORY = 32773;
constexpr int ID_NEW_BAR = 32881;

class FrameRestoredViewsTest : public FrameRunTest {
protected:
    // Ends the program and starts it again on the same folder; the cases
    // call the new instance, which has not searched for them yet.
    void Restart() {
        EndProgram(false);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitCasesConnected());
        ASSERT_EQ(g_nChannelCount, 0) << "no channel online before the search";
    }
};

TEST_F(FrameRestoredViewsTest, ABarWindowRestoredBeforeTheSearchShowsItsSavedBarsAfterIt) {
    // Channels of all three units: 0..31 and 128..143 are online.
    const std::vector<int> chosen = {2, 20, 129, 140};
    ASSERT_NO_FATAL_FAILURE(Search());
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR));
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ChooseBarChannels(*CBarViewWidget::BarViews().front(), chosen));

    // Closed again before any search, the program keeps the choice.
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);

    ASSERT_NO_FATAL_FAILURE(Search());
    CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
    EXPECT_EQ(bars.Model().BarIds(), chosen);

    // The history window titles its bands with the measured channels.
    const CHistoryViewModel& history = CHistoryViewWidget::HistoryViews().front()->Model();
    ASSERT_GT(g_nMeasChanCount, 0);
    for (int band = 0; band < std::min(history.m_nBandsPerPage, int(g_nMeasChanCount)); ++band)
        EXPECT_EQ(history.m_Bands[std::size_t(band)].nChannel, g_MeasChanList[band]) << "band " << band;
}

} // namespace
