// The drawing control of the group dialogs.
#include "panels/data/DialogPicture.h"

#include <QPainter>

namespace {

constexpr int kSide = 175;

} // namespace

CDialogPicture::CDialogPicture(QWidget* parent) : QWidget(parent) {
    // The drawings live in the panels' static library: registered here, where they are used.
    Q_INIT_RESOURCE(dialog_images);
    setObjectName("id1106");
    setFixedSize(kSide, kSide);
}

int CDialogPicture::Load(unsigned id) {
    if (m_picture.LoadFromResource(id) == 0)
        return 0;
    m_nId = id;
    update();
    return 1;
}

void CDialogPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_picture.Render(&painter, 0, 0, 0, 0);
}
