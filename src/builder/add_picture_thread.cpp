/*
 * Scales and encodes one borrowed picture in run() and leaves the bytes in result_ for its owner.
 */
#include "builder/add_picture_thread.h"

#include <exception>

#include "builder/gallery_picture.h"
#include "builder/picture_preview.h"
#include "platform/resample_filter.h"
#include "platform/picture_writer.h"

namespace qorvex {

TAddPictureThread::TAddPictureThread(const Picture& source, int filter, int mode, bool exactSize, int width,
                                     int height)
    : source_(source), filter_(filter), mode_(mode), exactSize_(exactSize), width_(width), height_(height) {}

// The members and the borrowed picture must outlive run(), so destruction blocks until it has
// returned.
TAddPictureThread::~TAddPictureThread() { wait(); }

void TAddPictureThread::run() {
  try {
    QSize size(width_, height_);
    if (!exactSize_) size = FitSize(source_.width, source_.height, width_, height_);
    result_ = WriteJpeg(ScalePicture(source_, size.width(), size.height(), mode_, filter_), kGalleryJpegQuality);
  } catch (const std::exception&) {
    // An exception may not leave run(), so failure becomes an empty result.
    result_.reset();
  }
}

}  // namespace qorvex
