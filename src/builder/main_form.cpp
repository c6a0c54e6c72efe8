/*
 * Runs the commands of the picture-set window. Menu actions and the strip's callbacks lead to
 * methods that test the strip's state, ask through dialogs_, change the strip or its package, and
 * then bring SetName, Saved and Modified into line. New, Open and Close go through SaveIfModified
 * first and stop when it returns false. Saved decides whether SaveSet compacts the package in
 * place or asks for a file name.
 */
#include "builder/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <system_error>

#include "builder/quality_form.h"
#include "builder/working_file.h"
#include "core/folders.h"
#include "core/local_clock.h"
#include "platform/disk_path.h"
#include "platform/special_folders.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

constexpr int kMinimumWidth = 540;
constexpr int kMinimumHeight = 400;

}  // namespace

TMainForm::TMainForm(std::unique_ptr<TBuilderDialogs> dialogs)
    : dialogs_(dialogs ? std::move(dialogs) : std::make_unique<TQtBuilderDialogs>()), strip_(new TBitmapListDrawer(this)) {
  setWindowTitle(kBuilderCaption);
  QCoreApplication::setApplicationName(kBuilderCaption);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // The multiplication comes first, so the integer division loses nothing: 540 x 400 opens as 810
  // x 600.
  resize(kMinimumWidth * 3 / 2, kMinimumHeight * 3 / 2);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // This must follow resize, because rect() supplies the half size to subtract. On a 1920 x 1080
    // area at the origin the centre is (959, 539), the window's own centre is (404, 299), and the
    // window moves to (555, 240).
    move(screen->availableGeometry().center() - rect().center());
  }

  const std::string programFolder = GetProgramFolder();
  SetupFolderLocation(programFolder);
  InitFolders(programFolder);

  CreateMenus();
  setCentralWidget(strip_);
  strip_->SetName = kUnnamedSet;
  strip_->OnAddPictures = [this] { AddPictures(); };
  // The incoming values are overwritten, not read: the question starts from ResizeMode and
  // ResizeFilter, so it shares its last answer with AddPictures.
  strip_->OnSelectQuality = [this](int& mode, int& filter) {
    SelectPictureQuality(ResizeMode, ResizeFilter, this);
    mode = ResizeMode;
    filter = ResizeFilter;
  };
  // The folders must be settled by now, since the path comes from PictureSetFolder, and
  // StartNewSet needs workingFile_ to be filled in.
  workingFile_ = CreateWorkingFile(PictureSetFolder(), LocalNow());
  StartNewSet();
}

TMainForm::~TMainForm() {
  // Left to the QWidget destructor, the strip would be deleted only after this body, when the file
  // has already been removed. A deleted child leaves its parent's list, so it is not deleted
  // twice.
  delete strip_;  // closes the package before its file goes
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!workingFile_.empty()) std::filesystem::remove(workingFile_, error);
}

std::filesystem::path TMainForm::PictureSetFolder() const { return DiskPath(UserGalleriesFolder); }

std::filesystem::path TMainForm::PicturesFolder() const {
  std::filesystem::path folder = SpecialFolderPath(SpecialFolder::MyPictures);
  return folder.empty() ? SpecialFolderPath(SpecialFolder::UserHome) : folder;
}

std::filesystem::path TMainForm::ProposedFileName() const {
  // The set's name as a file name: no folder separators, never empty.
  std::string name = Windows1252ToUtf8(strip_->SetName);
  // Replacing single bytes cannot split a UTF-8 character, since the bytes of a multi-byte
  // sequence are all outside ASCII. "Rome/Paris" becomes "Rome_Paris".
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = kUnnamedSet;
  return std::filesystem::path(name + kSetExtension);
}

