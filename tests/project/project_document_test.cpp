// The data window of a document: the movement commands and their states,
// the layout keys and the window title.
#include <gtest/gtest.h>

#include "datafiles/SampleFileFormat.h"
#include "model/ChannelModelTestSupport.h"
#include "model/ProjectState.h"
#include "project/ProjectDocument.h"

#include <fstream>

namespace {

// Test double for the document's host. Queries are answered from public fields the test sets, and
// each call the document makes into the host is recorded in a field the test can check. With the
// defaults, state 2 and a total of 100, the document opens as stored data. The tests use state 1
// for a window that is not stored and state 0 for no project.
class FakeHost : public IDocumentHost {
public:
    int GetProjectState() const override { return state; }
    int GetTotalDataCount() const override { return total; }
    std::string GetProjectName() const override { return "P1"; }
    std::string GetDocumentLayoutFile() const override { return layout; }
    bool IsOpeningViewWindow() const override { return opening; }
    // The same 256 becomes the total of a window that is not stored and the wanted count of a bar
    // window with no saved layout.
    int GetAnalysisBlockSize() const override { return 256; }
    bool IsRunActive() const override { return running; }
    // Only the count argument is kept, so tests can check what the status bar was told, as with 64
    // after a reset window recovers.
    void ShowDataCountInStatusBar(int, int count, int, bool) override { shownCount = count; }
    void ToggleDataLocateBar() override { ++locateToggles; }
    bool DeleteStoredSample(int) override { return false; }
    // Project file names are base plus suffix, so tests that read .dat, .stu, .dst, .sfd or .vit
    // files set base to a scratch path.
    std::string GetProjectFilePath(const std::string& suffix) const override { return base + suffix; }
    std::string GetStatusFileName() const override { return base + ".stu"; }
    std::string GetDataFileName() const override { return base + ".dat"; }
    void LocateOtherViews(const CQV7411N_NewFrameDoc*, int position) override { located = position; }
    void SyncViewsToSample(int sample) override { synced = sample; }
    void RefreshAllViews() override { ++refreshes; }

    int state = 2;
    int total = 100;
    std::string layout;
    // Tests set this to false before constructing a document that should load its window from the
    // layout file.
    bool opening = true;
    // While true, every movement command and delete-current-data is disabled, and views are not
    // synced to a sample.
    bool running = false;
    // -1 means the status bar was never told; located and synced use the same convention.
    int shownCount = -1;
    int locateToggles = 0;
    std::string base;
    int located = -1;
    int synced = -1;
    int refreshes = 0;
};

// Test double for the view: counts reloads, nets zoom steps, keeps the last title set and hands
// back the signals a test stores.
class FakeView : public IDocumentView {
public:
    void ReloadDataWindow() override { ++reloads; }
    // Zoom in adds one and zoom out subtracts one, so the field holds the net zoom.
    void ZoomDistribution(bool zoomIn) override { zooms += zoomIn ? 1 : -1; }
    void RestoreDefaultWindow() override {}
    void OpenPropertySheet() override {}
    void OpenDataCorrection() override {}
    std::vector<TitleSignal> GetTitleSignals() const override { return signals; }
    void SetTitle(const std::string& t) override { title = t; }

