// The docked bars of a frame that found two simulated cases, end to end: an
// edit or a paste in the channel bar reaches the channel-parameter file and
// the case of the edited module, and a timed start with a too short interval
// is refused before any run begins.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "PaintedTexts.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "model/ChannelNaming.h"
#include "model/GbkTextCut.h"
#include "model/ValueConversion.h"
#include "panels/bars/BarMessages.h"
#include "panels/bars/ChannelBarPages.h"
#include "panels/bars/ChannelParamBar.h"
#include "panels/bars/PictureTipComboBox.h"
#include "panels/bars/SampleBarRules.h"
#include "platform/Text.h"
#include "project/ChannelParamFile.h"
#include "project/OpenViewCounters.h"
#include "tooltip/PPToolTip.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/TableWorld.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"
#include "widgets/MSFlexGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr int COL_STRAIN_BRIDGE_MODE = 2;
constexpr int COL_STRAIN_BRIDGE_VOLTAGE = 3;

// Parameter download to a case: op 3, 14, module count, then per module
// its number and its channel count.
constexpr std::uint8_t kParamOp0 = 3;
constexpr std::uint8_t kParamOp1 = 14;

class FrameBarsE2eTest : public FrameRunTest {
protected:
    void SetUp() override {
        FrameRunTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::vector<std::size_t> beforeSearch = CommandCounts();
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 3);
        // The search ends by sending every channel's parameters to both
        // cases; an edit's own download is told apart only once those are in.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                const auto sent = ParamCommandsSince(beforeSearch);
                return std::all_of(sent.begin(), sent.end(), [](const auto& one) { return !one.empty(); });
            },
            30000))
            << "the search's parameter download never reached the cases";
        m_bar = qobject_cast<CChannelParamBar*>(m_frame->GetPane(IDR_PANE_CHANNEL_PARAM)->widget());
        ASSERT_NE(m_bar, nullptr);
        m_chnFile = m_frame->GetProjectState().GetProgramFilePath(".chn");
    }

    void ShowPage(int pageId) {
        m_frame->RefreshChannelParamBar();
        QTabBar* tabs = m_bar->GetTypeTabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == GetPageTabText(pageId)) {
                tabs->setCurrentIndex(i);
                return;
            }
        }
        FAIL() << "no tab for page " << pageId;
    }

    int RowOf(int channel) {
        const int row = ChannelBarRow(*m_bar, channel);
        if (row > 0)
            return row;
        ADD_FAILURE() << "channel " << channel << " is not on the page";
        return 1;
    }

    // Picks rows as a drag over the channel-name column does.
    void PickRows(int row, int rowSel, bool ctrl = false) {
        m_bar->GetGrid()->SelectRange(row, 1, rowSel, m_bar->GetGrid()->GetCols() - 1);
        m_bar->BeginCellEdit();
        m_bar->SetCtrlDown(ctrl);
        m_bar->OnRowSelection();
    }

    ChannelParamRecord FileRecord(int channel) const {
        std::ifstream in(m_chnFile, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(channel * sizeof(ChannelParamRecord)));
        ChannelParamRecord record{};
        in.read(reinterpret_cast<char*>(&record), sizeof record);
        EXPECT_TRUE(in.good()) << "no record of channel " << channel << " in " << m_chnFile;
        return record;
    }

    // The parameter downloads each case received after the first `from` commands.
    std::vector<std::vector<std::vector<std::uint8_t>>>
    ParamCommandsSince(const std::vector<std::size_t>& from) {
        std::vector<std::vector<std::vector<std::uint8_t>>> sent;
        for (std::size_t i = 0; i < m_simulators.size(); ++i) {
            const auto commands = m_simulators[i]->GetCommands();
            sent.emplace_back();
            for (std::size_t k = from[i]; k < commands.size(); ++k) {
                if (commands[k].size() > 3 && commands[k][0] == kParamOp0 && commands[k][1] == kParamOp1)
                    sent.back().push_back(commands[k]);
            }
        }
        return sent;
    }
    std::vector<std::size_t> CommandCounts() {
        std::vector<std::size_t> counts;
        for (const auto& simulator : m_simulators)
            counts.push_back(simulator->GetCommands().size());
        return counts;
    }

    // Every online channel starts from this zero; a balance waits for its end.
    static constexpr std::int32_t kOldZero = 777;
    void GiveAllChannelsTheOldZero() {
        for (int i = 0; i < g_nChannelCount; ++i)
            g_ChannelParams[g_ChannelList[i]].nZero = kOldZero;
    }
    bool WaitBalanceDone() {
        CSamplingControl& sampling = m_frame->GetSampling();
        return ProcessEventsUntil([&] { return !sampling.IsBalanceRunning() && !sampling.IsThreadRunning(); },
                                  20000);
    }
    // The channels whose zero is no longer the old one, with the project's
    // ".zer" holding each channel's zero.
    std::vector<int> ChangedZeros() {
        std::ifstream zer(m_frame->GetProjectState().GetFilePath(".zer"), std::ios::binary);
        std::vector<std::int32_t> stored(MAX_CHANNEL_COUNT);
        zer.read(reinterpret_cast<char*>(stored.data()), MAX_CHANNEL_COUNT * 4);
        EXPECT_TRUE(zer.good()) << "the project's balance file";
        std::vector<int> changed;
        for (int i = 0; i < g_nChannelCount; ++i) {
            const int id = g_ChannelList[i];
            EXPECT_EQ(stored[static_cast<std::size_t>(id)], g_ChannelParams[id].nZero) << "channel " << id;
            if (g_ChannelParams[id].nZero != kOldZero)
                changed.push_back(id);
        }
        return changed;
    }

    // The bar's single-channel balance of a channel, from its row's context menu.
    void BalanceFromTheBar(int channel) {
        ShowPage(PAGE_OVERVIEW);
        if (HasFatalFailure())
            return;
        m_bar->GetGrid()->SelectRange(RowOf(channel), 1, RowOf(channel), 1);
        m_bar->BeginCellEdit();
        std::unique_ptr<QMenu> menu(m_bar->CreateContextMenu());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().value(0)->text(),
                  QString::fromStdString("平衡" + FormatChannelName(channel) + "通道"));
        menu->actions()[0]->trigger();
        ASSERT_TRUE(WaitBalanceDone());
    }

    // The open table windows, front first: title and display mode (-1 for
    // a window that got no table).
    std::vector<std::pair<std::string, int>> TableWindows() {
        std::vector<std::pair<std::string, int>> tables;
        for (CChildFrame* child : m_frame->GetChildFramesFrontFirst()) {
            if (auto* view = qobject_cast<CTableView*>(child->GetActiveView()))
                tables.emplace_back(child->windowTitle().toStdString(),
                                    view->GetTable() != nullptr ? view->GetTable()->Data().m_nShowDataType
                                                                : -1);
        }
        return tables;
    }

    // Project p1 balanced with a measured-data table window open beside the
    // balance results, closed (its layout saved) and opened again.
    void BalanceCloseAndReopenP1() {
        const std::string project = m_scratch.File("Projects/p1/p1.dap");
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(project), 1);
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
        ASSERT_NO_FATAL_FAILURE(BalanceFromTheBar(kBalancedChannel));
        const std::vector<std::pair<std::string, int>> balanced = {
            {"[p1]表格数据_平衡结果", TABLE_BALANCE_VALUES}, {"[p1]表格数据_测量数据", TABLE_MEASURED}};
        ASSERT_EQ(TableWindows(), balanced);

        m_frame->GetProjectHandler().CloseProject();
        ASSERT_TRUE(TableWindows().empty());
        m_app->GetProjectFileDialog().SetChooser(
            [project](bool, const std::string&, const std::string&) { return project; });
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
        ASSERT_EQ(m_frame->GetProjectState().m_bBalanceStatus, 1);
    }
    static constexpr int kBalancedChannel = 4;

    std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    CChannelParamBar* m_bar = nullptr;
    std::string m_chnFile;
};

