// A test's set-up commands driven through the frame's handlers against two
// simulated cases: operator rights, single-point monitoring, strain
// compensation, sensor matching and fouling parameters with their files,
// the key-point window fed by a run, and theory values that reach the
// curve view's read-outs.
#include "FrameRunFixture.h"
#include "ModalDialogSupport.h"

#include "app/MainFrameSettingsDialogs.h"
#include "model/ChannelNaming.h"
#include "model/SensorMatch.h"
#include "panels/channels/DlgChannelSelect.h"
#include "panels/channels/DlgFoulingResistance.h"
#include "panels/channels/DlgKeyPointWatch.h"
#include "panels/channels/DlgMonitorSetting.h"
#include "panels/channels/DlgSensorMatch.h"
#include "panels/channels/DlgStrainCompensate.h"
#include "panels/channels/DlgTheoryValue.h"
#include "panels/run/DlgSecurityRights.h"
#include "platform/Profile.h"
#include "project/FoulingParams.h"
#include "project/OpenViewCounters.h"
#include "views/curve/CurveViewWidget.h"
#include "views/curve/DlgPlotSignalSelect.h"
#include "views/shared/DlgRightsVerify.h"
#include "widgets/MSFlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace {

using Dialogs = CMainFrameSettingsDialogs;

// Adds a shortcut to the frame's settings-dialog holder and a sensor-matching helper to the run
// fixture, which supplies the simulated cases, the scratch folder and the box recorder.
class FrameTestSetupTest : public FrameRunTest {
protected:
    // The holder keeps each dialog between commands. A later test checks that reopening returns
    // the same window object.
    Dialogs& Settings() { return *m_frame->GetSettingsDialogs(); }
    // Chooses the first eight channels, in order, with sensor s's c = s.
    void MatchSensors(int offset) {
        CDlgSensorMatch& dialog = *Settings().GetSensorMatch();
        for (int s = 0; s < SENSOR_MATCH_COUNT; ++s) {
            // Both the combo index and the coefficient are shifted by offset. Each combo must
            // therefore hold at least SENSOR_MATCH_COUNT + offset entries, which the caller checks
            // (count of at least 9) before using offset 1.
            dialog.Combo(s)->setCurrentIndex(s + offset);
            dialog.CoefficientEdit(s, 2)->setText(QString::number(s + offset));
        }
        // Control 1460 applies the match. The caller checks the resulting box and the saved
        // tables.
        Click(dialog, 1460);
    }
};

TEST_F(FrameTestSetupTest, TheCommandsHaveHandlersButStayOutOfTheMenus) {
    // Streaming the id names which command lacks a handler when the check fails.
    for (int id : {Dialogs::ID_SECURITY_RIGHTS, Dialogs::ID_MONITOR_SETTING, Dialogs::ID_STRAIN_COMPENSATE,
                   Dialogs::ID_THEORY_VALUES, Dialogs::ID_SENSOR_MATCH, Dialogs::ID_FOULING_RESISTANCE,
                   Dialogs::ID_KEY_POINT_WATCH})
        EXPECT_TRUE(m_frame->HasCommandHandler(id)) << id;
    // The two heat-exchanger windows keep their always-disabled state.
    EXPECT_FALSE(m_frame->RunCommand(Dialogs::ID_SENSOR_MATCH));
    // Because both commands report false, the next test opens these two windows by calling the
    // handlers directly.
    EXPECT_FALSE(m_frame->RunCommand(Dialogs::ID_FOULING_RESISTANCE));
}

