#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// The image text, the one stored form of a picture (item photos, the business logo): the
// Base64 text (standard alphabet, "=" padding, no line breaks) of a PNG whose longer side is at
// most 400 pixels. The empty text means no picture.

// The longest side a stored picture keeps.
inline constexpr int kImageTextMaxSide = 400;

// The size a picture of `size` (upright) is stored at: the longer side at most 400, the other in
// proportion rounded half away from zero, never below 1 pixel; a picture is never enlarged.
QSize imageTextSize(const QSize &size);

// The image text of a picture file's bytes, whatever its format (recognised from the content):
// turned upright by its orientation mark, then reduced by nearest-pixel sampling. None for no
// bytes or anything that is not a readable picture, a picture above Qt's allocation limit
// included. Of a file with several frames the first is taken.
std::optional<QString> imageTextFromBytes(const QByteArray &bytes);

// The picture an image text holds; a null image for the empty text and for a text that is not
// Base64 of a readable picture, which readers show as no picture.
QImage imageOfText(const QString &text);