void TMainForm::CreateMenus() {
  QMenu* file = menuBar()->addMenu("File");
  NewAction = file->addAction("New ...", this, [this] { NewSet(); });
  OpenAction = file->addAction("Open ...", this, [this] { OpenSet(); });
  SaveAction = file->addAction("Save", this, [this] { SaveSet(); });
  file->addSeparator();
  CloseAction = file->addAction("Close", this, [this] { close(); });
  QMenu* picture = menuBar()->addMenu("Picture");
  AddPicturesAction = picture->addAction("Add pictures ...", this, [this] { AddPictures(); });
  EditCommentAction = picture->addAction("Edit picture comment", this, [this] { EditComment(); });
  RemovePictureAction = picture->addAction("Remove picture", this, [this] { RemovePicture(); });
  picture->addSeparator();
  RenameAction = picture->addAction("Rename picture set", this, [this] { RenameSet(); });
  // The enabled states are computed only as a menu opens, so they can be out of date afterwards.
  // SaveSet, AddPictures and RenameSet therefore test the state again themselves.
  for (QMenu* menu : {file, picture}) QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });
}

void TMainForm::UpdateMenus() {
  const bool busy = strip_->IsBusy();
  const bool pictures = strip_->Pictures.Count() > 0;
  for (QAction* action : {NewAction, OpenAction, SaveAction, CloseAction}) action->setEnabled(!busy);
  // A damaged set is shown read-only: nothing may change it.
  const bool writable = Allowed() && !strip_->Package.ReadOnly;
  SaveAction->setEnabled(!busy && !strip_->Package.ReadOnly);
  // Changing commands follow Allowed() rather than busy, so they stay available during an
  // operation that may be cancelled, while the File commands are greyed.
  AddPicturesAction->setEnabled(writable);
  RenameAction->setEnabled(writable);
  RemovePictureAction->setEnabled(writable && pictures);
  EditCommentAction->setEnabled(!busy && pictures);
}

bool TMainForm::Allowed() const { return !strip_->IsLocked(); }

void TMainForm::StartNewSet() {
  // An empty path means there is no working file, and the short circuit then skips the strip's
  // NewSet; both cases end in the same message.
  if (workingFile_.empty() || !strip_->NewSet(workingFile_.string())) {
    dialogs_->ShowError(this, "The working file in \"" + Utf8ToWindows1252(PictureSetFolder().string()) +
                                  "\" cannot be created: pictures cannot be added until a picture set is opened.");
  }
  // A fresh set has nothing worth saving, so the next New, Open or Close asks no save question.
  strip_->Modified = false;
}

bool TMainForm::SaveIfModified() {
  if (!strip_->Modified) return true;
  switch (dialogs_->AskSaveChanges(this)) {
    case TSaveAnswer::Yes:
      return SaveSet();
    // Modified stays set here. If the user answers No and then cancels the open dialog, the old
    // set is still shown and the question comes again next time.
    case TSaveAnswer::No:
      return true;
    case TSaveAnswer::Cancel:
      break;
  }
  return false;
}

void TMainForm::NewSet() {
  if (strip_->IsLocked() || !SaveIfModified()) return;
  StartNewSet();
}

void TMainForm::OpenSet() {
  if (!Allowed() || !SaveIfModified()) return;
  const std::filesystem::path file = dialogs_->OpenSetFile(this, PictureSetFolder());
  if (file.empty()) return;
  const bool opened = strip_->OpenSet(file.string());
  // With Saved set, a later SaveSet compacts the opened file instead of asking for a name.
  strip_->Saved = true;
  strip_->Modified = false;
  const std::string shown = "The picture set \"" + Utf8ToWindows1252(file.string()) + "\"";
  if (!opened) {
    dialogs_->ShowError(this, shown + " could not be opened: " + strip_->SetFault + ".");
  } else if (strip_->Package.ReadOnly) {
    dialogs_->ShowError(this, shown + " is damaged and is opened read-only" + DamageDetails() + ".");
  }
}

// Each part begins with "; " so that the result can follow a sentence directly, and it is empty
// when nothing is known. A fault "bad index" with pictures a and b gives: ; bad index; these
// pictures could not be read: "a" "b"
std::string TMainForm::DamageDetails() const {
  std::string details;
  if (!strip_->SetFault.empty()) details += "; " + strip_->SetFault;
  if (!strip_->UnreadablePictures.empty()) {
    details += "; these pictures could not be read:";
    for (const std::string& name : strip_->UnreadablePictures) details += " \"" + name + "\"";
  }
  return details;
}