constexpr const char* kOverwriteQuestion = "\n此平衡操作将覆盖当前工程中的平衡结果，是否需要平衡?\n\n"
                                           "(可通过导出平衡结果,保存当前工程的平衡结果后,再进行此操作)";
constexpr const char* kClearDataQuestion =
    " \n当前工程中已采集的数据与平衡结果相关,\n\n平衡后,是否清空当前工程文件中已采集的数据 ? ";

// Each window of a reopened project shows what it was saved with, and the
// next balance brings the balance results to the front instead of opening
// another copy of them.
TEST_F(FrameBarsE2eTest, AReopenedProjectsBalanceResultsWindowKeepsItsKind) {
    ASSERT_NO_FATAL_FAILURE(BalanceCloseAndReopenP1());
    const std::vector<std::pair<std::string, int>> restored = TableWindows();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(std::set(restored.begin(), restored.end()),
              (std::set<std::pair<std::string, int>>{{"[p1]表格数据_平衡结果", TABLE_BALANCE_VALUES},
                                                     {"[p1]表格数据_测量数据", TABLE_MEASURED}}));

    m_boxes.QueueAnswer(platform::IDYES); // overwrite the project's balance
    m_boxes.QueueAnswer(platform::IDNO);  // keep the stored data
    ASSERT_NO_FATAL_FAILURE(BalanceFromTheBar(kBalancedChannel));

    const std::vector<std::pair<std::string, int>> after = TableWindows();
    ASSERT_EQ(after.size(), 2u) << "no second balance-results window";
    EXPECT_EQ(after.front(), std::make_pair(std::string("[p1]表格数据_平衡结果"), int(TABLE_BALANCE_VALUES)));
}

