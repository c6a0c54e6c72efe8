/*
 * Runs the strip apart from its painting: opening sets, adding and removing pictures, editing
 * comments, input and the busy state. AddPictureFile starts a worker and sits in WaitUntil while
 * events go on; when the worker ends, PictureThreadDone stores the JPEG in Package and appends to
 * Pictures and Previews in one go. Because these waits process events, a handler can call back
 * into the strip in the middle of an operation, so adding and removing first ask Allowed(). Entry
 * i of both lists stands for picture i of the package, and the selection is held in Previews.
 */
#include "builder/bitmap_list_drawer.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <system_error>

#include "builder/add_picture_thread.h"
#include "builder/gallery_picture.h"
#include "builder/picture_file_list.h"
#include "builder/picture_import.h"
#include "builder/picture_preview.h"
#include "platform/resample_filter.h"
#include "builder/texture_size.h"
#include "core/file_engine.h"
#include "core/text_format.h"
#include "platform/text_encoding.h"
#include "qtui/dialog_parts.h"

namespace qorvex {

namespace {

constexpr int kAnimationIntervalMs = 40;
constexpr int kDefaultDropMode = kResizeModeResample;
constexpr int kDefaultDropFilter = kFilterLanczos3;

}  // namespace

// The in-place comment editor: Enter finishes with saving, Escape without.
class TBitmapListDrawer::TCommentEdit : public QLineEdit {
 public:
  explicit TCommentEdit(TBitmapListDrawer* strip) : QLineEdit(strip), strip_(strip) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      strip_->FinishEditing(false);
    } else if (event->key() == Qt::Key_Escape) {
      strip_->FinishEditing(true);
    } else {
      QLineEdit::keyPressEvent(event);
    }
  }

 private:
  TBitmapListDrawer* strip_;
};

// One picture from its reading to its entry: the worker reads source while it runs.
struct TBitmapListDrawer::PictureJob {
  Picture source;
  std::unique_ptr<TAddPictureThread> worker;
  bool done = false;
  // Stays null when scaling, encoding or storing fails, which is how AddPictureFile reports
  // failure.
  TBitmapListEntry* entry = nullptr;
};

TBitmapListDrawer::TBitmapListDrawer(QWidget* parent) : QWidget(parent), editor_(new TCommentEdit(this)) {
  setFocusPolicy(Qt::StrongFocus);
  // Hovering needs move events while no button is held.
  setMouseTracking(true);
  setAcceptDrops(true);
  // Qt no longer clears the background, so painting has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // This limit is static in Qt and applies to every QImageReader in the process.
  QImageReader::setAllocationLimit(kPictureImportLimitMiB);
  editor_->setFrame(false);
  editor_->setStyleSheet("QLineEdit { background: rgb(1, 1, 1); color: white; }");
  editor_->hide();
  animationTimer_.setInterval(kAnimationIntervalMs);
  QObject::connect(&animationTimer_, &QTimer::timeout, this, [this] { Redraw(); });
}

TBitmapListDrawer::~TBitmapListDrawer() {
  // The worker reads the picture inside the job, so it has to end before anything is torn down.
  if (job_) job_->worker->wait();
  Package.Close(false, true);
}

void TBitmapListDrawer::ClosePackage() {
  Package.Close(false, true);
  Pictures.Clear();
  Previews.Clear();
}

bool TBitmapListDrawer::CreateSet(const std::string& fileName) {
  ClosePackage();
  return Package.CreatePool(fileName);
}

bool TBitmapListDrawer::NewSet(const std::string& fileName) {
  ClosePackage();
  std::error_code error;
  // The error_code overload does not throw, and its result is ignored: a file that was not there
  // is no failure.
  std::filesystem::remove(std::filesystem::path(fileName), error);
  const bool created = CreateSet(fileName) && Package.SetPoolName(kUnnamedSet) && Package.Compact();
  Saved = false;
  ReloadSet();
  return created;
}

