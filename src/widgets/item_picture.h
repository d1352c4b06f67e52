#pragma once

#include "data/models.h"

#include <QPixmap>
#include <QString>

// The round picture at the start of an item row (the items list, the item picker): the photo
// cut to a circle; without a photo, or with one that does not decode, the first letter of the
// name in upper case on grey, or "?" for an empty name.
QPixmap itemPicture(const Item &item, int size);

// The letter the picture shows instead of a photo; empty when the photo shows.
QString itemPictureLetter(const Item &item);