// The balance a reopened project holds counts as its result: a new balance
// asks before overwriting it, and a No leaves the project's balance file and
// the zeros as they were.
TEST_F(FrameBarsE2eTest, BalancingAReopenedBalancedProjectAsksBeforeOverwriting) {
    ASSERT_NO_FATAL_FAILURE(BalanceCloseAndReopenP1());
    const std::string zerFile = m_frame->GetProjectState().GetFilePath(".zer");
    const std::string zerBefore = ReadBytes(zerFile);
    ASSERT_FALSE(zerBefore.empty());
    GiveAllChannelsTheOldZero();
    const std::size_t boxesBefore = m_boxes.Records().size();

    m_boxes.QueueAnswer(platform::IDNO);
    ASSERT_NO_FATAL_FAILURE(BalanceFromTheBar(kBalancedChannel));

    const auto boxes = m_boxes.Records();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, kOverwriteQuestion);
    EXPECT_EQ(ReadBytes(zerFile), zerBefore);
    EXPECT_EQ(g_ChannelParams[kBalancedChannel].nZero, kOldZero);

    // Yes goes on to the stored-data question and balances.
    m_boxes.QueueAnswer(platform::IDYES);
    m_boxes.QueueAnswer(platform::IDNO);
    ASSERT_NO_FATAL_FAILURE(BalanceFromTheBar(kBalancedChannel));
    const auto asked = m_boxes.Records();
    ASSERT_EQ(asked.size(), boxesBefore + 3);
    EXPECT_EQ(asked[boxesBefore + 1].text, kOverwriteQuestion);
    EXPECT_EQ(asked[boxesBefore + 2].text, kClearDataQuestion);
    EXPECT_EQ(ChangedZeros(), std::vector<int>{kBalancedChannel});
}

TEST_F(FrameBarsE2eTest, TheBarsSingleChannelBalanceGivesOnlyThatChannelANewZero) {
    constexpr int kChannel = 21;
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    GiveAllChannelsTheOldZero();
    const std::size_t boxesBefore = m_boxes.Records().size();

    ASSERT_NO_FATAL_FAILURE(BalanceFromTheBar(kChannel));

    EXPECT_EQ(m_boxes.Records().size(), boxesBefore) << "one channel's balance asks nothing";
    EXPECT_EQ(ChangedZeros(), std::vector<int>{kChannel});
}

TEST_F(FrameBarsE2eTest, TheBalanceCommandBalancesTheRowsPickedInTheBar) {
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    ShowPage(PAGE_OVERVIEW);
    if (HasFatalFailure())
        return;
    GiveAllChannelsTheOldZero();
    PickRows(RowOf(4), RowOf(5));
    PickRows(RowOf(130), RowOf(130), true);
    m_boxes.QueueAnswer(platform::IDOK);

    ASSERT_TRUE(m_frame->RunCommand(ID_BALANCE));
    ASSERT_TRUE(WaitBalanceDone());

    EXPECT_EQ(m_boxes.Records().back().text, "是否对选取的通道进行平衡操作？");
    EXPECT_EQ(ChangedZeros(), (std::vector<int>{4, 5, 130}));
}

TEST_F(FrameBarsE2eTest, ABridgeVoltageEditReachesItsGroupTheFileAndItsModule) {
    // Channel 21: case 0, module 1, group 20..23; its neighbours keep theirs.
    constexpr int kChannel = 21;
    for (int c = 16; c < 28; ++c)
        g_ChannelParams[c].nMeasureType = MEASURE_STRAIN;
    ShowPage(PAGE_STRAIN);
    if (HasFatalFailure())
        return;
    const int before = g_ChannelParams[kChannel].nBridgeVoltage;

    m_bar->GetGrid()->SelectRange(RowOf(kChannel), COL_STRAIN_BRIDGE_VOLTAGE, RowOf(kChannel),
                                  COL_STRAIN_BRIDGE_VOLTAGE);
    m_bar->BeginCellEdit();
    // The text the voltage list would hand over; the frame's description
    // file offers no list here, so it is committed as the list would.
    const int volts = before == 10 ? 2 : 10;
    const std::string text = std::to_string(volts);
    const std::vector<std::size_t> from = CommandCounts();
    m_bar->CommitCellEdit(text, 0);

    for (int c = 16; c < 28; ++c) {
        const int expected = c >= 20 && c < 24 ? volts : before;
        EXPECT_EQ(g_ChannelParams[c].nBridgeVoltage, expected) << "channel " << c;
        EXPECT_EQ(FileRecord(c).nBridgeVoltage, expected) << "file record of channel " << c;
    }
    EXPECT_EQ(m_bar->GetGrid()->GetTextMatrix(RowOf(22), COL_STRAIN_BRIDGE_VOLTAGE), text);

    // One download to case 0 naming module 1 alone, with the group's four channels.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !ParamCommandsSince(from)[0].empty(); }, 30000));
    const auto sent = ParamCommandsSince(from);
    ASSERT_EQ(sent[0].size(), 1u);
    EXPECT_EQ(sent[0][0][2], 1) << "module count";
    EXPECT_EQ(sent[0][0][3], 1) << "module number";
    EXPECT_EQ(sent[0][0][4], 4) << "channel count";
    EXPECT_TRUE(sent[1].empty()) << "the other case is sent nothing";
}