bool TBitmapListDrawer::OpenSet(const std::string& fileName) {
  ClosePackage();
  const bool opened = Package.OpenFile(fileName, fmShareDenyNone);
  SetFault = PackageFault(Package.Package, opened);
  ReloadSet();
  // This has to follow ReloadSet, which fills UnreadablePictures.
  Package.ReadOnly = opened && (!SetFault.empty() || !UnreadablePictures.empty());
  return opened;
}

void TBitmapListDrawer::ReloadSet() {
  Modified = false;
  const bool wasCancellable = Cancellable;
  // With Cancellable off and the busy count raised, Allowed() is false, so adding or removing from
  // an event processed in the loop cannot shift the lists. The former value comes back at the end.
  Cancellable = false;
  BeginBusy(Package.TextureCount());
  Pictures.Clear();
  Previews.Clear();
  UnreadablePictures.clear();
  SetName = Package.PoolName;
  // Names are copied: processing events below must not see the list change under the loop.
  const std::vector<std::string> names = Package.TextureNames;
  for (const std::string& name : names) {
    std::string stored;
    bool whole = false;
    try {
      const TFolderListEntry* folder = Package.GetTextureFolder(name);
      whole = folder && folder->ReadFileAsString("DATA", stored);
    } catch (const EStreamError&) {
      // A damaged zlib stream: the picture is unreadable like a cut one.
    }
    // An unreadable picture still gets its entry, with empty data; skipping it would shift every
    // later index against the package.
    if (!whole) {
      stored.clear();
      UnreadablePictures.push_back(name);
    }
    const TPoint size = Package.GetImageDimension(name);
    TBitmapListEntry* entry = Pictures.Add(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())), size.X, size.Y);
    entry->Comment = Package.GetDescription(name);
    entry->TextureName = name;
    AddPreview(*entry);
    StepProgress();
    QCoreApplication::processEvents();
  }
  if (Previews.Count() > 0) Previews.Select(0);
  EndBusy();
  Cancellable = wasCancellable;
  Redraw();
}

void TBitmapListDrawer::AddPreview(TBitmapListEntry& picture) {
  QSize size;
  const QByteArray preview = MakePreview(picture.Bitmap, QSize(picture.Width, picture.Height), size);
  TBitmapListEntry* entry = Previews.Add(preview, size.width(), size.height());
  entry->TextureName = picture.TextureName;
  // The preview is made first, as it needs these bytes; afterwards only the size and texts of the
  // picture are kept in memory.
  picture.Bitmap.clear();
}

int TBitmapListDrawer::SelectedIndex() const { return Previews.SelectedIndex(); }

void TBitmapListDrawer::RemovePicture(int Index) {
  // The range test also catches the -1 that SelectedIndex gives when nothing is selected.
  if (Index < 0 || Index >= Pictures.Count() || !Allowed()) return;
  Modified = true;
  // The lists follow the package: when the package keeps the picture, so does the strip.
  if (!Package.DeleteTexture(Index, false)) return;
  const int selected = Previews.SelectedIndex();
  Pictures.Delete(Index);
  Previews.Delete(Index);
  // The cache is keyed by preview index, and the entries behind the removed one have just moved
  // down by one.
  decoded_.clear();
  // The same number now means the following picture. Removing the last of five calls Select(4),
  // which is clamped to 3.
  if (Previews.Count() > 0) Previews.Select(selected);
  Redraw();
}

void TBitmapListDrawer::StartEditing() {
  if (editing_ || IsBusy() || Pictures.Count() == 0) return;
  editing_ = true;
  const TBitmapListEntry* entry = Pictures.Get(std::max(0, SelectedIndex()));
  editor_->setText(QtText(entry->Comment));
  const QRect area = CommentRect();
  editor_->setGeometry(area.left() + 1, area.top() + 1, area.width() - 2, 19);
  editor_->show();
  editor_->setFocus();
  Redraw();
}

