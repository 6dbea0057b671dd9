// The status line's label: paths give way, names and causes stay.
#include "widgets/PathLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

namespace {

const QString kEllipsis = QStringLiteral("…");

bool IsSlash(QChar c) {
    return c == '/' || c == '\\';
}

// One stretch of the text: fixed, or the folder part of a path that gives
// way from its start (keeping its end from a slash on).
struct Piece {
    QString text;
    bool bFolder = false;
    qsizetype keptFrom = 0; // of a folder: where the part shown starts
};

QString Shown(const std::vector<Piece>& pieces) {
    QString text;
    for (const Piece& piece : pieces)
        text += piece.keptFrom > 0 ? kEllipsis + piece.text.mid(piece.keptFrom) : piece.text;
    return text;
}

// The last separator in text[from, limit), or -1 when there is none.
qsizetype LastSlashBefore(const QString& text, qsizetype from, qsizetype limit) {
    for (qsizetype i = limit - 1; i >= from; --i) {
        if (IsSlash(text[i]))
            return i;
    }
    return -1;
}

// The text cut into fixed stretches and the folder parts of the paths that
// start with the given folders (longer folders found first): a folder part
// runs from the path's start to its last separator, which lies before the
// next such path.
std::vector<Piece> FolderPieces(const QString& text, QStringList folders) {
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    std::vector<bool> taken(static_cast<std::size_t>(text.size()), false);
    struct Occurrence {
        qsizetype from;
        qsizetype folderEnd; // the folder's own last separator
        qsizetype end;
        bool operator<(const Occurrence& other) const { return from < other.from; }
    };
    std::vector<Occurrence> found;
    for (const QString& folder : folders) {
        const qsizetype last = std::max(folder.lastIndexOf('/'), folder.lastIndexOf('\\'));
        if (last <= 0)
            continue;
        for (qsizetype at = text.indexOf(folder); at >= 0; at = text.indexOf(folder, at + folder.size())) {
            if (std::any_of(taken.begin() + at, taken.begin() + at + folder.size(), [](bool t) { return t; }))
                continue;
            std::fill(taken.begin() + at, taken.begin() + at + folder.size(), true);
            found.push_back(Occurrence{at, at + last, at + folder.size()});
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<Piece> pieces;
    qsizetype done = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const qsizetype limit = i + 1 < found.size() ? found[i + 1].from : text.size();
        const qsizetype to = std::max(found[i].folderEnd, LastSlashBefore(text, found[i].end, limit));
        pieces.push_back(Piece{text.mid(done, found[i].from - done), false, 0});
        pieces.push_back(Piece{text.mid(found[i].from, to - found[i].from), true, 0});
        done = to;
    }
    pieces.push_back(Piece{text.mid(done), false, 0});
    return pieces;
}

// Where a folder part shown from its end starts: the latest separator
// whose end fits in room pixels with the rest as it stands, or the part's
// end when none does.
qsizetype KeptFromFitting(const std::vector<Piece>& pieces, std::size_t index, const QFontMetrics& metrics,
                          int width) {
    std::vector<Piece> trial = pieces;
    const QString& folder = pieces[index].text;
    qsizetype from = folder.size();
    for (qsizetype i = folder.size() - 1; i > 0; --i) {
        if (!IsSlash(folder[i]))
            continue;
        trial[index].keptFrom = i;
        if (metrics.horizontalAdvance(Shown(trial)) > width)
            break;
        from = i;
    }
    return from;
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

QString ElideFoldersOfPaths(const QString& text, const QStringList& folders, const QFontMetrics& metrics,
                            int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    std::vector<Piece> pieces = FolderPieces(text, folders);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].bFolder)
            order.push_back(i);
    }
    if (order.empty())
        return ElideFolderOfPath(text, metrics, width);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return pieces[a].text.size() > pieces[b].text.size();
    });
    for (const std::size_t index : order) {
        pieces[index].keptFrom = pieces[index].text.size();
        if (metrics.horizontalAdvance(Shown(pieces)) <= width) {
            pieces[index].keptFrom = KeptFromFitting(pieces, index, metrics, width);
            return Shown(pieces);
        }
    }
    return metrics.elidedText(Shown(pieces), Qt::ElideRight, width);
}

CPathLabel::CPathLabel(QWidget* parent) : QLabel(parent) {
    // The label takes the width it is given; the text follows it.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    setMinimumWidth(1);
}

void CPathLabel::SetFullText(const QString& text, const QStringList& folders) {
    m_strFull = text;
    m_folders = folders;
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
    setText(ElideFoldersOfPaths(m_strFull, m_folders, fontMetrics(), std::max(room, 0)));
}
