// The module information pane: the panel's width from the pane's, the
// pane's wish from the panel's lines.
#include "panels/links/ModuleInfoPane.h"

#include "panels/links/DlgModuleInfo.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

CModuleInfoPane::CModuleInfoPane(QWidget* parent) : QScrollArea(parent) {
    setObjectName("ModuleInfoScroll");
    setFrameShape(QFrame::NoFrame);
    // The panel keeps the size of its lines; the pane scrolls over it.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    setPalette(colours);
    viewport()->setAutoFillBackground(true);
    m_pInfo = new CDlgModuleInfo(this);
    m_pInfo->SetArea(nullptr);
    setWidget(m_pInfo);
    Fit();
}

void CModuleInfoPane::SetInfoText(const QString& text) {
    m_pInfo->SetInfoText(text);
    Fit();
    updateGeometry();
}

int CModuleInfoPane::LineWidth() const {
    return width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CModuleInfoPane::Fit() {
    m_pInfo->FitToWidth(LineWidth());
}

void CModuleInfoPane::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    Fit();
}

QSize CModuleInfoPane::sizeHint() const {
    // Room for a few lines at full size; more lines scroll.
    const QString& text = m_pInfo->GetInfoText();
    const int lines = static_cast<int>(text.count(QLatin1Char('\n')));
    const int shown =
        CDlgModuleInfo::HeightForText(QString(std::min(lines, kShownLines - 1), QLatin1Char('\n')));
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QSize(m_pInfo->GetFullTextWidth() + extent, shown + 2 * frameWidth());
}

QSize CModuleInfoPane::minimumSizeHint() const {
    // As wide as the longest line at the smallest text, so that no line is
    // cut; one line high: never a floor the frame has to grow for.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int narrowest =
        m_pInfo->GetFullTextWidth() * CDlgModuleInfo::kSmallestPixelSize / CDlgModuleInfo::kLinePitch + 1;
    return QSize(narrowest + extent + 2 * frameWidth(), CDlgModuleInfo::kBaseHeight + extent);
}