void TBitmapListDrawer::FinishEditing(bool Cancel) {
  if (!editing_) return;
  if (!Cancel && Pictures.Count() > 0) {
    TBitmapListEntry* entry = Pictures.Get(std::max(0, SelectedIndex()));
    const std::string text = Utf8ToWindows1252(editor_->text().toStdString());
    // The strip shows the new comment only if the package took it, so the two do not drift apart.
    if (Package.SetDescription(entry->TextureName, text)) entry->Comment = text;
    Modified = true;
  }
  editing_ = false;
  // The edit buttons go away without a mouse move, so their hover state is cleared here.
  hoverEditOk_ = hoverEditCancel_ = false;
  editor_->hide();
  setFocus();
  Redraw();
}

void TBitmapListDrawer::MoveSelection(int Step) {
  // FinishEditing finds its entry through the selection again, so the selection must hold still
  // while a comment is edited.
  if (editing_ || Previews.Count() < 2) return;
  // Select clamps, so stepping past either end stays there and does not wrap round.
  Previews.Select(std::max(0, SelectedIndex()) + Step);
  Redraw();
}

int TBitmapListDrawer::AddPictureFiles(const std::vector<std::filesystem::path>& Names, int Mode, int Filter) {
  if (!Allowed()) return 0;
  CancelRequested = false;
  const std::vector<std::filesystem::path> files = ListPictureFiles(Names);
  BeginBusy(static_cast<int>(files.size()));
  int added = 0;
  for (const std::filesystem::path& file : files) {
    if (AddPictureFile(file, Mode, Filter)) ++added;
    StepProgress();
    QCoreApplication::processEvents();
    // The request is cleared only when the outermost work ends. A cancel during a batch nested in
    // another, such as a drop, therefore stops the outer batch too.
    if (CancelRequested) break;
  }
  EndBusy();
  Redraw();
  return added;
}

TBitmapListEntry* TBitmapListDrawer::AddPictureFile(const std::filesystem::path& FileName, int Mode, int Filter) {
  if (!Allowed()) return nullptr;
  std::optional<Picture> picture = ReadPictureFile(FileName);
  if (!picture) return nullptr;
  const int width = TextureSide(picture->width);
  const int height = TextureSide(picture->height);
  // Only one worker runs at a time. When a drop is handled inside another picture's wait, this
  // loop finishes that picture first, and the outer wait then finds its own job done.
  WaitUntil([this] { return job_ == nullptr; });
  PictureJob job{std::move(*picture), nullptr, false, nullptr};
  // The worker keeps a reference to job.source, so job must stay in this frame, unmoved, until
  // done is set.
  job.worker = std::make_unique<TAddPictureThread>(job.source, Filter, Mode, true, width, height);
  job_ = &job;
  job.worker->start();
  WaitUntil([&job] { return job.done; });
  return job.entry;
}

void TBitmapListDrawer::PictureThreadDone(PictureJob& job) {
  job.worker->wait();
  // The result lives in the worker, so it is moved out before the worker is destroyed.
  const std::optional<std::vector<uint8_t>> jpeg = std::move(job.worker->Result());
  job.worker.reset();
  job_ = nullptr;
  // Set ahead of the early returns below, so that a failed picture also ends the wait in
  // AddPictureFile.
  job.done = true;
  if (!jpeg) return;
  // A picture the package does not take counts as unreadable: strip and package must stay
  // alike index for index.
  const std::string name = AddGalleryJpeg(Package, *jpeg, TPoint{job.source.width, job.source.height}, "");
  if (name.empty()) return;
  Modified = true;
  job.entry = Pictures.Add(QByteArray(reinterpret_cast<const char*>(jpeg->data()), static_cast<qsizetype>(jpeg->size())),
                           job.source.width, job.source.height);
  // The name must be set before AddPreview, which copies it to the preview entry.
  job.entry->TextureName = name;
  AddPreview(*job.entry);
  if (Previews.SelectedIndex() < 0) Previews.Select(0);
  Redraw();
}

