#pragma once
// TBitmapListDrawer: the gallery builder's picture strip, one owner-drawn widget.
//
// It owns the gallery package being edited (a TGalleryWriter) and two lists kept index for
// index: the pictures (size of the file, comment, package name) and their previews. It draws
// the previews as a row around the selected one with reflections, the selected picture's comment
// (edited in place), a position slider, "Add pictures" and "Remove selected" buttons, and while
// busy a progress panel with "Cancel". Everything is drawn into a back buffer, then shown.
//
// Pictures are added from files (the owner's "Add pictures" request, drops) through a worker
// thread (TAddPictureThread); the package is written only on the widget's thread. While work
// runs, the widget keeps processing events; the busy state keeps operations that may not
// overlap it from starting (removal and adding are allowed while the running work is
// cancellable, loading a set is not cancellable).
//
// Comments and the set name are Windows-1252 text; disk paths stay Unicode
// (std::filesystem::path) and never enter the package.
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/bitmap_list.h"
#include "builder/gallery_writer.h"
#include "platform/picture.h"

class QLineEdit;

namespace qorvex {

class TAddPictureThread;

inline constexpr char kUnnamedSet[] = "unnamed";
inline constexpr char kNoCommentText[] = "[no comment added]";
inline constexpr char kNoPictureText[] = "no picture added";

class TBitmapListDrawer : public QWidget {
 public:
  explicit TBitmapListDrawer(QWidget* parent = nullptr);
  ~TBitmapListDrawer() override;

  TBitmapList Pictures;
  TBitmapList Previews;
  TGalleryWriter Package;
  std::string SetName;
  bool Modified = false;
  bool Saved = false;
  bool Cancellable = true;
  bool CancelRequested = false;

  // The owner's requests: add pictures (button, keypad plus); the quality of a batch of dropped
  // files (mode 0, filter 5 when not set).
  std::function<void()> OnAddPictures;
  std::function<void(int& mode, int& filter)> OnSelectQuality;

  // A new set named "unnamed" in fileName (an existing file is replaced); Saved := false.
  bool NewSet(const std::string& fileName);
  // Opens fileName as the set; a file that is no package leaves an empty strip, no set open.
  // A damaged set (a damaged package, or pictures whose data does not read whole) is shown as
  // far as it reads and opened read-only (Package.ReadOnly), so that no save can drop what
  // could not be read; SetFault and UnreadablePictures tell what.
  bool OpenSet(const std::string& fileName);
  // Why the set opened last cannot be used whole (PackageFault); empty when sound.
  std::string SetFault;
  // The pictures whose data the last ReloadSet could not read whole, in list order.
  std::vector<std::string> UnreadablePictures;
  // An empty package in fileName; both lists cleared.
  bool CreateSet(const std::string& fileName);
  // Reads the strip again from the package: entries, previews, set name; Modified := false.
  void ReloadSet();

  void RemovePicture(int Index);
  void StartEditing();
  void FinishEditing(bool Cancel);
  bool Editing() const { return editing_; }
  void MoveSelection(int Step);
  int SelectedIndex() const;

  // Adds a batch: files, and every file below folders, in path order; returns how many were
  // added. Stops after the picture in work when cancelled.
  int AddPictureFiles(const std::vector<std::filesystem::path>& Names, int Mode, int Filter);
  // Adds one picture file; its entry (valid until the lists change), or nil when it could not be
  // read, scaled or stored.
  TBitmapListEntry* AddPictureFile(const std::filesystem::path& FileName, int Mode, int Filter);

  void BeginBusy(int Count);
  void EndBusy();
  void StepProgress();
  bool IsBusy() const { return busyCount_ > 0; }
  // Busy and not cancellable: nothing else may start.
  bool IsLocked() const { return IsBusy() && !Cancellable; }
  const std::string& PercentText() const { return percentText_; }
  int ProgressDone() const { return progressDone_; }
  int ProgressTotal() const { return progressTotal_; }

  // Draws the strip (and the progress panel when busy) into the back buffer and shows it.
  void Redraw();

  // Places of the layout, for the hit tests.
  QRect SliderRect() const;
  QRect AddButtonRect() const;
  QRect RemoveButtonRect() const;
  QRect CommentRect() const;
  QRect CancelButtonRect() const;
  QRect EditOkRect() const;
  QRect EditCancelRect() const;
  QLineEdit* CommentEditor() const { return editor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  class TCommentEdit;
  struct PictureJob;

  // Whether an operation may start now: not busy, or the running one is cancellable.
  bool Allowed() const { return !IsBusy() || Cancellable; }
  void ClosePackage();
  // Adds the preview of the picture entry (made from its encoded picture, which is then freed).
  void AddPreview(TBitmapListEntry& picture);
  // Runs the worker's end on this thread: stores its result in the package and, at the same
  // time, its entry in the lists, so that a batch started while this one waits (a drop) keeps
  // the strip and the package alike index for index.
  void PictureThreadDone(PictureJob& job);
  // Processes events until done() holds.
  void WaitUntil(const std::function<bool()>& done);
  void SelectAt(QPoint point);
  void DragSliderTo(int x);
  void UpdateHover(QPoint point);

  // Drawing (bitmap_list_drawer_paint.cpp).
  void DrawStrip(QPainter& painter);
  void DrawPreviews(QPainter& painter);
  void DrawComment(QPainter& painter);
  void DrawSlider(QPainter& painter);
  void DrawButtons(QPainter& painter);
  void DrawEditButtons(QPainter& painter);
  void DrawProgress(QPainter& painter);
  const QImage& DecodedPreview(int index);

  QImage backBuffer_;
  QLineEdit* editor_;  // child widget, owned by Qt's parent chain
  bool editing_ = false;
  bool dragging_ = false;
  bool hoverAdd_ = false, hoverRemove_ = false, hoverCancel_ = false, hoverEditOk_ = false,
       hoverEditCancel_ = false;

  int busyCount_ = 0;
  int progressTotal_ = 0;
  int progressDone_ = 0;
  std::string percentText_ = "0%";
  double animationOffset_ = 0;
  QElapsedTimer animationClock_;
  QTimer animationTimer_;

  // Decoded previews of the last drawing, by preview index.
  std::vector<std::pair<int, QImage>> decoded_;

  // The picture in work; nil when no worker runs. It lives in the frame of its AddPictureFile.
  PictureJob* job_ = nullptr;
};

}  // namespace qorvex