bool TMainForm::SaveSet() {
  if (!Allowed()) return false;
  TGalleryWriter& package = strip_->Package;
  if (package.ReadOnly) {
    // Saving would keep only what could be read: fewer pictures than the set holds.
    dialogs_->ShowError(this, "The picture set \"" + Utf8ToWindows1252(package.FileName) +
                                  "\" is damaged and opened read-only: it is not saved" + DamageDetails() + ".");
    return false;
  }
  if (strip_->Saved) {
    if (!package.Compact()) {
      dialogs_->ShowError(this, "The picture set could not be saved to \"" + Utf8ToWindows1252(package.FileName) + "\".");
      return false;
    }
    strip_->Modified = false;
    strip_->Redraw();
    return true;
  }
  std::filesystem::path file = dialogs_->SaveSetFile(this, PictureSetFolder(), ProposedFileName());
  if (file.empty()) return false;
  // Whatever extension was typed is replaced, so "trip.v2" is saved under the stem "trip".
  file.replace_extension(kSetExtension);
  // Only a set still called kUnnamedSet takes its name from the file, so Rome.qtp names it "Rome";
  // a set with its own name keeps it. The old name is held so that a failure of either step below
  // can restore it.
  const std::string oldName = package.PoolName;
  const bool renamed = oldName == kUnnamedSet;
  // A failed save leaves the set as it was, its name included.
  if ((renamed && !package.SetPoolName(Utf8ToWindows1252(file.stem().string()))) || !package.SaveAs(file.string())) {
    if (renamed) package.SetPoolName(oldName);
    dialogs_->ShowError(this, "The picture set could not be saved to \"" + Utf8ToWindows1252(file.string()) + "\".");
    return false;
  }
  package.Close(false, true);
  // Reopening on the new file moves further editing there. workingFile_ keeps its path, so
  // StartNewSet can use that file again.
  if (!package.OpenFile(file.string(), fmShareDenyNone)) {
    // Saved, but the saved file cannot be edited: the strip shows it from its own file.
    strip_->OpenSet(file.string());
  }
  // Read back from the package, because the save may have renamed the set.
  strip_->SetName = package.PoolName;
  strip_->Saved = true;
  strip_->Modified = false;
  strip_->Redraw();
  return true;
}

void TMainForm::AddPictures() {
  if (!Allowed() || strip_->Package.ReadOnly) return;
  const std::vector<std::filesystem::path> files = dialogs_->OpenPictureFiles(this, PicturesFolder());
  if (files.empty()) return;
  // Asked only after files were chosen, so cancelling the file dialog brings up no quality
  // question.
  SelectPictureQuality(ResizeMode, ResizeFilter, this);
  strip_->AddPictureFiles(files, ResizeMode, ResizeFilter);
}

void TMainForm::EditComment() { strip_->StartEditing(); }

void TMainForm::RemovePicture() {
  if (strip_->Package.ReadOnly) return;
  // A negative index, meaning no selection, becomes 0, so the first picture is removed.
  strip_->RemovePicture(std::max(0, strip_->SelectedIndex()));
}

void TMainForm::RenameSet() {
  if (!Allowed() || strip_->Package.ReadOnly) return;
  const std::optional<std::string> name = dialogs_->AskSetName(this, strip_->SetName);
  if (!name) return;
  // The package is renamed first; if that fails, the strip keeps its old name and Modified is
  // untouched.
  if (!strip_->Package.SetPoolName(*name)) {
    dialogs_->ShowError(this, "The picture set could not be renamed.");
    return;
  }
  strip_->SetName = *name;
  strip_->Modified = true;
  strip_->Redraw();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open. Unlike the changing commands, closing is refused
  // during any running operation, even one that may be cancelled.
  if (strip_->IsBusy() || !SaveIfModified()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace qorvex