void TBitmapListDrawer::WaitUntil(const std::function<bool()>& done) {
  // The worker's end is noticed here, not through a posted event: a wait nested inside the
  // dispatch of posted events (a drop handled while a batch waits) is not given the events
  // posted meanwhile, and would wait for ever.
  constexpr int kWorkerPollMs = 10;
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Processing events may have run a nested wait that already finished this job and cleared
    // job_, so the condition is tested again.
    if (done()) break;
    if (job_ == nullptr) {
      // No worker to wait on; the short sleep keeps the loop from spinning.
      QThread::msleep(kWorkerPollMs);
    } else if (job_->worker->wait(QDeadlineTimer(kWorkerPollMs))) {
      PictureThreadDone(*job_);
    }
  }
}

void TBitmapListDrawer::BeginBusy(int Count) {
  if (!animationTimer_.isActive()) {
    animationClock_.start();
    animationTimer_.start();
  }
  const bool first = busyCount_ == 0;
  ++busyCount_;
  // Nested work adds to the same total, so the percentage can fall: two of four done is 50%, and
  // after a drop of six more the next step gives 3 of 10, or 30%.
  progressTotal_ += Count;
  if (first) {
    // StepProgress raises this to 0 at once and so writes the starting percentage.
    progressDone_ = -1;
    StepProgress();
  }
}

void TBitmapListDrawer::EndBusy() {
  busyCount_ = std::max(0, busyCount_ - 1);
  // Inner work leaves the counters and the cancel request alone; only the outermost end resets
  // them.
  if (busyCount_ > 0) return;
  CancelRequested = false;
  hoverCancel_ = false;
  progressTotal_ = 0;
  progressDone_ = 0;
  animationTimer_.stop();
  Redraw();
}

void TBitmapListDrawer::StepProgress() {
  ++progressDone_;
  // A total of zero, as for an empty set, would divide by zero.
  if (progressTotal_ > 0) {
    const TFormatValue percent[] = {static_cast<double>(progressDone_) / progressTotal_ * 100.0};
    percentText_ = FormatText("%.0n%%", percent);
  }
}

void TBitmapListDrawer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (editing_) {
    const QRect area = CommentRect();
    editor_->setGeometry(area.left() + 1, area.top() + 1, area.width() - 2, 19);
  }
  Redraw();
}

// Returning false keeps Tab from moving the focus away from the strip, which needs it for its
// keys.
bool TBitmapListDrawer::focusNextPrevChild(bool) { return false; }

void TBitmapListDrawer::keyPressEvent(QKeyEvent* event) {
  const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
  switch (event->key()) {
    case Qt::Key_Space:
      StartEditing();
      break;
    case Qt::Key_Left:
    case Qt::Key_A:
      MoveSelection(-1);
      break;
    case Qt::Key_Right:
    case Qt::Key_D:
      MoveSelection(1);
      break;
    case Qt::Key_Delete:
      if (!editing_) RemovePicture(SelectedIndex());
      break;
    case Qt::Key_Minus:
      // Minus and plus act only from the keypad; the same keys on the main block are accepted
      // without effect.
      if (keypad && !editing_) RemovePicture(SelectedIndex());
      break;
    case Qt::Key_Plus:
      if (keypad && !editing_ && OnAddPictures) OnAddPictures();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TBitmapListDrawer::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // Each event moves one picture, however large its delta; turning the wheel up goes left.
  if (delta != 0) MoveSelection(delta > 0 ? -1 : 1);
  event->accept();
}

void TBitmapListDrawer::SelectAt(QPoint point) {
  const int s = std::max(0, SelectedIndex());
  for (int i = 0; i <= 9; ++i) {
    // The search runs outwards from the selection (s, s+1, s-1, and so on up to nine away), so
    // where hit areas overlap the nearer preview wins. Get returns null past either end.
    for (int index : {s + i, s - i}) {
      const TBitmapListEntry* entry = Previews.Get(index);
      if (entry && entry->HitRect.contains(point)) {
        Previews.Select(index);
        Redraw();
        return;
      }
    }
  }
}

void TBitmapListDrawer::DragSliderTo(int x) {
  const int count = Previews.Count();
  if (count < 2) return;
  const QRect slider = SliderRect();
  // QRect::right() is the last pixel inside, so adding 1 gives the full width. With five pictures
  // and a slider 200 wide, 130 pixels in gives 0.65 * 4 = 2.6, which rounds to index 3; positions
  // off the ends are clamped by Select.
  const double position = static_cast<double>(x - slider.left()) / (slider.right() + 1 - slider.left());
  Previews.Select(static_cast<int>(std::nearbyint((count - 1) * position)));
  Redraw();
}

void TBitmapListDrawer::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  (editing_ ? static_cast<QWidget*>(editor_) : this)->setFocus();
  if (event->button() != Qt::LeftButton || editing_) return;
  // Five extra pixels at each end make the first and last positions easier to grab.
  if (SliderRect().adjusted(-5, 0, 5, 0).contains(point)) {
    dragging_ = true;
    DragSliderTo(point.x());
    return;
  }
  SelectAt(point);
}