TEST_F(FrameTestSetupTest, SensorMatchAndFoulingFilesFollowTheProject) {
    // The search fills the measured-channel list that the match combos are built from.
    Search();
    Settings().OnSensorMatch();
    CDlgSensorMatch& match = *Settings().GetSensorMatch();
    ASSERT_TRUE(match.isVisible());
    // The combos list every measured channel in the order of g_MeasChanList.
    ASSERT_EQ(match.Combo(0)->count(), g_nMeasChanCount);
    ASSERT_GE(match.Combo(0)->count(), 9);
    EXPECT_EQ(match.Combo(0)->itemText(0).toStdString(), FormatChannelName(g_MeasChanList[0]));
    MatchSensors(0);
    EXPECT_EQ(m_boxes.Records().back().text, "匹配成功!");
    // With offset 0, sensor 7 maps to measured channel 7.
    EXPECT_EQ(g_SensorMapId[7], g_MeasChanList[7]);
    // With no project open, the match is saved beside the program.
    const std::string programFile = m_scratch.File("coe.ini");
    platform::FlushProfileCache();
    EXPECT_EQ(LoadSensorMatch(programFile).id, g_SensorMapId) << "no project: the program folder";

    Settings().OnFoulingResistance();
    CDlgFoulingResistance& fouling = *Settings().GetFoulingResistance();
    // Field 1462 is the value that comes back as fArea: 3 here, and 7 once it is edited further
    // down.
    for (const auto& [id, text] : {std::pair{1462, "3"}, {1454, "1000"}, {1455, "1000"}, {1458, "4186"}})
        fouling.Field(id)->setText(text);
    Click(fouling, 1456);
    Click(fouling, 1459);
    // Control 1459 hides the window, so the later handler call has to show it again.
    EXPECT_FALSE(fouling.isVisible());
    EXPECT_FLOAT_EQ(g_FoulingValues.fMassFlow, 0.277778f);

    // With a project open both files go into its folder; the program's stay.
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    Settings().OnSensorMatch();
    // Offset 1 makes the project's sel[0] differ from the program file's 0, so the two files can
    // be told apart.
    MatchSensors(1);
    Settings().OnFoulingResistance();
    // The program's area 3 is shown with six decimals.
    EXPECT_EQ(fouling.Field(1462)->text(), "3.000000")
        << "a project without its own file reads the program's";
    fouling.Field(1462)->setText("7");
    Click(fouling, 1461);
    // Flushed so both the project's and the program's files can be read straight from disk.
    platform::FlushProfileCache();
    const std::string projectFolder = m_scratch.File("Projects/Run");
    EXPECT_EQ(LoadSensorMatch(projectFolder + "/coe.ini").sel[0], 1);
    EXPECT_EQ(LoadSensorMatch(programFile).sel[0], 0);
    EXPECT_EQ(LoadFoulingFile(projectFolder + "/rezu.ini").fArea, 7.0f);
    EXPECT_EQ(LoadFoulingFile(m_scratch.File("rezu.ini")).fArea, 3.0f);

    // Closing the project reads the program folder's files again.
    m_frame->GetProjectHandler().CloseProject();
    EXPECT_EQ(g_SensorMapSel[0], 0);
    EXPECT_EQ(g_FoulingValues.fArea, 3.0f);
    EXPECT_EQ(fouling.Field(1462)->text(), "3.000000") << "the visible window shows them";
    // The sensor tables and fouling values are globals. Clearing them keeps later tests in the
    // same process from inheriting this test's state.
    SetCurrentSensorMatch(SensorMatchTables{});
    g_FoulingValues = FoulingValues{};
}

