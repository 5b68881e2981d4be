#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// A picture of ASize in one colour, as the bytes of a JPEG file.
inline QByteArray JpegPicture(const QSize& ASize, const QColor& AColour) {
    QImage picture(ASize, QImage::Format_RGB32);
    picture.fill(AColour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return jpeg;
}