TEST_F(FrameBarsE2eTest, PastingOneChannelOntoThreeRowsChangesTheirRecords) {
    // The source is in case 0; the targets span both cases.
    constexpr int kSource = 2;
    const std::vector<int> targets = {4, 5, 130};
    for (int c : {kSource, 3, 4, 5, 6, 129, 130})
        g_ChannelParams[c].nMeasureType = MEASURE_STRAIN;
    g_ChannelParams[kSource].fGaugeFactor = 2.15f;
    g_ChannelParams[kSource].fPoissonRatio = 0.3f;
    ShowPage(PAGE_STRAIN);
    if (HasFatalFailure())
        return;
    const ChannelParamRecord untouched = g_ChannelParams[6];

    PickRows(RowOf(kSource), RowOf(kSource));
    m_bar->OnCopy();
    PickRows(RowOf(4), RowOf(5));
    PickRows(RowOf(130), RowOf(130), true);
    ASSERT_EQ(m_bar->GetSelectedRows().size(), 3u);
    const std::size_t boxesBefore = m_boxes.Records().size();
    const std::vector<std::size_t> from = CommandCounts();
    m_bar->OnPaste();
    EXPECT_EQ(m_boxes.Records().size(), boxesBefore) << "a valid paste asks nothing";

    for (int c : targets) {
        for (const ChannelParamRecord& record : {g_ChannelParams[c], FileRecord(c)}) {
            EXPECT_EQ(record.nChannelId, c);
            EXPECT_EQ(record.fGaugeFactor, 2.15f) << "channel " << c;
            EXPECT_EQ(record.fPoissonRatio, 0.3f) << "channel " << c;
        }
    }
    EXPECT_EQ(g_ChannelParams[6].fGaugeFactor, untouched.fGaugeFactor) << "an unpicked row keeps its record";
    // Each case is sent its own targets.
    ProcessEventsUntil([&] {
        const auto sent = ParamCommandsSince(from);
        return !sent[0].empty() && !sent[1].empty();
    });
    const auto sent = ParamCommandsSince(from);
    ASSERT_EQ(sent[0].size(), 1u);
    EXPECT_EQ(sent[0][0][3], 0) << "module of channels 4 and 5";
    EXPECT_EQ(sent[0][0][4], 2) << "channel count";
    ASSERT_EQ(sent[1].size(), 1u);
    EXPECT_EQ(sent[1][0][4], 1) << "channel count";
}

TEST_F(FrameBarsE2eTest, ATimedStartBelowTheShortestIntervalIsRefused) {
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    SetRunSettings(SAMPLE_MODE_TIMED, MIN_SAMPLE_INTERVAL - 1, 3);
    const std::size_t boxesBefore = m_boxes.Records().size();

    m_frame->RunCommand(ID_START_SAMPLE);

    const auto boxes = m_boxes.Records();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, platform::Format(MSG_INTERVAL_TOO_SMALL, MIN_SAMPLE_INTERVAL));
    EXPECT_FALSE(IsRunActive());
    EXPECT_FALSE(m_frame->GetSampling().IsThreadRunning());
    EXPECT_EQ(m_frame->GetSampling().m_nRunSampleCount.load(), 0);
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 0);
    for (const auto& simulator : m_simulators)
        EXPECT_FALSE(simulator->IsStreaming());
    EXPECT_TRUE(m_frame->QueryCommandState(ID_START_SAMPLE).m_bEnabled) << "the frame is still ready";
}

} // namespace

// The tip windows on the screen.
static std::vector<CPPToolTip*> VisibleTips() {
    std::vector<CPPToolTip*> tips;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<CPPToolTip*>(w);
        if (tip != nullptr && tip->isVisible())
            tips.push_back(tip);
    }
    return tips;
}

// Whether a tip window shows a drawing of the bridge (its gauges are blue).
static bool ShowsBridgePicture(CPPToolTip* tip) {
    const QImage image = tip->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 60 && c.green() < 120)
                return true;
        }
    return false;
}

// A program whose description file lists the bridge input modes.
class FrameBridgeTipE2eTest : public FrameBarsE2eTest {
protected:
    const char* ExtraSettings() const override {
        return "[BridgeInputMode]\nInputModeCount=4\nInputMode0=M1,quarter 120,000\nInputMode1=M1b,quarter "
               "350,001\n"
               "InputMode2=M2,quarter common,002\nInputMode3=M3,half Poisson,003\n";
    }
};