TEST_F(FrameTestSetupTest, RightsMonitorAndCompensationGoBackIntoTheFrame) {
    Search();
    COperatorRights& rights = m_frame->GetOperatorRights();
    // A setting code is set and the "cancel rights" flag is cleared, so every settings command
    // asks for verification.
    rights.m_strSettingCode = "k1";
    rights.SetRightCancel(0);
    int asked = 0;
    // This hook replaces the modal verification. The first call refuses. The second types the
    // code, ticks the no-repeat box and confirms, returning the dialog's own result.
    m_frame->runRightsDialog = [&](CDlgRightsVerify& verify) {
        ++asked;
        if (asked == 1)
            return int(QDialog::Rejected);
        verify.CodeEdit()->setText("k1");
        verify.NoRepeatBox()->setChecked(true);
        verify.OkButton()->click();
        return verify.result();
    };
    // The command is still reported handled, but the refused verification opens no settings
    // dialog.
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_SECURITY_RIGHTS)); // cancelled: no settings
    EXPECT_EQ(rights.m_nRightCancel, 0);
    bool restoreShown = true;
    WhenModal<CDlgSecurityRights>([&](CDlgSecurityRights& dialog) {
        restoreShown = Control<QCheckBox>(dialog, 1387)->isVisible();
        Control<QLineEdit>(dialog, 1046)->setText("stop");
        Control<QCheckBox>(dialog, 1384)->setChecked(true);
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_SECURITY_RIGHTS));
    // Two calls to the hook show the verification ran once per command.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(restoreShown) << "the tick in the verification cancelled the prompts";
    EXPECT_EQ(rights.m_strOperationCode, "stop");
    EXPECT_EQ(rights.m_nStopControlRight, 1);
    // This comes from the no-repeat tick in the verification, not from the settings dialog.
    EXPECT_EQ(rights.m_nRightCancel, 1);

    WhenModal<CDlgMonitorSetting>([](CDlgMonitorSetting& dialog) {
        auto* cases = Control<QComboBox>(dialog, 1427);
        cases->setCurrentIndex(cases->count() - 1);
        emit cases->activated(cases->count() - 1);
        // The channel combo gets activated(3) directly. The stored channel id is the case times 16
        // plus 3; for a last case of 2, for example, it is 35.
        emit Control<QComboBox>(dialog, 1428)->activated(3);
        Control<QLineEdit>(dialog, 1429)->setText("-2.5");
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_MONITOR_SETTING));
    // A reference to the frame's stored settings, so the strain check below sees the same object
    // updated.
    const StoredWithSampleSettings& stored = m_frame->GetProjectState().m_StoredSettings;
    const int lastCase = g_CaseList[g_nCaseCount - 1];
    EXPECT_EQ(stored.nMonitorCaseId, lastCase);
    EXPECT_EQ(stored.nMonitorChanId, lastCase * 16 + 3);
    EXPECT_EQ(stored.fMonitorLevel, -2.5f);

    const int strain = g_ChannelList[2];
    // Only this channel is made a strain channel, so the strain dialog's combo is expected to list
    // exactly one entry.
    g_ChannelParams[strain].nMeasureType = MEASURE_STRAIN;
    WhenModal<CDlgStrainCompensate>([](CDlgStrainCompensate& dialog) {
        auto* combo = Control<QComboBox>(dialog, 1022);
        EXPECT_EQ(combo->count(), 1) << "strain channels only";
        // click() toggles the box, and the stored flag is expected to be 1 afterwards.
        Control<QCheckBox>(dialog, 1429)->click();
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_STRAIN_COMPENSATE));
    EXPECT_EQ(stored.bStrainRefUsed, 1);
    EXPECT_EQ(stored.nStrainRefChan, strain);
}

