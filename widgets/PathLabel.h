// A one-line label whose text may name files and folders: when the text does
// not fit, the folders give way ("…") and the names and what the text says
// of them stay whole.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

class QFontMetrics;

// The text as it fits in width pixels: whole when it fits; otherwise the
// part before the path, "…", as much of the folder's end as fits and the
// file's name; a text without a path is cut at its end.
QString ElideFolderOfPath(const QString& text, const QFontMetrics& metrics, int width);

// The same for a text that names the given folders, anywhere and maybe more
// than one: only what lies before the last folder name of each gives way,
// the longest first, so that the text between them (a cause, what became of
// a run) stays whole. Without any of them in the text, as above.
QString ElideFoldersOfPaths(const QString& text, const QStringList& folders, const QFontMetrics& metrics,
                            int width);

class CPathLabel : public QLabel {
public:
    explicit CPathLabel(QWidget* parent = nullptr);

    // The whole text and the folders it may name; the label shows it as it fits.
    void SetFullText(const QString& text, const QStringList& folders = {});
    const QString& FullText() const { return m_strFull; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowFitted();

    QString m_strFull;
    QStringList m_folders;
};