TEST_F(FrameBridgeTipE2eTest, TheBridgeModeListShowsTheHighlightedModesPictureBesideIt) {
    constexpr int kChannel = 21;
    for (int c = 16; c < 28; ++c)
        g_ChannelParams[c].nMeasureType = MEASURE_STRAIN;
    g_ChannelParams[kChannel].nBridgeType = 0;
    ShowPage(PAGE_STRAIN);
    if (HasFatalFailure())
        return;
    CPictureTipComboBox* combo = m_bar->GetCombo();
    auto openList = [&](int column) {
        m_bar->GetGrid()->SelectRange(RowOf(kChannel), column, RowOf(kChannel), column);
        m_bar->BeginCellEdit();
        combo->showPopup();
        QApplication::processEvents();
    };

    openList(COL_STRAIN_BRIDGE_MODE);
    ASSERT_GT(combo->GetPictureCount(), 2);
    std::vector<CPPToolTip*> tips = VisibleTips();
    ASSERT_EQ(tips.size(), 1u);
    CPPToolTip* tip = tips[0];
    EXPECT_FALSE(tip->isActiveWindow());
    EXPECT_NE(tip->GetText().find("<bmp idres=225>"), std::string::npos);
    EXPECT_TRUE(ShowsBridgePicture(tip));
    // Right of the box's lower-right corner, its anchor on its left side at
    // that corner, the whole tip kept on the screen.
    const QPoint corner = combo->mapToGlobal(combo->rect().bottomRight() + QPoint(1, 1));
    EXPECT_EQ(tip->x(), corner.x());
    EXPECT_GE(tip->GetAnchorDirection(), 32);
    EXPECT_LE(tip->GetAnchorDirection(), 34);
    const QRect screen = QApplication::primaryScreen()->virtualGeometry();
    EXPECT_LE(tip->y() + tip->GetPlacement().window.Height(), screen.bottom() + 1);

    // Moving the highlight changes the picture.
    combo->view()->setCurrentIndex(combo->model()->index(2, 0));
    QApplication::processEvents();
    tips = VisibleTips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_NE(tips[0]->GetText().find("<bmp idres=226>"), std::string::npos);

    // A choice removes the window; the next opening makes it again.
    combo->hidePopup();
    emit combo->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(combo->GetToolTip(), nullptr);
    EXPECT_TRUE(VisibleTips().empty());
    EXPECT_EQ(g_ChannelParams[kChannel].nBridgeType, 2);
    openList(COL_STRAIN_BRIDGE_MODE);
    ASSERT_EQ(VisibleTips().size(), 1u);
    EXPECT_NE(VisibleTips()[0]->GetText().find("<bmp idres=226>"), std::string::npos);

    // A tab change (to the overview page) removes it too.
    combo->hidePopup();
    m_bar->GetTypeTabs()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(combo->GetToolTip(), nullptr);
    EXPECT_TRUE(VisibleTips().empty());

    // A list without pictures (the measurement types) shows none.
    openList(1);
    EXPECT_EQ(combo->GetPictureCount(), 0);
    EXPECT_TRUE(VisibleTips().empty());
    combo->hidePopup();
}

TEST_F(FrameBarsE2eTest, TheAddMarkButtonShowsItsTipAndPrompt) {
    QAction* action = m_frame->GetAction(ID_ADD_SAMPLE_MARK);
    ASSERT_NE(action, nullptr);
    QToolButton* button = nullptr;
    for (QToolBar* bar : m_frame->findChildren<QToolBar*>())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8("添加采样标记"));
    EXPECT_EQ(action->statusTip(), QString::fromUtf8("采样过程中给信号做标记"));
}

// A program whose description file lists the voltage ranges.
class FrameBarsRangeE2eTest : public FrameBarsE2eTest {
protected:
    const char* ExtraSettings() const override {
        return "[SampleChanParams]\nFullValueCount=4\nFullValue0=5000,5V=001\nFullValue1=500,500mV=002\n"
               "FullValue2=20,20mV=003\nFullValue3=5,5mV=004\n";
    }
};

// With no stored data open, a range edit reaches the open curve and history
// views' channel settings, and a description edit the table view's rows.
TEST_F(FrameBarsRangeE2eTest, ChannelEditsReachTheOpenViewsWithoutStoredData) {
    constexpr int kChannel = 21;
    constexpr int COL_VOLTAGE_RANGE = 2;
    constexpr int COL_OVERVIEW_DESCRIPTION = 2;
    for (int c = 16; c < 28; ++c)
        g_ChannelParams[c].nMeasureType = MEASURE_VOLTAGE;
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    const int state = m_frame->GetProjectState().m_nProjectState;
    ASSERT_TRUE(state != PROJECT_OPENED && state != PROJECT_CONFIRMED) << "no stored data";
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
    CTableView* table = m_frame->GetActiveTableView();
    ASSERT_NE(table, nullptr);

    ShowPage(PAGE_VOLTAGE);
    if (HasFatalFailure())
        return;
    const float before = g_ChannelState[kChannel].fFullScale;
    m_bar->GetGrid()->SelectRange(RowOf(kChannel), COL_VOLTAGE_RANGE, RowOf(kChannel), COL_VOLTAGE_RANGE);
    m_bar->BeginCellEdit();
    m_bar->CommitCellEdit(before == 500.0f ? "5V" : "500mV", before == 500.0f ? 0 : 1);
    const float range = g_ChannelState[kChannel].fFullScale;
    ASSERT_NE(range, before);
    EXPECT_EQ(curve.World().channels[kChannel].fRange, range);
    EXPECT_EQ(history.World().channels[kChannel].fRange, range);

    ShowPage(PAGE_OVERVIEW);
    if (HasFatalFailure())
        return;
    m_bar->GetGrid()->SelectRange(RowOf(kChannel), COL_OVERVIEW_DESCRIPTION, RowOf(kChannel),
                                  COL_OVERVIEW_DESCRIPTION);
    m_bar->BeginCellEdit();
    m_bar->CommitCellEdit("东梁跨中", 0);
    EXPECT_EQ(table->GetWorld().Channel(kChannel).strDescription, "东梁跨中");
}