TEST_F(FrameTestSetupTest, KeyPointWindowShowsTheRunsValues) {
    FindCasesAndPrepareProject();
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_KEY_POINT_WATCH));
    CDlgKeyPointWatch& window = *Settings().GetKeyPointWatch();
    EXPECT_TRUE(window.isVisible());
    // The command's checked state follows the window's visibility.
    EXPECT_TRUE(m_frame->QueryCommandState(Dialogs::ID_KEY_POINT_WATCH).m_bChecked);
    // A channel of the first unit and 02-01-01, the second case's unit 8,
    // which lies in frame slot 2.
    const int point = g_ChannelList[1];
    constexpr int kSecondCase = 32;
    // Index 32 holds channel 128, which is unit 8 times 16 plus channel 0.
    ASSERT_EQ(g_ChannelList[kSecondCase], 128);
    window.runChannelSelect = [](CDlgChannelSelect& dialog) {
        // The list rows line up with g_ChannelList, so rows 1 and 32 select g_ChannelList[1] and
        // channel 128, in that order.
        for (int row : {1, kSecondCase})
            dialog.List()->item(row)->setCheckState(Qt::Checked);
        dialog.accept();
        return int(QDialog::Accepted);
    };
    window.OnChannelSelect();
    ASSERT_EQ(window.GetPoints(), (std::vector<int>{point, 128}));
    // Row 0 of the grid is its header, so the first point is on row 1, with its name in column 1
    // and its value in column 2.
    EXPECT_EQ(window.Grid()->GetTextMatrix(1, 1), FormatChannelName(point));
    StoreTimedRun(2);
    const std::string shown = window.Grid()->GetTextMatrix(1, 2);
    EXPECT_FALSE(shown.empty());
    // size minus the position of '.' is 4 when exactly three digits follow the point. For
    // "12.345", 6 - 2 = 4. With no point, find returns npos and the difference cannot be 4.
    EXPECT_EQ(shown.size() - shown.find('.'), 4u) << shown << ": three decimals without a precision entry";
    // The engineering value of the set's reading: a thousandth of the
    // stored voltage reading, at three decimals.
    const CaseSampleBlock& unit8 = m_frame->GetSampling().GetCurrentSet()[8];
    ASSERT_GE(unit8.nHeader, 0);
    const std::string second = window.Grid()->GetTextMatrix(2, 2);
    ASSERT_EQ(second.size() - second.find('.'), 4u) << second;
    // The tolerance sits just above half a thousandth, the most that rounding to three decimals
    // can shift the value.
    EXPECT_NEAR(std::stod(second), double(unit8.fValues[0]) * 0.001, 0.0006) << second;
    // The same command hides the window again.
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_KEY_POINT_WATCH));
    EXPECT_FALSE(window.isVisible());
}

// The window's choice is the frame's key-point list: closed and opened
// again, the window shows it, and a list the frame was given in between.
TEST_F(FrameTestSetupTest, KeyPointChoiceIsTheFramesList) {
    FindCasesAndPrepareProject();
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_KEY_POINT_WATCH));
    CDlgKeyPointWatch& window = *Settings().GetKeyPointWatch();
    window.runChannelSelect = [](CDlgChannelSelect& dialog) {
        for (int row : {1, 3})
            dialog.List()->item(row)->setCheckState(Qt::Checked);
        dialog.accept();
        return int(QDialog::Accepted);
    };
    window.OnChannelSelect();
    const std::vector<int> chosen{g_ChannelList[1], g_ChannelList[3]};
    // Each entry pairs the point's position in the choice with its channel id.
    EXPECT_EQ(*m_frame->GetKeyPointList1(), (KeyPointList{{0, chosen[0]}, {1, chosen[1]}}));
    EXPECT_TRUE(m_frame->GetKeyPointList2()->empty());

    window.close();
    ASSERT_FALSE(window.isVisible());
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_KEY_POINT_WATCH));
    // Reopening reuses the window object and shows the choice kept in the frame.
    ASSERT_EQ(Settings().GetKeyPointWatch(), &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetPoints(), chosen);
    EXPECT_EQ(window.Grid()->GetTextMatrix(2, 1), FormatChannelName(chosen[1]));

    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_KEY_POINT_WATCH));
    // The list is replaced while the window is closed. Reopening has to reread it, leaving one
    // point plus the header row.
    m_frame->SetKeyPointList1({{0, g_ChannelList[0]}});
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_KEY_POINT_WATCH));
    EXPECT_EQ(window.GetPoints(), std::vector<int>{g_ChannelList[0]});
    EXPECT_EQ(window.Grid()->GetRows(), 2);
    EXPECT_EQ(window.Grid()->GetTextMatrix(1, 1), FormatChannelName(g_ChannelList[0]));
}

