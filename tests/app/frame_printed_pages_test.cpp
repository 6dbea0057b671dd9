// Printed pages as the user gets them in a 1024x768 frame with two curve
// windows and a history window open as tabs: each page printed to a PDF file
// and read back (its picture and its words), and the print preview's page
// compared with it. A curve window prints alone, its boxes whole and where
// the user dropped them in the plot; the history window prints its
// information column beside the bands.
#include "CurveBoxHandling.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "GraphSheetChoices.h"
#include "ModalDialogSupport.h"
#include "PrintDialogToPdf.h"
#include "PrintedPageReading.h"

#include "app/ChildFrame.h"
#include "views/history/HistoryViewWidget.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The plots' background in the test's windows, seen nowhere else on a page.
constexpr COLORREF kPlotBack = 0xD8E8F8;

// A box's place: its frame's corner as a share of the plot's width and height.
QPointF InPlot(const QRect& frame, const QRect& plot) {
    return {double(frame.left() - plot.left()) / plot.width(),
            double(frame.top() - plot.top()) / plot.height()};
}

// The rectangle the colour covers in the picture (the plot), empty without it.
QRect AreaOfColour(const QImage& picture, QRgb colour) {
    QRect area;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == colour)
                area = area.united(QRect(x, y, 1, 1));
    return area;
}

// The boxes of one window on a page: each box found whole by its fill, named
// by the number of lines it shows, with its frame.
std::map<std::string, QRect> PrintedBoxes(const QImage& page, const std::vector<GivenBox>& given) {
    std::map<std::string, QRect> found;
    for (const QRgb fill : {kCursorFill, kInfoFill})
        for (const QRect& frame : BoxesOfFill(page, fill, 400)) {
            for (const GivenBox& framed : given) {
                const ScaledBox box = ReadScaledBox(page, frame, fill, framed.style.frame.rgb());
                if (!box.frameWhole)
                    continue;
                for (const GivenBox& g : given)
                    if (g.fill == fill && int(g.lines.size()) == box.lines)
                        found[g.name] = frame;
            }
        }
    return found;
}

