// The borderless panel "模块信息" that shows the network module information
// text, one line a module link; a line with "!" is drawn red. It is a child
// of the main window: it moves with it and never covers a dialog. Given an
// area, it stands bottom-left inside it; without one, its container gives it
// a width and it takes the size of its lines at that width.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class CDlgModuleInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLinePitch = 32;
    static constexpr int kBaseHeight = 34;
    // Distance from the left and bottom edges of its area.
    static constexpr int kMargin = 8;
    // The smallest text size it shrinks to.
    static constexpr int kSmallestPixelSize = 14;

    explicit CDlgModuleInfo(QWidget* parent);

    // The widget whose rectangle it stands in (a descendant of its parent,
    // or the parent itself); it follows that widget's size and place.
    // nullptr: its container places it.
    void SetArea(QWidget* area);
    // Without an area: the text fits this width (shrinking as far as a
    // readable size) and the window takes the size of its lines.
    void FitToWidth(int width);
    // Stores the text and sizes the window for it.
    void SetInfoText(const QString& text);
    // Stores the text and repaints.
    void DrawInfoText(const QString& text);
    const QString& GetInfoText() const { return m_strText; }
    // 34 and 32 more for every line break.
    static int HeightForText(const QString& text);
    // "宋体" with a height of 32 pixels.
    static QFont InfoFont();
    // The height the text is drawn with: 32, less when the longest line
    // would not fit the area at that size.
    int GetTextPixelSize() const { return m_nPixelSize; }
    // The width the longest line takes at full size.
    int GetFullTextWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Bottom-left in its area, growing upward with its lines; the text
    // shrinks until its longest line fits the area's width, and the window
    // is cut to the area when the area is still smaller.
    void Place();
    // The text size at which the longest line fits the width; the width the
    // text wants at full size comes back in widest.
    int FitPixelSize(int width, int& widest) const;
    int HeightAt(int pixelSize) const;

    QString m_strText;
    QPointer<QWidget> m_pArea;
    int m_nPixelSize = kLinePitch;
    // The width its container gives it, without an area.
    int m_nFitWidth = 0;
};
