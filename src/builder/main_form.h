#pragma once
// TMainForm: the gallery builder's window. It holds the "File" and "Picture" menus and the
// picture strip (TBitmapListDrawer), which fills the window and owns the package being edited.
//
// Creating the window settles the storage folders (the first-start question included), creates
// the working file in the picture-set folder and starts a new set in it; destroying it frees the
// strip (closing the package without compaction) and deletes the working file, also when the
// set was saved elsewhere.
//
// A save that fails (write error, disk full, folder gone) leaves the package open and the
// Saved/Modified state as it was, and says so in a message box; a New, Open or Close whose save
// question was answered Yes stops when that save is cancelled or fails. Every question and file
// dialog goes through TBuilderDialogs, so tests answer them.
#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <string>

#include "builder/builder_dialogs.h"
#include "builder/bitmap_list_drawer.h"
#include "platform/resample_filter.h"

class QAction;

namespace qorvex {

inline constexpr char kBuilderCaption[] = "Qorvex Picture Packer";

class TMainForm : public QMainWindow {
 public:
  // nil dialogs: TQtBuilderDialogs.
  explicit TMainForm(std::unique_ptr<TBuilderDialogs> dialogs = nullptr);
  ~TMainForm() override;

  TBitmapListDrawer* Strip() const { return strip_; }
  const std::filesystem::path& WorkingFile() const { return workingFile_; }
  // The picture-set folder as a disk path.
  std::filesystem::path PictureSetFolder() const;
  // Where the add dialog starts: the user's pictures folder, else the home folder.
  std::filesystem::path PicturesFolder() const;
  // What the save dialog proposes: the set's name (no "/" or "\\") with ".qtp".
  std::filesystem::path ProposedFileName() const;

  // The commands of the menus; the bool ones report whether they were carried out.
  void NewSet();
  void OpenSet();
  bool SaveSet();
  void AddPictures();
  void EditComment();
  void RemovePicture();
  void RenameSet();
  // Enables the menu commands for the strip's state (run when a menu opens).
  void UpdateMenus();

  // The quality choice kept for the next batch.
  int ResizeMode = kResizeModeResample;
  int ResizeFilter = kFilterLanczos3;

  QAction* NewAction;
  QAction* OpenAction;
  QAction* SaveAction;
  QAction* CloseAction;
  QAction* AddPicturesAction;
  QAction* EditCommentAction;
  QAction* RemovePictureAction;
  QAction* RenameAction;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Not busy, or the running operation may be cancelled.
  bool Allowed() const;
  // The save question when the set was modified; whether the command may go on.
  bool SaveIfModified();
  void CreateMenus();
  void StartNewSet();
  // What the strip could not read of a damaged set, for messages: "; " and the fault, then the
  // unreadable pictures by name.
  std::string DamageDetails() const;

  std::unique_ptr<TBuilderDialogs> dialogs_;
  TBitmapListDrawer* strip_;  // the central widget, owned by the window
  std::filesystem::path workingFile_;
};

}  // namespace qorvex
