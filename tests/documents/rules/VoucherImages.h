#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

namespace quorvane::test {

// A plain voucher face, 180 x 70 mm at 10 pixels a millimetre: `paper` framed by a border of
// `ink` 1 mm wide along its edge, saved as a JPEG at `path`. False when it cannot be saved.
inline bool SaveVoucherImage(const QString& path, const QColor& paper, const QColor& ink) {
    QImage image(1800, 700, QImage::Format_RGB32);
    image.fill(paper);
    QPainter painter(&image);
    painter.setPen(QPen(ink, 10));
    painter.drawRect(5, 5, 1790, 690);
    painter.end();
    return image.save(path, "JPEG", 90);
}

}  // namespace quorvane::test
