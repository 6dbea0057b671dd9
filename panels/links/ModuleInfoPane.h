// The frame's pane around the module information panel: the lines fit the
// pane's width and scroll within its height, so that a station with many
// cases keeps the pane, and with it the main window, inside the screen.
#pragma once

#include <QScrollArea>

class CDlgModuleInfo;

class CModuleInfoPane : public QScrollArea {
    Q_OBJECT
public:
    // Lines the pane asks room for before it scrolls.
    static constexpr int kShownLines = 4;

    explicit CModuleInfoPane(QWidget* parent = nullptr);

    CDlgModuleInfo* GetInfo() const { return m_pInfo; }
    // Stores the text, fits it to the pane and asks the frame for its room.
    void SetInfoText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the lines may take: the pane's, less a vertical scroll bar
    // whether one shows or not, so that the text size never depends on it.
    int LineWidth() const;
    void Fit();

    CDlgModuleInfo* m_pInfo = nullptr;
};
