// The explanatory drawing of the rosette and residual-stress dialogs
// (control 1106): one of the program's "IMAGE" resources drawn over a white
// 175 x 175 square.
#pragma once

#include "tooltip/ResourcePicture.h"

#include <QWidget>

class CDialogPicture : public QWidget {
    Q_OBJECT
public:
    explicit CDialogPicture(QWidget* parent = nullptr);

    // Shows the resource; 0 when it is missing (the earlier drawing stays).
    int Load(unsigned id);
    // The resource shown; 0 before any.
    unsigned PictureId() const { return m_nId; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CResourcePicture m_picture;
    unsigned m_nId = 0;
};
