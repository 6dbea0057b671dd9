// The module information panel: its size from the text, its place in its
// area, and its painting.
#include "panels/links/DlgModuleInfo.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The same colour fills the buffer and draws the one-pixel border in paintEvent, so the border
// does not show against the fill; the pane around the panel fills its viewport with the same
// value.
constexpr QRgb kBackground = 0xECECEC;
// The narrowest the panel gets: the starting width in FitPixelSize and the floor of the fixed
// width when there is no area.
constexpr int kCharWidth = 16;

// Carriage returns are dropped first, so "\r\n" text gives the same lines as "\n" text; an empty
// text still yields one empty line.
QStringList Lines(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    return plain.split(QLatin1Char('\n'));
}

} // namespace

CDlgModuleInfo::CDlgModuleInfo(QWidget* parent) : QWidget(parent) {
    setObjectName("ModuleInfo");
    setWindowTitle(QString::fromUtf8("模块信息"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Information only: the windows beneath it keep their mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kCharWidth, kBaseHeight);
    SetArea(parent);
}

QFont CDlgModuleInfo::InfoFont() {
    QFont font(QString::fromUtf8("宋体"));
    font.setPixelSize(kLinePitch);
    return font;
}

// Example: "a\nb\nc" has two breaks, giving 34 + 2 * 32 = 98.
int CDlgModuleInfo::HeightForText(const QString& text) {
    return kBaseHeight + kLinePitch * static_cast<int>(text.count(QLatin1Char('\n')));
}

void CDlgModuleInfo::SetArea(QWidget* area) {
    // Removing the filter from the previous area stops that widget's resize and move events from
    // placing this panel once it has changed area.
    if (m_pArea != nullptr)
        m_pArea->removeEventFilter(this);
    m_pArea = area;
    if (m_pArea != nullptr) {
        m_pArea->installEventFilter(this);
        // Clears the fixed size that Place sets when there is no area, since setGeometry cannot go
        // beyond the minimum and maximum.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    Place();
}

bool CDlgModuleInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pArea && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        Place();
    // The event is passed on unchanged, so the area still handles it.
    return QWidget::eventFilter(watched, event);
}

void CDlgModuleInfo::SetInfoText(const QString& text) {
    m_strText = text;
    Place();
    update();
}

int CDlgModuleInfo::FitPixelSize(int width, int& widest) const {
    // As wide as the longest line, so that no module is cut off: when the
    // width is smaller, the text shrinks (never below a readable size).
    const QFontMetrics metrics(InfoFont());
    // Each line's advance gets 4 more pixels, which covers the 2-pixel left inset used when
    // painting.
    widest = kCharWidth;
    for (const QString& line : Lines(m_strText))
        widest = std::max(widest, metrics.horizontalAdvance(line) + 4);
    // A width of 0 means no limit, as in GetFullTextWidth. Example: widest 640 in a width of 400
    // gives 32 * 400 / 640 = 20; widest 2000 gives 6, which is raised to 14.
    if (widest > width && width > 0)
        return std::max(kSmallestPixelSize, kLinePitch * width / widest);
    return kLinePitch;
}

int CDlgModuleInfo::GetFullTextWidth() const {
    int widest = 0;
    FitPixelSize(0, widest);
    return widest;
}

int CDlgModuleInfo::HeightAt(int pixelSize) const {
    const int lineBreaks = static_cast<int>(m_strText.count(QLatin1Char('\n')));
    // Each of the lineBreaks + 1 lines loses the difference from full size. Example: two breaks at
    // size 20 give 98 - 12 * 3 = 62.
    return HeightForText(m_strText) - (kLinePitch - pixelSize) * (lineBreaks + 1);
}

void CDlgModuleInfo::Place() {
    if (m_pArea == nullptr) {
        // Its size follows from the text and the given width alone, never
        // from its own size: a container that lays it out settles at once.
        int widest = 0;
        m_nPixelSize = FitPixelSize(m_nFitWidth, widest);
        // The width scales with the text size, so a widest of 640 at size 20 becomes 400.
        setFixedSize(std::max(kCharWidth, widest * m_nPixelSize / kLinePitch), HeightAt(m_nPixelSize));
        return;
    }
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    QRect area = parent->rect();
    if (m_pArea != parent)
        area = QRect(m_pArea->mapTo(parent, QPoint(0, 0)), m_pArea->size());
    area.adjust(kMargin, kMargin, -kMargin, -kMargin);
    int widest = 0;
    m_nPixelSize = FitPixelSize(area.width(), widest);
    const int height = HeightAt(m_nPixelSize);
    const int width = widest * m_nPixelSize / kLinePitch;
    // bottom() is inclusive, hence the + 1 that puts the panel's last row on the area's last row.
    QRect frame(area.left(), area.bottom() - height + 1, width, height);
    // Intersecting with the area cuts the panel when even the smallest text is still too wide or
    // the lines are too tall.
    setGeometry(frame & area);
    raise();
}

void CDlgModuleInfo::FitToWidth(int width) {
    m_nFitWidth = std::max(width, 0);
    if (m_pArea == nullptr)
        Place();
}

// Unlike SetInfoText, this does not call Place, so the size and text size stay as they were for
// the previous text.
void CDlgModuleInfo::DrawInfoText(const QString& text) {
    m_strText = text;
    update();
}

void CDlgModuleInfo::paintEvent(QPaintEvent*) {
    // The whole frame is built in a pixmap and copied in one step; with WA_OpaquePaintEvent set,
    // this covers every pixel.
    QPixmap buffer(size());
    buffer.fill(QColor(kBackground));
    QPainter painter(&buffer);
    painter.setPen(QColor(kBackground));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont font = InfoFont();
    font.setPixelSize(m_nPixelSize);
    painter.setFont(font);
    int y = 0;
    for (const QString& line : Lines(m_strText)) {
        painter.setPen(line.contains(QLatin1Char('!')) ? QColor(255, 0, 0) : QColor(0, 0, 0));
        // Each line gets a band m_nPixelSize high, so the lines stack at the pitch of the current
        // text size, not at kLinePitch.
        painter.drawText(QRect(2, y, width() - 2, m_nPixelSize), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += m_nPixelSize;
    }
    painter.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}
