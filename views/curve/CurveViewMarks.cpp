// The curve view's cursor sync, distribution batches, sample marks,
// bookmarks and zero-time mark.
#include "views/curve/CurveViewWidget.h"

#include "model/AppSettings.h"
#include "model/GlobalDataLock.h"
#include "model/RunFlags.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <mutex>

// Sends the absolute sample under the active cursor (window start plus cursor index) through
// onCursorSync. Nothing is sent when sync is off, the cursor type is 3, fewer than two curve views
// exist, or no handler is set. The second cursor counts only in type 2 when it is the active one.
void CCurveViewWidget::SyncCursorToOtherViews() {
    const CCurveViewModel& m = m_model;
    if (!m.m_bCursorSync || m.m_nCursorType == 3 || CurveViews().size() < 2 || !onCursorSync)
        return;
    const int cursor = m.m_nCursorType == 2 && m.m_nActiveCursor == 1 ? m.m_Cursor1 : m.m_Cursor0;
    onCursorSync(m.m_nFirstSample + cursor);
}

// Refreshes the world to get the stored count, then passes the window start that
// CentredWindowStart gives for this sample to onMoveWindow if it is set. The window itself moves
// in that handler, not here.
void CCurveViewWidget::GoToSample(int sample) {
    RefreshWorld();
    const int first = CentredWindowStart(sample, m_model.PointCount(), m_world.nStoredCount);
    if (onMoveWindow)
        onMoveWindow(first);
    Invalidate();
}

// Either way the list is emptied first. Turning marks on therefore rereads the file and jumps to
// the current mark; turning them off also resets the current mark to 0.
void CCurveViewWidget::OnShowSampleMarks() {
    RefreshWorld();
    m_bMarksShown = !m_bMarksShown;
    m_sampleMarks.RemoveAll();
    if (!m_bMarksShown) {
        m_nCurrentMark = 0;
        Invalidate();
        return;
    }
    ReadSampleMarks();
    GoToSampleMark(m_nCurrentMark);
    Invalidate();
}

// Loads the marks from the mark file and clamps the current index into the new list. An empty list
// gives 0, because max(-1, 0) is 0.
void CCurveViewWidget::ReadSampleMarks() {
    m_sampleMarks = LoadSampleMarks(m_world.markPath);
    m_nCurrentMark = std::clamp(m_nCurrentMark, 0, std::max(m_sampleMarks.GetCount() - 1, 0));
}

// Does nothing while marks are hidden.
void CCurveViewWidget::ReloadSampleMarks() {
    if (!m_bMarksShown)
        return;
    RefreshWorld();
    ReadSampleMarks();
    Invalidate();
}

// Steps that leave the list are ignored. For example, with 3 marks and the current index at 2, a
// step of +1 changes nothing.
void CCurveViewWidget::OnStepSampleMark(int step) {
    const int next = m_nCurrentMark + step;
    if (next < 0 || next >= m_sampleMarks.GetCount())
        return;
    m_nCurrentMark = next;
    GoToSampleMark(next);
}

// If GetAt fails for the index, the view stays where it is.
void CCurveViewWidget::GoToSampleMark(int index) {
    SampleMark mark;
    if (m_sampleMarks.GetAt(index, mark))
        GoToSample(mark.nValue);
}

// Toggles a bookmark at the absolute sample under the active cursor, choosing the cursor the same
// way SyncCursorToOtherViews does.
void CCurveViewWidget::OnToggleBookmark() {
    const CCurveViewModel& m = m_model;
    const int cursor = m.m_nCursorType == 2 && m.m_nActiveCursor == 1 ? m.m_Cursor1 : m.m_Cursor0;
    m_bookmarks.Toggle(m.m_nFirstSample + cursor);
    Invalidate();
}

// Merges the bookmarks into the mark file. Nothing happens without a path or without bookmarks,
// and if the file already holds marks the user must answer yes. The file's mark values are reread,
// merged with the bookmarks through MergeBookmarks and written back. Marks are then hidden and
// bookmarks cleared, so showing marks again reads the merged file.
void CCurveViewWidget::OnBookmarksToSampleMarks() {
    RefreshWorld();
    const std::string& path = m_world.markPath;
    if (path.empty() || m_bookmarks.Samples().empty())
        return;
    if (GetSampleMarkCount(path) > 0 &&
        platform::MessageBox("是否覆盖当前采样标签?", g_strAppTitle,
                             platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    std::vector<int> marks;
    for (const SampleMark& mark : LoadSampleMarks(path))
        marks.push_back(mark.nValue);
    WriteSampleMarkList(path, MergeBookmarks(marks, m_bookmarks.Samples()));
    m_bMarksShown = false;
    m_sampleMarks.RemoveAll();
    m_nCurrentMark = 0;
    m_bookmarks.Clear();
    Invalidate();
}

// After the OK answer, takes every curve's value at the first cursor and passes them to
// ConfirmZeroTimeValues. They go with the channel ids and the matched sensor channels, for the
// zero-time file.
void CCurveViewWidget::OnConfirmZeroTime() {
    RefreshWorld();
    if (platform::MessageBox("是否确定该值为0时刻值?", "确认0时刻值", platform::MB_OKCANCEL) !=
        platform::IDOK)
        return;
    std::vector<float> values;
    for (int c = 0; c < int(m_model.m_Curves.size()); ++c)
        values.push_back(m_model.PointValue(c, m_model.m_Cursor0));
    // The matched sensors as they are set now.
    ZeroTimeTable& table = ZeroTimeValues();
    table.channels = m_world.matchedSensorChannels;
    ConfirmZeroTimeValues(table, m_model.GetChannelIDs(), values, m_world.zeroTimePath);
}

// Switches distribution to manual batches. The lock is taken only while sampling, and the curve
// data is reloaded inside the same scope. If the distribution is already manual, the early return
// skips AfterModelChange. AfterModelChange runs after the lock is released.
void CCurveViewWidget::OnDistributionManual() {
    RefreshWorld();
    {
        // The acquisition writes the live buffers under the data lock.
        std::unique_lock<platform::CriticalSection> lock(g_csData, std::defer_lock);
        if (m_model.m_bSampling)
            lock.lock();
        if (!m_model.SetDistributionManual(m_world.nStoredCount))
            return;
        if (m_model.m_bStoredData || m_model.m_bSampling)
            m_model.LoadCurveData(m_world);
    }
    AfterModelChange(false);
}

// Seeds the batch dialog with the current batch of each channel and the active line's channel id
// (0 if that line has no id). A dialog result of 0 or an empty list changes nothing. Unlike the
// manual switch, the new batches are always applied under the data lock.
void CCurveViewWidget::OnSelectDistributionBatch() {
    RefreshWorld();
    CCurveViewModel& m = m_model;
    if (!runBatchDialog || !m.IsManualDistribution())
        return;
    std::vector<int> batches(m.m_nSelIndex_Group.begin(), m.m_nSelIndex_Group.begin() + m.GetChannelCount());
    const std::vector<int> ids = m.GetChannelIDs();
    const int channel = m.m_nActiveLine < int(ids.size()) ? ids[std::size_t(m.m_nActiveLine)] : 0;
    if (runBatchDialog(batches, channel) == 0 || batches.empty())
        return;
    // A batch past the stored samples would read nothing.
    for (int& batch : batches)
        batch = std::clamp(batch, 0, std::max(m_world.nStoredCount - 1, 0));
    {
        std::lock_guard<platform::CriticalSection> lock(g_csData);
        m.SetDistributionBatches(batches, m_world);
    }
    AfterModelChange(true);
}