    int reloads = 0;
    int zooms = 0;
    std::vector<TitleSignal> signals;
    std::string title;
};

// One movement case: view kind and graph kind, the window before the command, the command, whether
// it runs, and the window after.
struct WindowCase {
    const char* name;
    int viewType;
    int showGraphType;
    // left is the first shown sample, wanted is the requested window size (m_nScreenDataCount) and
    // actual is how many samples are really shown (m_nNowDataCount).
    int left, wanted, actual;
    int command;
    bool enabled;
    int newLeft, newWanted, newActual;
};

TEST(ProjectDocumentTest, MovementCommandsOnAStoredWindowOfOneHundredSamples) {
    // With a total of 100: previous block moves left back by wanted, 90 to 70, and restores actual
    // to 20; from 5 it clamps at 0. Next block 50 to 70, but from 90 it is refused because 90+20
    // passes 100. A batch step moves one sample and sets actual to 100-left, so 90 becomes 89 with
    // 11, or 91 with 9. Zoom out doubles 30 to 60 and cuts actual to 40. XY data doubles 20 to 40
    // or drops 3 to 2, only for graph kind 2.
    const WindowCase cases[] = {
        {"next block stops at the end", VIEW_TYPE_HISTORY, 1, 90, 20, 10, ID_DATA_NEXT_BLOCK, false, 90, 20,
         10},
        {"previous block", VIEW_TYPE_HISTORY, 1, 90, 20, 10, ID_DATA_PREV_BLOCK, true, 70, 20, 20},
        {"previous block from 5", VIEW_TYPE_CURVE, 1, 5, 20, 20, ID_DATA_PREV_BLOCK, true, 0, 20, 20},
        {"next block", VIEW_TYPE_HISTORY, 1, 50, 20, 20, ID_DATA_NEXT_BLOCK, true, 70, 20, 20},
        {"distribution keeps actual", VIEW_TYPE_CURVE, 3, 50, 20, 7, ID_DATA_NEXT_BLOCK, true, 70, 20, 7},
        {"next block not for tables", VIEW_TYPE_TABLE, 2, 50, 20, 20, ID_DATA_NEXT_BLOCK, false, 50, 20, 20},
        {"previous batch grows at the end", VIEW_TYPE_HISTORY, 1, 90, 20, 10, ID_DATA_PREV_BATCH, true, 89,
         20, 11},
        {"next batch shrinks at the end", VIEW_TYPE_HISTORY, 1, 90, 20, 10, ID_DATA_NEXT_BATCH, true, 91, 20,
         9},
        {"next batch needs two", VIEW_TYPE_BAR, 1, 90, 20, 1, ID_DATA_NEXT_BATCH, false, 90, 20, 1},
        {"table next batch", VIEW_TYPE_TABLE, 2, 90, 20, 1, ID_DATA_NEXT_BATCH, true, 91, 20, 9},
        // A bar cut to one set at the run's end pages again once moved back.
        {"bar first takes its window back", VIEW_TYPE_BAR, 1, 99, 20, 1, ID_DATA_FIRST, true, 0, 20, 20},
        {"bar previous batch", VIEW_TYPE_BAR, 1, 99, 20, 1, ID_DATA_PREV_BATCH, true, 98, 20, 2},
        {"first", VIEW_TYPE_CURVE, 1, 40, 20, 3, ID_DATA_FIRST, true, 0, 20, 20},
        {"last", VIEW_TYPE_HISTORY, 1, 40, 20, 20, ID_DATA_LAST, true, 99, 20, 1},
        {"zoom in stops at two", VIEW_TYPE_HISTORY, 1, 0, 3, 3, ID_ZOOM_IN_X, true, 0, 2, 2},
        {"zoom in needs three", VIEW_TYPE_HISTORY, 1, 0, 2, 2, ID_ZOOM_IN_X, false, 0, 2, 2},
        {"zoom out clamps to total", VIEW_TYPE_HISTORY, 1, 60, 30, 30, ID_ZOOM_OUT_X, true, 60, 60, 40},
        {"more XY data", VIEW_TYPE_CURVE, 2, 10, 20, 20, ID_XY_MORE_DATA, true, 10, 40, 40},
        {"less XY data", VIEW_TYPE_CURVE, 2, 10, 3, 3, ID_XY_LESS_DATA, true, 10, 2, 2},
        {"XY data only for kind 2", VIEW_TYPE_CURVE, 1, 10, 20, 20, ID_XY_MORE_DATA, false, 10, 20, 20},
    };
    // Each case gets its own host and view so counters don't leak. The window fields are set after
    // OnOpenDocument because opening sets the window itself.
    for (const WindowCase& c : cases) {
        FakeHost host;
        FakeView view;
        CQV7411N_NewFrameDoc doc(&host, c.viewType, &view);
        doc.OnOpenDocument("/p/P1.dap");
        doc.m_nShowGraphType = c.showGraphType;
        doc.m_nScreenDataLeft = c.left;
        doc.m_nScreenDataCount = c.wanted;
        doc.m_nNowDataCount = c.actual;
        // OnCommand returns whether the command was enabled. Every refused case expects the window
        // to stay exactly as it was.
        EXPECT_EQ(doc.OnCommand(c.command), c.enabled) << c.name;
        EXPECT_EQ(doc.m_nScreenDataLeft, c.newLeft) << c.name;
        EXPECT_EQ(doc.m_nScreenDataCount, c.newWanted) << c.name;
        EXPECT_EQ(doc.m_nNowDataCount, c.newActual) << c.name;
    }
    // Located at the last set a bar shows one; located back it pages again.
    FakeHost host;
    FakeView view;
    // Worked example: wanted 20 and moving to sample 99 leave 100-99 = 1 shown. Moving to 50 has
    // room for the full 20 again.
    CQV7411N_NewFrameDoc bar(&host, VIEW_TYPE_BAR, &view);
    bar.OnOpenDocument("/p/P1.dap");
    bar.m_nScreenDataCount = 20;
    bar.MoveToSample(99);
    EXPECT_EQ(bar.m_nNowDataCount, 1);
    bar.MoveToSample(50);
    EXPECT_EQ(bar.m_nNowDataCount, 20);
    // With actual back at 20, the bar passes the two-sample minimum for next batch that failed at
    // actual 1.
    EXPECT_TRUE(bar.IsCommandEnabled(ID_DATA_NEXT_BATCH));
}

TEST(ProjectDocumentTest, RunsAndLiveDataDisableTheMovementCommands) {
    FakeHost host;
    FakeView view;
    CQV7411N_NewFrameDoc doc(&host, VIEW_TYPE_HISTORY, &view);
    doc.OnOpenDocument("/p/P1.dap");
    doc.m_nScreenDataLeft = 10;
    doc.m_nScreenDataCount = 20;
    doc.m_nNowDataCount = 20;
    // This baseline shows the command is enabled before the run starts, so the later false results
    // come from the run flag alone.
    EXPECT_TRUE(doc.IsCommandEnabled(ID_DATA_PREV_BATCH));
    // Only movement, locate, zoom and delete commands are blocked by a run; graph properties stays
    // available.
    host.running = true;
    for (int id : {ID_DATA_PREV_BATCH, ID_DATA_NEXT_BATCH, ID_DATA_NEXT_BLOCK, ID_DATA_LOCATE, ID_ZOOM_IN_X,
                   ID_DELETE_CURRENT_DATA}) {
        EXPECT_FALSE(doc.IsCommandEnabled(id)) << id;
    }
    EXPECT_TRUE(doc.IsCommandEnabled(ID_GRAPH_PROPERTIES));
    host.running = false;
    // Marking the data as not stored also disables movement. Locate is refused without toggling
    // the host's locate bar.
    doc.SetStoredData(false);
    EXPECT_FALSE(doc.IsCommandEnabled(ID_DATA_PREV_BATCH));
    EXPECT_FALSE(doc.OnCommand(ID_DATA_LOCATE));
    EXPECT_EQ(host.locateToggles, 0);
}

TEST(ProjectDocumentTest, OpeningByCommandTakesTheProjectTotalAndCutsTheWindow) {
    FakeHost host;
    FakeView view;
    // A stored table takes the host total of 100 as both its total and its shown count; spectral
    // lines come out one more than the total here.
    CQV7411N_NewFrameDoc stored(&host, VIEW_TYPE_TABLE, &view);
    stored.OnOpenDocument("/p/P1.dap");
    EXPECT_TRUE(stored.IsStoredData());
    EXPECT_EQ(stored.GetTotal(), 100);
    EXPECT_EQ(stored.m_nNowDataCount, 100);
    EXPECT_EQ(stored.GetSpectralLines(), 101);

    // With state 1 the window is not stored data, and its total is the host's analysis block size
    // of 256 rather than the project total.
    host.state = 1;
    CQV7411N_NewFrameDoc live(&host, VIEW_TYPE_TABLE, &view);
    live.OnOpenDocument("");
    EXPECT_FALSE(live.IsStoredData());
    EXPECT_EQ(live.GetTotal(), 256);
    EXPECT_TRUE(live.IsCommandEnabled(ID_DATA_NEXT_BATCH));
    // No project: the window's reset size is no data to step through.
    host.state = 0;
    // The same live document loses next batch and last once the host reports state 0.
    for (int id : {ID_DATA_NEXT_BATCH, ID_DATA_LAST})
        EXPECT_FALSE(live.IsCommandEnabled(id)) << id;
}

// A reset clears the project total (an edit that resets the run, a storage
// split): a history or curve window is cut to no sample, and takes its whole
// window again once the sets are counted back; a layout saved meanwhile
// keeps the window, and one an earlier program wrote with the cut opens on
// the window.
TEST(ProjectDocumentTest, AWindowEmptiedByAResetShowsItsWindowAgain) {
    // Both history and curve windows must recover their window after a reset; SCOPED_TRACE names
    // the kind in failures.
    for (const int type : {VIEW_TYPE_HISTORY, VIEW_TYPE_CURVE}) {
        SCOPED_TRACE(type);
        ScratchFolder folder;
        FakeHost host;
        host.layout = folder.File("P1.LYT");
        FakeView view;
        CQV7411N_NewFrameDoc doc(&host, type, &view);
        doc.OnOpenDocument("/p/P1.dap");
        doc.m_nScreenDataCount = 64;
        doc.m_nNowDataCount = 64;
        // A total of 0 followed by a move cuts the shown count to 0 while the wanted count stays
        // 64.
        doc.SetTotal(0);
        doc.MoveToSample(0);
        ASSERT_EQ(doc.m_nNowDataCount, 0) << "the reset cut";
        // Saving during the cut stores the wanted 64 as m_nNowDataCount, not the 0 shown at that
        // moment.
        doc.SaveViewState(host.layout, 0);
        const std::string section = CQV7411N_NewFrameDoc::ViewStateSection(type, 0);
        EXPECT_EQ(platform::GetPrivateProfileInt(section, "m_nNowDataCount", -1, host.layout), 64);
        // Once the total returns to 100, the next move restores the full 64 and reports it to the
        // host's status bar.
        doc.SetTotal(100);
        doc.MoveToSample(0);
        EXPECT_EQ(doc.m_nNowDataCount, 64);
        EXPECT_EQ(host.shownCount, 64);

        // A zero count forced into the layout is not taken on load: the reopened document still
        // shows 64 from the saved wanted count.
        platform::WritePrivateProfileString(section, "m_nNowDataCount", "0", host.layout);
        host.opening = false;
        CQV7411N_NewFrameDoc reopened(&host, type, &view);
        reopened.OnOpenDocument("/p/P1.dap", 0);
        EXPECT_EQ(reopened.m_nNowDataCount, 64);
    }
}

// Layout sections are keyed by view kind and index; ViewStateSection(VIEW_TYPE_CURVE, 1) is the
// "RealView1" checked below.
TEST(ProjectDocumentTest, LayoutWindowIsSavedPerKindAndClampedWhenLoaded) {
    ScratchFolder folder;
    FakeHost host;
    host.layout = folder.File("P1.LYT");
    host.total = 300;
    FakeView view;
    CQV7411N_NewFrameDoc doc(&host, VIEW_TYPE_CURVE, &view);
    doc.OnOpenDocument("/p/P1.dap");
    doc.m_nShowGraphType = 3;
    // Left 500 lies beyond the total of 300. It is saved as given and only clamped when loaded.
    doc.m_nScreenDataLeft = 500;
    doc.m_nScreenDataCount = 64;
    doc.m_nNowDataCount = 64;
    doc.SaveViewState(host.layout, 1);
    EXPECT_EQ(platform::GetPrivateProfileInt("RealView1", "m_nScreenDataLeft", -1, host.layout), 500);

    host.opening = false;
    CQV7411N_NewFrameDoc reopened(&host, VIEW_TYPE_CURVE, &view);
    reopened.OnOpenDocument("/p/P1.dap", 1);
    EXPECT_EQ(reopened.m_nShowGraphType, 3);
    // Loading clamps left to total-1 = 299, so only 300-299 = 1 sample can be shown, while the
    // wanted 64 is kept.
    EXPECT_EQ(reopened.m_nScreenDataLeft, 299);
    EXPECT_EQ(reopened.m_nScreenDataCount, 64);
    EXPECT_EQ(reopened.m_nNowDataCount, 1);

    // A bar at index 0 has no saved section, so it opens with defaults: graph kind 1, left 0, and
    // 256 for both counts, matching the analysis block size.
    CQV7411N_NewFrameDoc fresh(&host, VIEW_TYPE_BAR, &view);
    fresh.OnOpenDocument("/p/P1.dap", 0);
    EXPECT_EQ(fresh.m_nShowGraphType, 1);
    EXPECT_EQ(fresh.m_nScreenDataLeft, 0);
    EXPECT_EQ(fresh.m_nScreenDataCount, 256);
    EXPECT_EQ(fresh.m_nNowDataCount, 256);
}

// g_bPerCaseFiles = 0 selects one shared .dat file, and units 0 and 2 are online, so each sample
// holds two unit blocks in slot order.
TEST(ProjectDocumentTest, StoredRecordsOfTheFirstSampleAndTheirTimes) {
    ResetChannelModel();
    g_bPerCaseFiles = 0;
    SetOnlineCases({0, 2});
    ScratchFolder folder;
    FakeHost host;
    host.base = folder.File("P1");
    host.total = 2;
    FakeView view;
    // Two samples of the two online units, and their status records.
    CaseSampleBlock frames[2][2];
    // Slot 0 is unit 0 and slot 1 is unit 2 (header slot*2). Values are 100*(sample+1)+slot, so
    // every sample and slot differs.
    for (int sample = 0; sample < 2; ++sample) {
        for (int slot = 0; slot < 2; ++slot) {
            frames[sample][slot].nHeader = slot * 2;
            std::fill(std::begin(frames[sample][slot].fValues), std::end(frames[sample][slot].fValues),
                      100.0f * (sample + 1) + slot);
        }
    }
    // The .dat file is the two samples back to back, each as its two blocks. The status file holds
    // one record per sample.
    std::ofstream(host.base + ".dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(frames), sizeof(frames));
    SampleStatusRecord status[2] = {{45658.5, 0, "a"}, {45658.75, 0, "b"}};
    std::ofstream(host.base + ".stu", std::ios::binary)
        .write(reinterpret_cast<const char*>(status), sizeof(status));
    // The .dst file is two 32-byte result records, so the record for sample 1 starts with
    // "second".
    const char result[64] = "first result record.............second result record";
    std::ofstream(host.base + ".dst", std::ios::binary).write(result, 64);

    CQV7411N_NewFrameDoc doc(&host, VIEW_TYPE_TABLE, &view);
    doc.OnOpenDocument(host.base + ".dap");
    doc.m_nScreenDataLeft = 1;
    std::vector<CaseSampleBlock> values(MAX_CASE_COUNT);
    // Kind 1 fills an array indexed by unit number: the offline unit 1 gets header -1, and units 0
    // and 2 get their blocks from sample 1.
    ASSERT_TRUE(doc.ReadCurrentRecord(1, values.data()));
    EXPECT_EQ(values[0].nHeader, 0);
    EXPECT_EQ(values[1].nHeader, -1);
    EXPECT_EQ(values[2].nHeader, 2);
    // The expected value is the channel model's conversion of the raw block, not the raw float
    // written to the file.
    EXPECT_FLOAT_EQ(values[2].fValues[5], static_cast<float>(ConvertBlockChannelValue(37, frames[1][1])));
    char record[32] = {};
    ASSERT_TRUE(doc.ReadCurrentRecord(2, record));
    EXPECT_EQ(std::string(record, 6), "second");
    EXPECT_EQ(doc.GetCurrentSampleTime(), "2025-1-1 18:00:00");

    // Left equal to the total of 2 is past the last sample. Record reads fail and the current time
    // is empty, but the clamped time falls back to the last sample, sample 1.
    doc.m_nScreenDataLeft = 2; // beyond the end
    EXPECT_FALSE(doc.ReadCurrentRecord(1, values.data()));
    EXPECT_FALSE(doc.ReadCurrentRecord(2, record));
    EXPECT_EQ(doc.GetCurrentSampleTime(), "");
    EXPECT_EQ(doc.GetClampedSampleTime(), "2025-1-1 18:00:00");
    EXPECT_EQ(CQV7411N_NewFrameDoc::GetSampleTimeText("", 0), "");

    // Locating sets the document's own left and passes the same position to the host for the other
    // views.
    doc.LocateData(0, true);
    EXPECT_EQ(doc.m_nScreenDataLeft, 0);
    EXPECT_EQ(host.located, 0);
    // Once the data is not stored, neither the time nor the unit records are read, even though the
    // files are still there.
    doc.SetStoredData(false);
    EXPECT_EQ(doc.GetCurrentSampleTime(), "");
    EXPECT_FALSE(doc.ReadCurrentRecord(1, values.data()));
    ResetChannelModel();
}

TEST(ProjectDocumentTest, ResultColumnsAndVirtualChannelsOfTheRun) {
    ScratchFolder folder;
    FakeHost host;
    host.base = folder.File("P1");
    FakeView view;
    // Rosette group 2: a 60-byte header, then records of 6 floats.
    std::vector<float> rosette(4 * 6);
    // Record r, column c holds r*6+c, so any expected float can be traced by hand.
    for (std::size_t i = 0; i < rosette.size(); ++i) {
        rosette[i] = static_cast<float>(i);
    }
    std::ofstream file(host.base + "2.sfd", std::ios::binary);
    file.write(std::string(60, '\0').data(), 60);
    file.write(reinterpret_cast<const char*>(rosette.data()),
               static_cast<std::streamsize>(rosette.size() * 4));
    file.close();
    const float virtuals[3] = {1.5f, 2.5f, 3.5f};
    std::ofstream(host.base + "1.vit", std::ios::binary).write(reinterpret_cast<const char*>(virtuals), 12);

    CQV7411N_NewFrameDoc doc(&host, VIEW_TYPE_CURVE, &view);
    doc.OnOpenDocument(host.base + ".dap");
    float column[2] = {};
    // Group 2, first record 1, two records, column 3: 1*6+3 = 9 and 2*6+3 = 15.
    ASSERT_TRUE(doc.ReadRosetteColumn(2, 1, 2, 3, column));
    EXPECT_FLOAT_EQ(column[0], 9.0f);
    EXPECT_FLOAT_EQ(column[1], 15.0f);
    // Records 3 and 4 are asked for, but only records 0 to 3 exist.
    EXPECT_FALSE(doc.ReadRosetteColumn(2, 3, 2, 3, column)); // beyond the end
    EXPECT_FALSE(doc.ReadRosetteColumn(2, 0, 1, 6, column)); // no such column
    EXPECT_FALSE(doc.ReadRosetteColumn(1, 0, 1, 0, column)); // no such group
    float record[6] = {};
    doc.m_nScreenDataLeft = 3;
    // The record at left 3 holds 18..23, so its last column is 23.
    ASSERT_TRUE(doc.ReadRosetteRecord(2, record));
    EXPECT_FLOAT_EQ(record[5], 23.0f);
    float values[2] = {};
    // Channel 4096 reads "1.vit". Starting at 1 with count 2 gives 2.5 and 3.5; start 2 with count
    // 3 would pass the three stored floats.
    ASSERT_TRUE(doc.ReadVirtualChannelData(4096, 1, 2, values));
    EXPECT_FLOAT_EQ(values[1], 3.5f);
    EXPECT_FALSE(doc.ReadVirtualChannelData(4096, 2, 3, values));
    // Channel 17 is not read as a virtual channel here.
    EXPECT_FALSE(doc.ReadVirtualChannelData(17, 0, 0, values));
}

TEST(ProjectDocumentTest, CorrectionAndSyncReachTheFrame) {
    ResetChannelModel();
    FakeHost host;
    FakeView view;
    CQV7411N_NewFrameDoc history(&host, VIEW_TYPE_HISTORY, &view);
    // Correction composes with the existing one: new slope 1.5*2 = 3, and new offset 1.5*1 - 0.5 =
    // 1.
    g_ChannelParams[5].fCorrectionSlope = 2.0f;
    g_ChannelParams[5].fCorrectionOffset = 1.0f;
    history.ApplyDataCorrection(5, 1.5f, -0.5f);
    EXPECT_FLOAT_EQ(g_ChannelParams[5].fCorrectionSlope, 3.0f);
    // 1.5·(2X + 1) - 0.5: the old offset is scaled too.
    EXPECT_FLOAT_EQ(g_ChannelParams[5].fCorrectionOffset, 1.0f);
    // A successful correction marks the channel and asks the host to refresh every view once.
    EXPECT_EQ(g_ChannelParams[5].bCorrected, 1);
    EXPECT_EQ(host.refreshes, 1);
    // An index equal to MAX_CHANNEL_COUNT is out of range: nothing is applied, so the refresh
    // count stays 1.
    history.ApplyDataCorrection(MAX_CHANNEL_COUNT, 2.0f, 0.0f);
    EXPECT_EQ(host.refreshes, 1);

    // A history window passes the sample to the host. A running host, or a table window, blocks
    // the call, so synced stays 7.
    history.SyncViewsToSample(7);
    EXPECT_EQ(host.synced, 7);
    host.running = true;
    history.SyncViewsToSample(9);
    EXPECT_EQ(host.synced, 7);
    host.running = false;
    CQV7411N_NewFrameDoc table(&host, VIEW_TYPE_TABLE, &view);
    table.SyncViewsToSample(9);
    EXPECT_EQ(host.synced, 7);
    ResetChannelModel();
}

TEST(ProjectDocumentTest, TitlesByViewKind) {
    FakeHost host;
    host.state = 0;
    FakeView view;
    const struct {
        int viewType;
        int showGraphType;
        bool stored;
        const char* title;
    } cases[] = {
        {VIEW_TYPE_HISTORY, 1, false, "历史曲线"},
        {VIEW_TYPE_HISTORY, 1, true, "[P1]历史曲线"},
        {VIEW_TYPE_TABLE, 7, false, "表格数据"},
        {VIEW_TYPE_TABLE, 8, false, "表格数据_焊接残余应力"},
        {VIEW_TYPE_TABLE, 0, false, "表格数据_平衡状态"},
        {VIEW_TYPE_BAR, 1, false, "棒图"},
        {VIEW_TYPE_CURVE, 3, false, "分布曲线"},
        {9, 1, false, "未知视图类型"},
    };
    // The stored flag adds the "[P1]" project-name prefix. Table graph kinds 7, 8 and 0 each get
    // their own title, and view type 9 gets the fallback text.
    for (const auto& c : cases) {
        CQV7411N_NewFrameDoc doc(&host, c.viewType, &view);
        doc.m_nShowGraphType = c.showGraphType;
        doc.SetStoredData(c.stored);
        EXPECT_EQ(doc.BuildTitle(), c.title);
    }
    // The signals cover channel, virtual, digital and rosette kinds; only the rosette carries
    // text, which ends up after the group number.
    view.signals = {{TitleSignal::Channel, 17, ""},
                    {TitleSignal::Virtual, 4096, ""},
                    {TitleSignal::Digital, 4225, ""},
                    {TitleSignal::Rosette, 2, "R"}};
    // With state 1 the prefix appears even though this curve window is not stored data, and its
    // title differs from the distribution title.
    host.state = 1;
    CQV7411N_NewFrameDoc curve(&host, VIEW_TYPE_CURVE, &view);
    EXPECT_EQ(curve.UpdateTitle(), "[P1]实时曲线 01-02-02_虚拟Ch1_数字Ch2应变花组_2:R  ");
    // UpdateTitle both returns the text and pushes it to the view, and the pushed text equals
    // BuildTitle.
    EXPECT_EQ(view.title, curve.BuildTitle());
}

} // namespace
