// Printing of the curve views: one view or all shown views on one page with
// the header and footer of the page setup. The picture is carried onto the
// paper by the painter's scale, so the view's fonts and boxes never change.
#include "views/curve/ChannelPanelPainter.h"
#include "views/curve/CurvePrintLayout.h"
#include "views/curve/CurveViewWidget.h"
#include "views/shared/PrintSetup.h"
#include "views/shared/PrintedFile.h"
#include "views/shared/PrintedWindows.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

std::vector<CCurveViewWidget*> CCurveViewWidget::ViewsToPrint() {
    // A tab behind this one says it is visible: only the windows the user
    // sees beside this one print with it.
    if (PrintsAlone(this))
        return {this};
    std::vector<CCurveViewWidget*> shown;
    for (CCurveViewWidget* view : CurveViews())
        if (view == this || (StandsOnScreen(view) && view->window() == window()))
            shown.push_back(view);
    return shown;
}

CurvePrintLayout PreparePrintLayout(const QRect& page, double pxPerMm, const PageSetupValues& setup,
                                    const std::vector<PrintedPicture>& views) {
    CurvePrintLayout layout;
    if (views.empty())
        return layout;
    // The screen area printed: the union of the views' places in their window.
    QWidget* top = views.front().widget->window();
    QRect source;
    std::vector<QRect> places;
    for (const PrintedPicture& view : views) {
        const QRect place(view.widget->mapTo(top, QPoint(0, 0)), view.widget->size());
        places.push_back(place);
        source = source.united(place);
    }
    layout.page = ComputeCurvePrintGeometry(
        setup, {double(page.left()), double(page.top()), double(page.right() + 1), double(page.bottom() + 1)},
        pxPerMm, pxPerMm, source.width(), source.height());
    const CurvePrintGeometry& g = layout.page;
    // Text is drawn at one scale for x and y: each view is laid out anew for
    // the shape its place takes on the page instead of being stretched.
    layout.scale = std::min(g.scaleX, g.scaleY);
    for (const QRect& place : places)
        layout.places.push_back(
            {QPointF(g.body.left + (place.left() - source.left()) * g.scaleX,
                     g.body.top + (place.top() - source.top()) * g.scaleY),
             QSize(std::max(int(std::lround(place.width() * g.scaleX / layout.scale)), 1),
                   std::max(int(std::lround(place.height() * g.scaleY / layout.scale)), 1))});
    return layout;
}

void PaintPrintedPage(QPainter& painter, const QRect& page, double pxPerMm, const PageSetupValues& setup,
                      const std::vector<PrintedPicture>& views) {
    if (views.empty())
        return;
    const CurvePrintLayout layout = PreparePrintLayout(page, pxPerMm, setup, views);
    const CurvePrintGeometry& g = layout.page;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const PrintedPlace& place = layout.places[i];
        painter.save();
        painter.translate(place.origin);
        painter.scale(layout.scale, layout.scale);
        painter.setClipRect(QRect(QPoint(0, 0), place.size));
        views[i].paint(painter, place.size);
        painter.restore();
    }
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    painter.setFont(font);
    const auto rect = [](const PrintRectF& r) { return QRectF(r.left, r.top, r.Width(), r.Height()); };
    painter.drawText(rect(g.header), Qt::AlignCenter, QString::fromStdString(setup.strHeader));
    painter.drawLine(QPointF(g.header.left, g.separatorY), QPointF(g.header.right, g.separatorY));
    painter.drawText(rect(g.footer), Qt::AlignHCenter | Qt::AlignBottom,
                     QString::fromStdString(setup.strFooter));
}

int PrintViewPictures(QPrinter& printer, const PageSetupValues& setup,
                      const std::vector<PrintedPicture>& views) {
    if (views.empty())
        return 0;
    QPainter painter;
    CPrintedFile output(printer);
    if (!output.Begin(painter))
        return 0;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PaintPrintedPage(painter, QRect(QPoint(0, 0), page.size()), printer.resolution() / 25.4, setup, views);
    return output.End(painter) ? 1 : 0;
}

void RunPrintCommand(QWidget* parent, bool preview, const PageSetupValues& setup,
                     const std::vector<PrintedPicture>& views) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer);
    if (!preview) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() == QDialog::Accepted)
            PrintViewPictures(printer, setup, views);
        return;
    }
    // The windows keep their tabs behind the preview: it is a dialog of its
    // own and shows the page that prints.
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, parent,
                     [&](QPrinter* target) { PrintViewPictures(*target, setup, views); });
    dialog.exec();
}

PrintedPicture CurvePicture(CCurveViewWidget* view) {
    return {view, [view](QPainter& painter, const QSize& size) {
                view->SetPrintArea(size);
                view->ScaleForPrinting(true);
                view->PrintViewBody(painter);
                view->ScaleForPrinting(false);
            }};
}

void CCurveViewWidget::ScaleForPrinting(bool toPrinter) {
    if (toPrinter && !m_bPrinting) {
        LayoutPlot(width(), height());
        m_screenPlot = m_model.GetPlotRect();
    }
    m_bPrinting = toPrinter;
    const QSize area = toPrinter && !m_PrintArea.isEmpty() ? m_PrintArea : size();
    LayoutPlot(area.width(), area.height());
    m_bEnvelopesDirty = true;
    if (!toPrinter)
        m_bCacheDirty = true;
}

void CCurveViewWidget::PrintViewBody(QPainter& painter) {
    RefreshRunFlags();
    PrepareFrameStep();
    CGraphDisplayOptions options = m_model.m_Options;
    // Paper is white: the window's background colour stays on the screen.
    options.m_clrViewBack = 0xFFFFFF;
    m_pPainter->BeginPicture();
    m_pPainter->Draw(painter, options, m_world);
    painter.setFont(PictureFont());
    if (CurvesShown()) {
        PaintCurves(painter);
        PaintCursors(painter);
        PaintPeakMarkers(painter);
    }
    PaintLegend(painter);
    // The page's own boxes, laid out for its place as the screen's are for
    // the window; the screen's stay as they were painted.
    std::vector<FittedTextBox> boxes;
    std::vector<int> kinds;
    m_noteRects.clear(); // no notes on paper
    if (CurvesShown())
        PaintTextBoxes(painter, boxes, kinds);
}

int CCurveViewWidget::PrintViews(QPrinter& printer, const PageSetupValues& setup,
                                 const std::vector<CCurveViewWidget*>& views) {
    std::vector<PrintedPicture> pictures;
    for (CCurveViewWidget* view : views)
        pictures.push_back(CurvePicture(view));
    return PrintViewPictures(printer, setup, pictures);
}

void CCurveViewWidget::OnPrint(bool preview) {
    std::vector<PrintedPicture> pictures;
    for (CCurveViewWidget* view : ViewsToPrint())
        pictures.push_back(CurvePicture(view));
    if (!PrintsAlone(this))
        for (const PrintedPicture& beside : picturesBeside ? picturesBeside() : std::vector<PrintedPicture>())
            if (beside.widget->window() == window() && StandsOnScreen(beside.widget))
                pictures.push_back(beside);
    RunPrintCommand(this, preview, pageSetup ? pageSetup() : PageSetupValues(), pictures);
}
