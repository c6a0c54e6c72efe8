#pragma once
// TAddPictureThread: scales one picture to its gallery size and encodes it as the stored JPEG,
// on a thread of its own, so the window stays responsive.
//
// The source picture belongs to the caller and must stay unchanged until the thread has
// finished; the result is read only after that (QThread::finished, delivered on the window's
// thread). Exact size: the output has the target size; otherwise the picture is fitted into the
// target keeping its aspect ratio.
#include <QThread>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/picture.h"

namespace qorvex {

class TAddPictureThread : public QThread {
 public:
  TAddPictureThread(const Picture& source, int filter, int mode, bool exactSize, int width, int height);
  ~TAddPictureThread() override;

  // The JPEG, or nothing when scaling or encoding failed. Only after the thread finished.
  std::optional<std::vector<uint8_t>>& Result() { return result_; }

 protected:
  void run() override;

 private:
  const Picture& source_;
  int filter_;
  int mode_;
  bool exactSize_;
  int width_;
  int height_;
  std::optional<std::vector<uint8_t>> result_;
};

}  // namespace qorvex