namespace {

constexpr int COL_OVERVIEW_TYPE = 1;
constexpr int COL_OVERVIEW_DESCRIPTION = 2;
constexpr int COL_VOLTAGE_RANGE = 2;
constexpr int COL_STRAIN_RANGE = 4;

// An edit of one cell of the channel bar, committed as its editor does.
class FrameChannelEditViewsTest : public FrameBarsRangeE2eTest {
protected:
    // The cases' modules are strain modules whose strain channels have ranges
    // of their own; the description file names no bridge voltage.
    const char* ExtraSettings() const override {
        static const std::string settings =
            std::string(FrameBarsRangeE2eTest::ExtraSettings()) +
            "[ChannelType003]\nFullValueCount_Measure0=3\n"
            "FullValue_Measure0_0=20,20mV=003\nFullValue_Measure0_1=5,5mV=004\n"
            "FullValue_Measure0_2=2,2mV=005\n";
        return settings.c_str();
    }
    void CommitCell(int pageId, int channel, int column, const std::string& text, int listIndex) {
        ShowPage(pageId);
        if (HasFatalFailure())
            return;
        const int row = RowOf(channel);
        m_bar->GetGrid()->SelectRange(row, column, row, column);
        m_bar->BeginCellEdit();
        m_bar->CommitCellEdit(text, listIndex);
    }
    static std::string UnitOf(int channel) {
        const char* unit = g_ChannelParams[channel].szUnit;
        return platform::GbkToUtf8(std::string(unit, strnlen(unit, sizeof g_ChannelParams[channel].szUnit)));
    }
};

// Without stored data, a description and a measurement-type edit on the
// channel bar are drawn at once by the open curve and history windows: the
// channel's label and its unit as they are now.
TEST_F(FrameChannelEditViewsTest, TheOpenCurveAndHistoryWindowsDrawAChannelEditAtOnce) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    const int state = m_frame->GetProjectState().m_nProjectState;
    ASSERT_TRUE(state != PROJECT_OPENED && state != PROJECT_CONFIRMED) << "no stored data";
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
    const int channel = curve.Model().CurveChannel(0);
    ASSERT_EQ(history.Model().m_Bands[0].nChannel, channel);
    const std::string name = FormatChannelName(channel);

    for (const char* description : {"描述1", "DescA"}) {
        ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_OVERVIEW, channel, COL_OVERVIEW_DESCRIPTION, description, 0));
        const std::string label = name + "[" + description + "]";
        EXPECT_EQ(PaintedTexts(curve, kFontChannelId), std::vector<std::string>{label}) << "curve window";
        EXPECT_TRUE(PaintsText(PaintedTexts(history, kFontChannelId), label)) << "history window";
    }
    EXPECT_FALSE(PaintsText(PaintedTexts(history, kFontChannelId), name + "[描述1]"));

    for (const char* type : {"应变应力", "电压测量"}) {
        ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_OVERVIEW, channel, COL_OVERVIEW_TYPE, type, 0));
        const std::string unit = UnitOf(channel);
        ASSERT_FALSE(unit.empty()) << type;
        EXPECT_EQ(PaintedTexts(curve, kFontUnitY), std::vector<std::string>{unit}) << type;
        EXPECT_TRUE(PaintsText(PaintedTexts(history, kFontUnitY), unit)) << type;
    }
    EXPECT_NE(UnitOf(channel), "με");
}

// The message that tells the frame a description was edited reaches the
// open curve windows beside the key-point watch, which follows it too: a
// second handler of a message never replaces the first.
TEST_F(FrameChannelEditViewsTest, ADescriptionMessageReachesTheViewsBesideTheKeyPointWatch) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
    const int channel = curve.Model().CurveChannel(0);
    for (const char* description : {"东梁跨中", "DescB"}) {
        StoreGbkField(g_ChannelParams[channel].szDescription, sizeof g_ChannelParams[channel].szDescription,
                      description);
        m_frame->WindowProc(WM_BAR_DESCRIPTIONS_CHANGED, 0, 0);
        EXPECT_EQ(PaintedTexts(curve, kFontChannelId),
                  std::vector<std::string>{FormatChannelName(channel) + "[" + description + "]"});
    }
}