// How far apart two pictures of one page are: the largest difference of
// their mean darkness over the cells of a 24 x 32 grid laid over each.
double InkDifference(const QImage& a, const QImage& b) {
    const auto darkness = [](const QImage& picture) {
        std::vector<double> cells(24 * 32, 0.0);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                cells[std::size_t(y * 32 / picture.height() * 24 + x * 24 / picture.width())] +=
                    (255 - qGray(picture.pixel(x, y))) / 255.0;
        const double cell = double(picture.width()) * picture.height() / cells.size();
        for (double& share : cells)
            share /= cell;
        return cells;
    };
    const std::vector<double> x = darkness(a), y = darkness(b.scaled(a.size(), Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
    double largest = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        largest = std::max(largest, std::abs(x[i] - y[i]));
    return largest;
}

// The paper of a print preview's page: its white sheet, without the grey
// around it and its shadow.
QImage PaperOf(const QImage& preview) {
    return preview.copy(AreaOfColour(preview, qRgb(0xFF, 0xFF, 0xFF)));
}

class FramePrintedPagesTest : public FrameRunTest {
protected:
    void SetUp() override {
        FrameRunTest::SetUp();
        FindCasesAndPrepareProject();
        StoreTimedRun(12);
        m_frame->resize(1024, 768);
    }

    // The window's tab clicked: its window in front, with the focus.
    void Activate(QWidget& view) {
        QMdiArea* area = m_frame->GetMdiArea();
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isAncestorOf(&view))
                area->setActiveSubWindow(sub);
        view.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(m_frame->GetActiveChildFrame()->isAncestorOf(&view));
    }

    // The active window printed to a PDF file by the command.
    QString PrintToPdf(const char* name, const std::function<bool()>& command) {
        const QString pdf = QString::fromStdString(m_scratch.File(name));
        AnswerPrintDialogWithPdf(m_frame, pdf);
        EXPECT_TRUE(command());
        return pdf;
    }

    // The boxes of the page, found whole, each where the screen shows it: its
    // corner at its share of the plot within 0.02 of the screen's; the boxes
    // by name.
    std::map<std::string, QRect> ExpectBoxesAsOnScreen(const QImage& page,
                                                       const std::map<std::string, QRect>& frames,
                                                       const QRect& plot, const std::vector<GivenBox>& given,
                                                       const std::string& what) {
        EXPECT_FALSE(page.isNull()) << what;
        const QRect paperPlot = AreaOfColour(page, ToQColor(kPlotBack).rgb());
        EXPECT_FALSE(paperPlot.isEmpty()) << what << ": the plot on the page";
        const std::map<std::string, QRect> printed = PrintedBoxes(page, given);
        for (const auto& [name, frame] : frames) {
            EXPECT_EQ(printed.count(name), 1u) << what << ": the " << name << " whole on the page";
            if (printed.count(name) == 0 || paperPlot.isEmpty())
                continue;
            const QPointF screen = InPlot(frame, plot), paper = InPlot(printed.at(name), paperPlot);
            EXPECT_NEAR(paper.x(), screen.x(), 0.02) << what << ": the " << name << " across the plot";
            EXPECT_NEAR(paper.y(), screen.y(), 0.02) << what << ": the " << name << " down the plot";
        }
        EXPECT_EQ(BoxesOfFill(page, kCursorFill, 400).size() + BoxesOfFill(page, kInfoFill, 400).size(),
                  frames.size())
            << what << ": the boxes of one window";
        return printed;
    }

    // 打印预览 of the 文件 menu: the page's picture, width pixels wide. The
    // windows behind the preview stay tabs, none of them floating.
    QImage PreviewOfFileMenu(int width) {
        QImage page;
        QMdiArea* area = m_frame->GetMdiArea();
        WhenModal<QPrintPreviewDialog>([&page, width, area](QPrintPreviewDialog& dialog) {
            page = PreviewPage(dialog, width);
            EXPECT_EQ(area->viewMode(), QMdiArea::TabbedView) << "the windows behind the preview";
            dialog.reject();
        });
        EXPECT_TRUE(m_frame->RunCommand(ID_FILE_PRINT_PREVIEW));
        return PaperOf(page.convertToFormat(QImage::Format_RGB32));
    }
};

// Two curve windows and a history window as tabs; in the first curve window
// the double cursor, the statistics box and the peak list, each box dragged
// to a place of its own. Printing that window puts it alone on the page with
// every box whole where it stands in the plot on the screen; the preview
// shows the same page; printing the other curve window shows none of the
// first's boxes. The history window with its column prints the column
// beside the bands, and its preview is its page.
TEST_F(FramePrintedPagesTest, EachWindowPrintsAloneAsItStandsOnTheScreen) {
    // The other window first: the first one's options become the defaults
    // of the windows opened after it.
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& second = *CCurveViewWidget::CurveViews().back();
    second.Model().m_Options.m_clrDataLineBack = kPlotBack;
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& first = *CCurveViewWidget::CurveViews().back();
    first.runPropertySheet = [](CPropRealTimeViewSheet& sheet) { return ChooseEveryBox(sheet, "9"); };
    ASSERT_TRUE(TriggerContextItem(first, ID_CURVE_PROPERTIES));
    ASSERT_TRUE(TriggerContextItem(first, ID_DOUBLE_CURSOR));
    ASSERT_TRUE(TriggerContextItem(first, ID_PEAK_LIST));
    first.Model().m_Options.m_clrDataLineBack = kPlotBack;
    ASSERT_TRUE(GivenBoxes(second).empty()) << "the other window shows no box";
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
    ASSERT_TRUE(TriggerContextItem(history, ID_SHOW_SPLIT));
    history.Model().m_Options.m_clrDataLineBack = kPlotBack;

    Activate(first);
    ASSERT_TRUE(first.isVisible());
    first.update();
    QApplication::processEvents();
    CCurveViewModel& m = first.Model();
    m.m_Cursor0 = 3;
    m.m_Cursor1 = 8;
    const PlotRect& p = m.GetPlotRect();
    const QRect plot(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
    std::map<std::string, QRect> frames = ReadEveryBox(first, "on the screen");
    ASSERT_EQ(frames.size(), 3u);
    // Each box dropped along the bottom of the plot, where a place in screen
    // pixels differs most from its share of the plot: the peak list at the
    // right, the statistics box in the middle, the read-out at the left.
    for (const auto& [name, across] :
         {std::pair{"peak list", 0.97}, std::pair{"statistics box", 0.6}, std::pair{"read-out", 0.25}}) {
        const QRect from = frames[name];
        const QPoint to(plot.left() + int(plot.width() * across) - from.width(),
                        plot.bottom() - 4 - from.height());
        const QPoint grip = from.center();
        Drag(first, grip, grip + (to - from.topLeft()));
        frames = ReadEveryBox(first, std::string("after dragging the ") + name);
        ASSERT_EQ(frames.count(name), 1u);
        EXPECT_GT(InPlot(frames[name], plot).y(), 0.3) << "the " << name << " low in the plot";
    }
    ASSERT_EQ(frames.size(), 3u);
    const std::vector<GivenBox> given = GivenBoxes(first);

    // 打印 of its context menu: this window alone, every box whole where it stands.
    const QString firstPdf =
        PrintToPdf("first.pdf", [&first] { return TriggerContextItem(first, ID_CURVE_PRINT); });
    const QImage page = PdfPicture(firstPdf);
    const std::map<std::string, QRect> printed = ExpectBoxesAsOnScreen(page, frames, plot, given, "dragged");
    // 打印预览 of the 文件 menu: the page that prints.
    const QImage preview = PreviewOfFileMenu(page.width() * 3);
    ASSERT_FALSE(preview.isNull());
    const std::map<std::string, QRect> previewed = PrintedBoxes(preview, given);
    const double sx = double(page.width()) / preview.width(), sy = double(page.height()) / preview.height();
    for (const auto& [name, frame] : printed) {
        ASSERT_EQ(previewed.count(name), 1u) << "the " << name << " whole in the preview";
        const QRectF at = previewed.at(name);
        const QRectF there(at.left() * sx, at.top() * sy, at.width() * sx, at.height() * sy);
        EXPECT_NEAR(there.left(), frame.left(), page.width() / 100.0) << "the " << name << " in the preview";
        EXPECT_NEAR(there.top(), frame.top(), page.height() / 100.0) << "the " << name << " in the preview";
        EXPECT_NEAR(there.width(), frame.width(), page.width() / 100.0) << "the " << name << "'s size";
    }
    EXPECT_LT(InkDifference(PdfPicture(firstPdf, 300, true), preview), 0.05)
        << "the preview's picture is the page";

    // The other curve window prints without the first one's boxes.
    Activate(second);
    const QImage secondPage =
        PdfPicture(PrintToPdf("second.pdf", [this] { return m_frame->RunCommand(ID_FILE_PRINT); }));
    EXPECT_TRUE(BoxesOfFill(secondPage, kCursorFill, 400).empty()) << "no read-out of the first window";
    EXPECT_TRUE(BoxesOfFill(secondPage, kInfoFill, 400).empty()) << "no boxes of the first window";

    // The history window: the column beside the bands, on paper and in the preview.
    Activate(history);
    const QString historyPdf =
        PrintToPdf("history.pdf", [&history] { return TriggerContextItem(history, ID_CURVE_PRINT); });
    const std::vector<PdfWord> words = PdfWords(historyPdf);
    std::vector<QRectF> labels;
    for (const PdfWord& w : words)
        if (w.text == QString::fromUtf8("测"))
            labels.push_back(w.box);
    ASSERT_FALSE(labels.empty()) << "the information column on the page";
    const QImage historyPage = PdfPicture(historyPdf);
    const QRect bands = AreaOfColour(historyPage, ToQColor(kPlotBack).rgb());
    ASSERT_FALSE(bands.isEmpty());
    const double pointsPerPixel = 72.0 / 100.0;
    for (const QRectF& label : labels) {
        EXPECT_LT(label.right(), bands.left() * pointsPerPixel) << "the column left of the bands";
        EXPECT_GT(label.top(), bands.top() * pointsPerPixel - 40) << "the column beside the bands";
    }
    const QImage historyPreview = PreviewOfFileMenu(historyPage.width() * 3);
    ASSERT_FALSE(historyPreview.isNull());
    EXPECT_LT(InkDifference(PdfPicture(historyPdf, 300, true), historyPreview), 0.05)
        << "the history preview's picture is its page";
}

// Boxes the window placed or moved by itself print where the screen shows
// them, each at its share of the plot: boxes never dragged (the peak list
// at the foot of the plot, the others at the top) in main windows of
// 1024x768 and 1280x800, a read-out dropped low at 9 pt whose fonts then
// grew to 24 pt (the window moves it where it fits), the boxes the window
// packs in a main window of 800x600, and a read-out dragged across the peak
// list (the list gives way).
TEST_F(FramePrintedPagesTest, BoxesTheWindowPlacedPrintWhereTheScreenShowsThem) {
    enum Move { kNone, kDropLowThenGrow, kAcrossThePeakList };
    const struct {
        const char* what;
        QSize frame;
        const char* size;
        Move move;
    } cases[] = {
        {"never dragged at 1024x768", {1024, 768}, "9", kNone},
        {"never dragged at 1280x800, 24 pt", {1280, 800}, "24", kNone},
        {"dropped low at 9 pt, then 24 pt", {1024, 768}, "9", kDropLowThenGrow},
        {"in a main window of 800x600", {800, 600}, "9", kNone},
        {"a read-out dragged across the peak list", {1024, 768}, "9", kAcrossThePeakList},
    };
    for (const auto& c : cases) {
        m_frame->resize(c.frame);
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
        CCurveViewWidget& view = *CCurveViewWidget::CurveViews().back();
        const char* size = c.size;
        view.runPropertySheet = [&size](CPropRealTimeViewSheet& sheet) {
            return ChooseEveryBox(sheet, size);
        };
        ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES)) << c.what;
        ASSERT_TRUE(TriggerContextItem(view, ID_DOUBLE_CURSOR)) << c.what;
        ASSERT_TRUE(TriggerContextItem(view, ID_PEAK_LIST)) << c.what;
        CCurveViewModel& m = view.Model();
        m.m_Options.m_clrDataLineBack = kPlotBack;
        Activate(view);
        m.m_Cursor0 = 3;
        m.m_Cursor1 = 8;
        const PlotRect& p = m.GetPlotRect();
        const QRect plot(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
        std::map<std::string, QRect> frames = ReadEveryBox(view, c.what);
        ASSERT_EQ(frames.size(), 3u) << c.what;
        if (c.move == kDropLowThenGrow) {
            const QRect from = frames["read-out"];
            const QPoint grip = from.center();
            Drag(view, grip, grip + QPoint(0, plot.top() + int(plot.height() * 0.62) - from.top()));
            size = "24";
            ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES)) << c.what;
            m.m_Options.m_clrDataLineBack = kPlotBack;
        } else if (c.move == kAcrossThePeakList) {
            const QRect from = frames["read-out"], list = frames["peak list"];
            const QPoint grip = from.center();
            Drag(view, grip, grip + (list.topLeft() - from.topLeft()));
        }
        frames = ReadEveryBox(view, c.what);
        ASSERT_EQ(frames.size(), 3u) << c.what;
        const QString pdf =
            PrintToPdf("placed.pdf", [&view] { return TriggerContextItem(view, ID_CURVE_PRINT); });
        ExpectBoxesAsOnScreen(PdfPicture(pdf), frames, plot, GivenBoxes(view), c.what);
        m_frame->CloseAllChildWindows();
        ASSERT_TRUE(ProcessEventsUntil([] { return CCurveViewWidget::CurveViews().empty(); }));
    }
}

} // namespace
