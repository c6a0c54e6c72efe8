#pragma once
// A decoded picture (platform/picture.h) as a QImage for drawing: block-compressed pictures are
// decoded first; the image owns a copy of the pixels.
#include <QImage>

#include "platform/picture.h"

namespace qorvex {

// A null image for an empty picture.
QImage ImageOfPicture(const Picture& picture);

}  // namespace qorvex