void TBitmapListDrawer::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  (editing_ ? static_cast<QWidget*>(editor_) : this)->setFocus();
  if (dragging_) DragSliderTo(point.x());
  UpdateHover(point);
}

void TBitmapListDrawer::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  // Cleared before the editing branch returns, so a release ends a drag in that case as well.
  dragging_ = false;
  if (editing_) {
    if (EditOkRect().contains(point)) {
      FinishEditing(false);
    } else if (EditCancelRect().contains(point)) {
      FinishEditing(true);
    }
    return;
  }
  if (IsBusy() && Cancellable && CancelButtonRect().contains(point)) {
    // This only raises a flag; AddPictureFiles looks at it once the picture in work is finished.
    CancelRequested = true;
  } else if (RemoveButtonRect().contains(point)) {
    RemovePicture(SelectedIndex());
  } else if (AddButtonRect().contains(point)) {
    if (OnAddPictures) OnAddPictures();
  } else if (Previews.SelectedIndex() >= 0 && CommentRect().contains(point)) {
    StartEditing();
  }
}

void TBitmapListDrawer::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  UpdateHover(QPoint(-1, -1));
}

void TBitmapListDrawer::UpdateHover(QPoint point) {
  const bool add = !editing_ && AddButtonRect().contains(point);
  const bool remove = !editing_ && RemoveButtonRect().contains(point);
  const bool cancel = IsBusy() && Cancellable && CancelButtonRect().contains(point);
  const bool editOk = editing_ && EditOkRect().contains(point);
  const bool editCancel = editing_ && EditCancelRect().contains(point);
  const bool overComment = !IsBusy() && !editing_ && Previews.SelectedIndex() >= 0 && CommentRect().contains(point);
  // The cursor is set before the early return because overComment is not among the states compared
  // there.
  setCursor(overComment ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (add == hoverAdd_ && remove == hoverRemove_ && cancel == hoverCancel_ && editOk == hoverEditOk_ &&
      editCancel == hoverEditCancel_) {
    return;
  }
  hoverAdd_ = add;
  hoverRemove_ = remove;
  hoverCancel_ = cancel;
  hoverEditOk_ = editOk;
  hoverEditCancel_ = editCancel;
  Redraw();
}

void TBitmapListDrawer::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TBitmapListDrawer::dropEvent(QDropEvent* event) {
  std::vector<std::filesystem::path> names;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) names.emplace_back(url.toLocalFile().toStdString());
  }
  // Accepted before the pictures are added, since AddPictureFiles runs the whole batch inside this
  // handler.
  event->acceptProposedAction();
  if (names.empty()) return;
  int mode = kDefaultDropMode;
  int filter = kDefaultDropFilter;
  // The callback gets both values by reference and may change them; without one the defaults
  // stand.
  if (OnSelectQuality) OnSelectQuality(mode, filter);
  AddPictureFiles(names, mode, filter);
}

}  // namespace qorvex
