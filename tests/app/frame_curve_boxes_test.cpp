// The curve window's three boxes as a user handles them in a 1024x768 frame:
// each dragged with the mouse to where the user drops it (over a peak
// marker, nothing drawn over its text), the cursors left where they were,
// the places kept by the window layout, and every box whole in the picture
// on the screen and in the print preview, in a small and a large font.
#include "CurveBoxHandling.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "GraphSheetChoices.h"
#include "ModalDialogSupport.h"

#include <QApplication>
#include <QPrintPreviewDialog>

#include <algorithm>

namespace {

class FrameCurveBoxesTest : public FrameRunTest {
protected:
    // A new curve window of the stored run with a double cursor, every
    // statistic, the legend and a peak list of 10, its boxes in the size's font.
    CCurveViewWidget& OpenWindow(const char* size) {
        EXPECT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
        CCurveViewWidget& view = *CCurveViewWidget::CurveViews().back();
        view.runPropertySheet = [size](CPropRealTimeViewSheet& sheet) { return ChooseEveryBox(sheet, size); };
        EXPECT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
        EXPECT_TRUE(TriggerContextItem(view, ID_DOUBLE_CURSOR));
        EXPECT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
        QApplication::processEvents();
        return view;
    }

    // The layout saved, every window closed and the layout opened again;
    // the peak list switched on again in the reopened window.
    CCurveViewWidget* Reopen() {
        const std::string layout = m_frame->GetDocumentLayoutFile();
        EXPECT_EQ(m_frame->SaveWindowLayout(layout), 1);
        m_frame->CloseAllChildWindows();
        EXPECT_TRUE(ProcessEventsUntil([] { return CCurveViewWidget::CurveViews().empty(); }));
        EXPECT_EQ(m_frame->LoadWindowLayout(layout, true), 1);
        if (CCurveViewWidget::CurveViews().size() != 1u)
            return nullptr;
        CCurveViewWidget* view = CCurveViewWidget::CurveViews().front();
        if (!view->Model().m_bPeakListShown)
            EXPECT_TRUE(TriggerContextItem(*view, ID_PEAK_LIST));
        QApplication::processEvents();
        return view;
    }

    // 打印预览 of the view's context menu: the page's picture.
    QImage PrintPreview(CCurveViewWidget& view) {
        QImage page;
        WhenModal<QPrintPreviewDialog>([&page](QPrintPreviewDialog& dialog) {
            page = PreviewPage(dialog, 2400);
            dialog.reject();
        });
        EXPECT_TRUE(TriggerContextItem(view, ID_CURVE_PRINT_PREVIEW));
        return page;
    }
};

// Each box is dragged to a free place over the curve (the statistics box
// over a peak marker) and stays where it was dropped, whole and uncovered;
// the cursors do not move; the layout brings the places back; the print
// preview shows every box with all its lines inside a whole frame.
TEST_F(FrameCurveBoxesTest, DraggedBoxesKeepTheirPlacesAndShowWholeOnScreenAndOnPaper) {
    FindCasesAndPrepareProject();
    StoreTimedRun(12);
    m_frame->resize(1024, 768);
    for (const char* size : {"9", "24"}) {
        const std::string what = std::string(size) + " pt";
        CCurveViewWidget& view = OpenWindow(size);
        ASSERT_TRUE(view.isVisible()) << what;
        CCurveViewModel& m = view.Model();
        m.m_Cursor0 = 3;
        m.m_Cursor1 = 8;
        std::map<std::string, QRect> frames = ReadEveryBox(view, what);
        ASSERT_EQ(frames.size(), 3u) << what;
        const PlotRect& p = m.GetPlotRect();
        const QRect plot(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
        std::vector<QPoint> markers = PeakMarkers(view);
        ASSERT_FALSE(markers.empty()) << what;
        bool overMarker = false;
        for (const char* name : {"peak list", "read-out", "statistics box"}) {
            std::vector<QRect> others;
            for (const auto& [other, frame] : frames)
                if (other != name)
                    others.push_back(frame);
            const QRect from = frames[name];
            const std::optional<QRect> to = DropPlace(from, plot, others, markers);
            ASSERT_TRUE(to.has_value()) << what << ": room for the " << name;
            for (const QPoint& marker : markers)
                overMarker = overMarker || to->adjusted(4, 4, -4, -4).contains(marker);
            const QPoint grip = from.topLeft() + QPoint(from.width() / 2, from.height() / 2);
            Drag(view, grip, grip + (to->topLeft() - from.topLeft()));
            EXPECT_EQ(m.m_Cursor0, 3) << what << ": dragging the " << name;
            EXPECT_EQ(m.m_Cursor1, 8) << what << ": dragging the " << name;
            frames = ReadEveryBox(view, what + " after dragging the " + name);
            EXPECT_EQ(frames[name], *to) << what << ": the " << name << " where it was dropped";
        }
        EXPECT_TRUE(overMarker) << what << ": a box over a peak marker";

        CCurveViewWidget* reopened = Reopen();
        ASSERT_NE(reopened, nullptr) << what;
        EXPECT_EQ(ReadEveryBox(*reopened, what + " reopened"), frames) << what << ": the places kept";

        const QImage page = PrintPreview(*reopened);
        ASSERT_FALSE(page.isNull()) << what;
        // The page is laid out anew for its own shape, so the boxes may stand
        // elsewhere on it; each shows every line it is given.
        const CGraphDisplayOptions& o = reopened->Model().m_Options;
        std::vector<int> printed, given;
        for (const GivenBox& box : GivenBoxes(*reopened))
            given.push_back(int(box.lines.size()));
        for (const auto& [fill, frameColour] :
             {std::pair{kCursorFill, qRgb(0, 0, 0)}, std::pair{kInfoFill, qRgb(0, 0, 0)},
              std::pair{kInfoFill, ToQColor(o.m_clrTotalMsg).rgb()}})
            for (const QRect& frame : BoxesOfFill(page, fill, 2000)) {
                const ScaledBox box = ReadScaledBox(page, frame, fill, frameColour);
                if (!box.frameWhole)
                    continue;
                printed.push_back(box.lines);
                EXPECT_GT(box.rightRoom, 2) << what << ": the text inside the printed frame";
            }
        std::sort(printed.begin(), printed.end());
        std::sort(given.begin(), given.end());
        EXPECT_EQ(printed, given) << what << ": every box whole, in a whole frame, on paper";
        m_frame->CloseAllChildWindows();
        ASSERT_TRUE(ProcessEventsUntil([] { return CCurveViewWidget::CurveViews().empty(); }));
    }
}

} // namespace