// A range edit rescales every open curve window to +- the largest range of
// its channels in their unit; the scale stays through a run.
TEST_F(FrameChannelEditViewsTest, ARangeEditRescalesTheOpenCurveWindows) {
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 2u);
    const int channel = CCurveViewWidget::CurveViews().front()->Model().CurveChannel(0);
    for (CCurveViewWidget* curve : CCurveViewWidget::CurveViews())
        ASSERT_DOUBLE_EQ(TopScaleLabel(*curve), 50000.0) << "a new window's scale";
    ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_OVERVIEW, channel, COL_OVERVIEW_TYPE, "电压测量", 0));

    for (const bool toSmall : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(
            CommitCell(PAGE_VOLTAGE, channel, COL_VOLTAGE_RANGE, toSmall ? "500mV" : "5V", toSmall ? 1 : 0));
        ASSERT_EQ(g_ChannelState[channel].fFullScale, toSmall ? 500.0f : 5000.0f);
        const double range = std::fabs(ConvertFullScaleToValue(channel, g_ChannelState[channel].fFullScale));
        ASSERT_GT(range, 0.0);
        for (CCurveViewWidget* curve : CCurveViewWidget::CurveViews()) {
            EXPECT_DOUBLE_EQ(TopScaleLabel(*curve), range) << "range " << range;
            EXPECT_EQ(PaintedTexts(*curve, kFontUnitY), std::vector<std::string>{UnitOf(channel)});
        }
    }
    ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_VOLTAGE, channel, COL_VOLTAGE_RANGE, "500mV", 1));
    const double range = std::fabs(ConvertFullScaleToValue(channel, 500.0f));
    StoreTimedRun(3);
    for (CCurveViewWidget* curve : CCurveViewWidget::CurveViews())
        EXPECT_DOUBLE_EQ(TopScaleLabel(*curve), range) << "after a run";
}

// Right after a continuous run, a measurement-type switch on the channel bar
// resets the run (the next start does not append to it) while the table
// window goes on showing the stored run, as after opening the project: its
// last set with its time, and 首批数据 its first.
TEST_F(FrameChannelEditViewsTest, ATypeSwitchAfterARunKeepsTheTableOnTheStoredRun) {
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    ASSERT_EQ(CTableViewWidget::TableViews().size(), 1u);
    const CTableData& data = CTableViewWidget::TableViews().front()->Data();
    // Channel 0's cell and those of the unit's other channels, and the status line.
    const auto shown = [&data] {
        std::vector<std::string> texts{data.m_strStatus};
        for (int ch = 0; ch < 16; ++ch)
            texts.push_back(
                data.m_grid.At(data.ValueRowOfGroup(data.RowGroup(0, ch)), ch % data.ColumnsPerRow() + 1)
                    .text);
        return texts;
    };
    // The status line names a set's time.
    const auto timed = [](const std::string& status) {
        const std::string label = "采样时间: ";
        const std::size_t at = status.find(label);
        return at != std::string::npos && status.size() > at + label.size() &&
               status[at + label.size()] != ' ';
    };
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= 50; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const int stored = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GE(stored, 50);
    const std::vector<std::string> lastSet = shown();
    ASSERT_TRUE(timed(lastSet[0])) << lastSet[0];

    const int channel = 0;
    const char* type = g_ChannelParams[channel].nMeasureType == MEASURE_VOLTAGE ? "应变应力" : "电压测量";
    ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_OVERVIEW, channel, COL_OVERVIEW_TYPE, type, 0));
    ASSERT_TRUE(m_frame->GetProjectState().m_strProjectFile.empty()) << "the run is reset";
    QApplication::processEvents();
    const std::vector<std::string> after = shown();
    EXPECT_EQ(after[0], lastSet[0]) << "the last set's time and status";
    EXPECT_NE(after[1 + channel], "------") << "the switched channel";
    for (int ch = 1; ch < 16; ++ch)
        EXPECT_EQ(after[std::size_t(1 + ch)], lastSet[std::size_t(1 + ch)]) << "channel " << ch;
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, stored);

    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_FIRST));
    EXPECT_EQ(data.m_nPosition, 0);
    const std::vector<std::string> firstSet = shown();
    EXPECT_TRUE(timed(firstSet[0])) << firstSet[0];
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_NE(firstSet[std::size_t(1 + ch)], "------") << "channel " << ch;
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_LAST));
    EXPECT_EQ(shown(), after);
}

