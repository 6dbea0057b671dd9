// A one-line label whose text may end in a file's path: when the text does
// not fit, the folder gives way ("…") and the file's name stays whole.
#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;

// The text as it fits in width pixels: whole when it fits; otherwise the
// part before the path, "…", as much of the folder's end as fits and the
// file's name; a text without a path is cut at its end.
QString ElideFolderOfPath(const QString& text, const QFontMetrics& metrics, int width);

class CPathLabel : public QLabel {
public:
    explicit CPathLabel(QWidget* parent = nullptr);

    // The whole text; the label shows it as it fits.
    void SetFullText(const QString& text);
    const QString& FullText() const { return m_strFull; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowFitted();

    QString m_strFull;
};
