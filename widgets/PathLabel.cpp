#include "widgets/PathLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("…");

bool IsSlash(QChar c) {
    return c == '/' || c == '\\';
}

} // namespace

QString ElideFolderOfPath(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype last = std::max(text.lastIndexOf('/'), text.lastIndexOf('\\'));
    if (last < 0)
        return metrics.elidedText(text, Qt::ElideRight, width);
    qsizetype first = 0;
    while (!IsSlash(text[first]))
        ++first;
    // The path starts at its first slash, or at the drive or word glued to it.
    while (first > 0 && !text[first - 1].isSpace())
        --first;
    const QString head = text.left(first);
    const QString name = text.mid(last + 1);
    const int room = width - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(kEllipsis + name);
    if (room < metrics.horizontalAdvance(QChar('/')))
        return metrics.elidedText(kEllipsis + "/" + name, Qt::ElideLeft, width);
    // As much of the folder's end as fits, from a slash on.
    const QString folder = text.mid(first, last + 1 - first);
    qsizetype from = folder.size() - 1;
    for (qsizetype i = folder.size() - 1; i >= 0; --i) {
        if (!IsSlash(folder[i]))
            continue;
        if (metrics.horizontalAdvance(folder.mid(i)) > room)
            break;
        from = i;
    }
    return head + kEllipsis + folder.mid(from) + name;
}

CPathLabel::CPathLabel(QWidget* parent) : QLabel(parent) {
    // The label takes the width it is given; the text follows it.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    setMinimumWidth(1);
}

void CPathLabel::SetFullText(const QString& text) {
    m_strFull = text;
    ShowFitted();
}

void CPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitted();
}

void CPathLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    ShowFitted();
}

void CPathLabel::ShowFitted() {
    // Not yet laid out, the label has no width of its own to fit.
    if (!isVisible()) {
        setText(m_strFull);
        return;
    }
    const int room = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
    setText(ElideFolderOfPath(m_strFull, fontMetrics(), std::max(room, 0)));
}
