#pragma once

#include <QImage>
#include <QString>

// The pictures the first screens show (the login's, the first set-up's), drawn from their SVG
// files when the program is built, at 48 and 96 pixels: the start then needs no SVG renderer,
// which comes with the first other picture. The picture `name` at `side` × `side` pixels, or a
// null image where none was drawn ahead.
QImage prerenderedPicture(const QString &name, int side);