// The thermocouple and RTD channels convert their range by a curve, a strain
// channel by the divisor of its gauge and bridge: a range edit rescales the
// open curve window to +- the range the channel bar shows for the channel, in
// the channel's unit, never to the range's raw reading. A strain channel
// switched on the bar converts on the bridge voltage it has, since the
// description file names none.
TEST_F(FrameChannelEditViewsTest, ARangeEditRescalesTheOpenCurveWindowsInEveryMeasureType) {
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
    const int channel = curve.Model().CurveChannel(0);
    struct Case {
        const char* type;
        int page;
        int rangeColumn;
        const char* unit;
    };
    const Case cases[] = {
        {"热电偶测温", PAGE_THERMOCOUPLE, 2, "℃"},
        {"铂电阻测温", PAGE_RTD, 2, "℃"},
        {"应变应力", PAGE_STRAIN, COL_STRAIN_RANGE, "με"},
    };
    std::set<double> scales;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_OVERVIEW, channel, COL_OVERVIEW_TYPE, c.type, 0));
        ShowPage(c.page);
        ASSERT_FALSE(HasFatalFailure());
        const int row = RowOf(channel);
        m_bar->GetGrid()->SelectRange(row, c.rangeColumn, row, c.rangeColumn);
        m_bar->BeginCellEdit();
        ASSERT_TRUE(m_bar->GetCombo()->isVisible()) << "the range list";
        std::vector<std::string> choices;
        for (int k = 0; k < m_bar->GetCombo()->count(); ++k)
            choices.push_back(m_bar->GetCombo()->itemText(k).toStdString());
        ASSERT_GE(choices.size(), 2u) << "the range list";
        const std::size_t before = scales.size();
        for (int k = int(choices.size()) - 1; k >= 0; --k) {
            ASSERT_NO_FATAL_FAILURE(CommitCell(c.page, channel, c.rangeColumn, choices[std::size_t(k)], k));
            const std::string shown = m_bar->GetGrid()->GetTextMatrix(row, c.rangeColumn);
            EXPECT_TRUE(shown != "------" && shown.find("8388609") == std::string::npos)
                << "choice " << k << " shows no value: " << shown;
            const double range = std::atof(shown.c_str());
            const double raw = g_ChannelState[channel].fFullScale;
            if (!(range > 0.0))
                continue; // an RTD's lowest ranges read below 0 degrees
            ASSERT_GT(std::fabs(range - raw), 0.05 * range) << "the raw range would pass";
            EXPECT_NEAR(TopScaleLabel(curve), range, 0.002 * range) << "choice " << k << ": " << shown;
            EXPECT_NEAR(ScaleEnds(curve).second, -range, 0.002 * range) << "choice " << k;
            EXPECT_EQ(PaintedTexts(curve, kFontUnitY), std::vector<std::string>{c.unit});
            scales.insert(range);
        }
        EXPECT_GT(scales.size(), before) << "a range the channel shows as a value";
    }
    EXPECT_GE(scales.size(), 3u) << "the window rescaled between ranges";
}

// A measurement-type switch rescales the open curve window to the new
// type's range in every sampling mode the user picks on the sampling bar:
// continuous sampling resets the views on the switch before they take it.
TEST_F(FrameChannelEditViewsTest, ATypeSwitchRescalesTheOpenCurveWindowInEverySamplingMode) {
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
    const int channel = curve.Model().CurveChannel(0);
    const struct {
        const char* button;
        int mode;
    } modes[] = {{"1180", SAMPLE_MODE_SINGLE}, {"1181", SAMPLE_MODE_CONTINUOUS}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        auto* button = m_frame->GetSampleParamBar()->findChild<QAbstractButton*>(m.button);
        ASSERT_TRUE(button != nullptr && button->isEnabled());
        button->click();
        ASSERT_EQ(m_frame->GetProjectState().m_SampleSettings.nSampleMode, m.mode);
        for (const char* type : {"电压测量", "应变应力"}) {
            SCOPED_TRACE(type);
            const double before = TopScaleLabel(curve);
            ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_OVERVIEW, channel, COL_OVERVIEW_TYPE, type, 0));
            const double range =
                std::fabs(ConvertFullScaleToValue(channel, g_ChannelState[channel].fFullScale));
            ASSERT_GT(std::fabs(range - before), 0.01 * range) << "the type's range is another";
            EXPECT_NEAR(TopScaleLabel(curve), range, 0.002 * range);
            EXPECT_NEAR(ScaleEnds(curve).second, -range, 0.002 * range);
            EXPECT_EQ(PaintedTexts(curve, kFontUnitY), std::vector<std::string>{UnitOf(channel)});
        }
    }
}

} // namespace

namespace {

// Measurement-type switches made on the channel bar after a run are the
// project's: closed and opened again, the project's channels keep them.
TEST_F(FrameChannelEditViewsTest, TypeSwitchesAfterARunStayWithTheReopenedProject) {
    const std::string project = m_scratch.File("Projects/Run/Run.dap");
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(project), 1);
    StoreTimedRun(3);
    const int channel = g_MeasChanList[0], other = g_MeasChanList[1];
    const struct {
        int channel;
        const char* type;
    } switches[] = {{channel, "电压测量"}, {other, "应变应力"}};
    for (const auto& s : switches)
        ASSERT_NO_FATAL_FAILURE(CommitCell(PAGE_OVERVIEW, s.channel, COL_OVERVIEW_TYPE, s.type, 0));
    std::vector<int> switched;
    for (const auto& s : switches) {
        switched.push_back(g_ChannelParams[s.channel].nMeasureType);
        ASSERT_EQ(GetMeasureTypeName(switched.back()), std::string(s.type));
    }
    m_frame->GetProjectHandler().CloseProject();
    for (const auto& s : switches)
        g_ChannelParams[s.channel].nMeasureType = MEASURE_THERMOCOUPLE; // nothing left from before
    m_app->GetProjectFileDialog().SetChooser(
        [project](bool, const std::string&, const std::string&) { return project; });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    for (std::size_t i = 0; i < switched.size(); ++i)
        EXPECT_EQ(g_ChannelParams[switches[i].channel].nMeasureType, switched[i]) << switches[i].type;
}

} // namespace