TEST_F(FrameTestSetupTest, TheoryValuesReachTheCurveReadouts) {
    FindCasesAndPrepareProject();
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().front();
    const int first = g_ChannelList[0], second = g_ChannelList[1];
    // A name followed by '[' is matched, so a channel whose name only starts with the other's name
    // is not picked up.
    view.runSignalDialog = [&](CDlgPlotSignalSelect& dialog) {
        dialog.RemoveAll();
        for (int row = 0; row < dialog.Available()->count(); ++row) {
            const QString text = dialog.Available()->item(row)->text();
            dialog.Available()->item(row)->setSelected(
                text.startsWith(QString::fromStdString(FormatChannelName(first) + "[")) ||
                text.startsWith(QString::fromStdString(FormatChannelName(second) + "[")));
        }
        dialog.AddSelected();
        dialog.TryAccept();
        return dialog.result();
    };
    ASSERT_TRUE(view.OnCommand(ID_SELECT_SIGNALS));
    // Exactly two curves, with the first channel among them once, so the loop below can tell the
    // two apart.
    const std::vector<int> curves = view.Model().GetChannelIDs();
    ASSERT_EQ(curves.size(), 2u);
    ASSERT_EQ(std::count(curves.begin(), curves.end(), first), 1);

    WhenModal<CDlgTheoryValue>([&](CDlgTheoryValue& dialog) {
        // "All" gets two values, the first channel three of its own.
        QListWidget* list = dialog.List();
        // Row 0 is "All", stored under key -1. Control 1490 makes the grid the length typed into
        // the count edit before the values are entered.
        list->item(0)->setCheckState(Qt::Checked);
        list->setCurrentRow(0);
        dialog.CountEdit()->setText("2");
        Click(dialog, 1490);
        dialog.ValueGrid()->SetTextMatrix(1, 1, "10");
        dialog.ValueGrid()->SetTextMatrix(2, 1, "20");
        // Row 1 is the first channel. std::to_string gives "1.500000", "3.000000" and "4.500000"
        // for its three values.
        list->item(1)->setCheckState(Qt::Checked);
        list->setCurrentRow(1);
        dialog.CountEdit()->setText("3");
        Click(dialog, 1490);
        for (int row = 1; row <= 3; ++row)
            dialog.ValueGrid()->SetTextMatrix(row, 1, std::to_string(row * 1.5));
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_frame->RunCommand(Dialogs::ID_THEORY_VALUES));
    EXPECT_EQ(Settings().GetTheoryValues(),
              (TheoryValueTable{{-1, {10.0f, 20.0f}}, {first, {1.5f, 3.0f, 4.5f}}}));
    // Each curve its channel's own values, else those of "All".
    std::vector<std::vector<float>> expected;
    std::vector<std::string> expectedLines;
    // Each readout line names curve i+1 with the first theory value that applies to it: 1 for the
    // first channel's own values, 10 from "All" otherwise.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const bool own = curves[i] == first;
        expected.push_back(own ? std::vector<float>{1.5f, 3.0f, 4.5f} : std::vector<float>{10.0f, 20.0f});
        expectedLines.push_back("T_Y" + std::to_string(i + 1) + (own ? ":1" : ":10"));
    }
    // The values reach the view's model as soon as the dialog closes, before the view's own theory
    // command.
    EXPECT_EQ(view.Model().m_TheoryValues, expected);

    ASSERT_TRUE(view.OnCommand(ID_THEORY_VALUES));
    CCurveViewModel& model = view.Model();
    // The cursor is placed on sample 0 of the first sample, so each readout uses the first theory
    // value.
    model.m_nShowGraphType = 1;
    model.m_nCursorType = 1;
    model.m_nFirstSample = 0;
    model.m_Cursor0 = 0;
    const std::vector<std::string> lines = model.BuildCursorReadouts(1.0);
    std::vector<std::string> theory;
    for (const std::string& line : lines)
        if (line.rfind("T_Y", 0) == 0)
            theory.push_back(line.substr(0, line.find('.')));
    EXPECT_EQ(theory, expectedLines);
}

} // namespace
