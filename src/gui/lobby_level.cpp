/*
 * Checks whether the map, texture packages, playlists and picture gallery in use on the server are
 * on this machine, and fetches those that are absent. UpdateLevelInfo resets the page and fills
 * NeededFiles; DownloadNext takes the first entry and asks the client for it. The transfer's
 * events then drive the page: TransferFinished registers the file and either starts the next entry
 * or runs UpdateLevelInfo again, which rebuilds the list from what is on disk. Ready and the join
 * button follow from that check. Build must come first, since it stores the lobby and creates the
 * controls.
 */
#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_error.h"
#include "core/folders.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/safe_names.h"
#include "core/text_trim.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/fixed_text.h"
#include "gui/lobby.h"
#include "gui/menu_manager.h"
#include "gui/menu_progress_dialog.h"
#include "level/level.h"
#include "level/sound_ermitter.h"
#include "net/file_transfer.h"
#include "net/game_client.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "sound/playlist_manager_pool.h"

namespace qorvex {
namespace {

constexpr char kPlaylistExtension[] = ".qPl";
// The code that belongs to the first text in TransferErrorText; the table index is the code minus
// this.
constexpr int kFirstTransferErrorCode = 41;

// The NeededFiles entry of a file: its type as three digits, then the name.
std::string NeededEntry(TNetFileType Type, const std::string& Name) {
  // The braces build a string of three characters, so the type must be a single digit, 0 to 9.
  // Type 2 with "wind.qPl" gives "002wind.qPl", which DownloadNext takes apart again.
  return std::string{'0', '0', static_cast<char>('0' + Type)} + Name;
}

// The part after the last "\" of a system path.
std::string LobbyFileNameOf(const std::string& Path) { return Path.substr(Path.rfind('\\') + 1); }

// Size in KB with one decimal: "2.0 KB".
std::string KilobyteText(double Bytes) { return FixedText(Bytes / 1024, 1) + " KB"; }

// Sorted without regard to ASCII case, doubles (so compared) ignored.
void SortNeededFiles(std::vector<std::string>& Files) {
  // The type digits lead each entry, so sorting groups the files by type. Being stable, it keeps
  // the spelling found first at the front of its equals, and that one survives the erase below.
  std::stable_sort(Files.begin(), Files.end(), [](const std::string& A, const std::string& B) {
    return LowerCaseAscii(A) < LowerCaseAscii(B);
  });
  // std::unique drops only neighbours that match, so it relies on the sort above.
  Files.erase(std::unique(Files.begin(), Files.end(), SameTextAscii), Files.end());
}

// Calls Visit for every sound emitter in the rooms' trees. Iterative: a map from a server may
// nest objects deeply.
template <class TVisit>
void ForEachSoundEmitter(const TLevel& Level, TVisit&& Visit) {
  // Holds borrowed pointers into the level, which must stay alive and unchanged during the walk.
  std::vector<TLevel_RootObject*> Pending;
  for (int Room = 0; Room < Level.Room_Count(); ++Room) {
    if (TLevelRoom* Item = Level.Room_Item(Room)) Pending.push_back(Item->Root.get());
    while (!Pending.empty()) {
      TLevel_RootObject* Node = Pending.back();
      Pending.pop_back();
      // Empty roots and empty child slots are pushed like the others and dropped here.
      if (Node == nullptr) continue;
      if (const auto* Emitter = dynamic_cast<const TLevel_SoundErmitter*>(Node)) Visit(*Emitter);
      // Pushed last to first, so the first child is popped next and the visit order is parent,
      // then children from left to right.
      for (int Child = Node->Children.Count() - 1; Child >= 0; --Child) Pending.push_back(Node->Children.ItemI(Child));
    }
  }
}

}  // namespace

// Creates both views of the page, one on top of the other: the level's details and the download
// progress. The button handlers capture this page, so it has to outlive its buttons.
void TMenuManager_Multiplayer_Lobby_Level::Build(TMenuManager_Multiplayer_Lobby& Lobby) {
  lobby_ = &Lobby;
  TDGL_Framework_GUIObject& Page = *PageRoot;
  // A null Text makes an empty label with no language reference, for values that are filled in
  // later.
  auto Label = [this, &Page](const std::string* Text, float Top) {
    return CreateLabel(Text != nullptr ? *Text : "", Page, 10, Top, 200, 20, Text, false);
  };
  NameLabel = Label(&Qor_Text_Menu_Lobby_Level_LevelName, 10);
  NameValue = Label(nullptr, 25);
  AuthorLabel = Label(&Qor_Text_Menu_Lobby_Level_LevelAuthor, 50);
  AuthorValue = Label(nullptr, 65);
  DescriptionLabel = Label(&Qor_Text_Menu_Lobby_Level_Description, 90);
  NameValue->TextColor = kValueColor;
  AuthorValue->TextColor = kValueColor;
  DescriptionBox = CreateTextbox("", Page, 10, 115, 390, 150, nullptr);
  DescriptionBox->Box->SetWordWrap(true);
  DownloadButton =
      CreateButton(Qor_Text_Menu_Lobby_Level_Download, Page, 190, 275, 100, 20, &Qor_Text_Menu_Lobby_Level_Download);
  DownloadButton->OnClick = [this](TObject*) { DownloadNext(); };
  JoinLevelButton = CreateButton(Qor_Text_Menu_Lobby_Level_JoinLevel, Page, 300, 275, 100, 20,
                                 &Qor_Text_Menu_Lobby_Level_JoinLevel);
  JoinLevelButton->OnClick = [this](TObject*) { JoinLevel(); };
  // Its text is set per download, so a change of language must not renew it.
  DownloadingLabel = Label(nullptr, 10);
  DownloadingLabel->SetCaption(Qor_Text_Menu_Lobby_Level_Downloading);
  ProgressLabel = Label(nullptr, 35);
  // The range of 0 to 100 is only a start; TransferStarted sets the maximum to the file's size in
  // bytes.
  ProgressBar = CreateProgressBar(Page, nullptr, 10, 57, 390, 16, 0, 100);
  ShowDownloadView(false);
}

// Swaps the two views, which share the same area. The download and join buttons are in neither
// list and keep their own state.
void TMenuManager_Multiplayer_Lobby_Level::ShowDownloadView(bool On) {
  if (PageRoot == nullptr) return;
  for (TDGL_Framework_GUIObject* Control : std::initializer_list<TDGL_Framework_GUIObject*>{
           NameLabel, NameValue, AuthorLabel, AuthorValue, DescriptionLabel, DescriptionBox}) {
    Control->Visible = !On;
  }
  for (TDGL_Framework_GUIObject* Control :
       std::initializer_list<TDGL_Framework_GUIObject*>{DownloadingLabel, ProgressLabel, ProgressBar}) {
    Control->Visible = On;
  }
}

void TMenuManager_Multiplayer_Lobby_Level::AddDescriptionLine(const std::string& Text) {
  DescriptionBox->Box->Lines.Add(Text);
}

// Starts from a cleared page with the match closed, then opens it only if the checks succeed.
// ClearOnly or a null client stops after the clearing. The list is made anew each time, so entries
// left from an earlier check are lost.
void TMenuManager_Multiplayer_Lobby_Level::UpdateLevelInfo(const TQorvexClient* Client, bool ClearOnly) {
  if (PageRoot == nullptr) return;
  ShowDownloadView(false);
  NeededFiles.clear();
  for (TDGL_Framework_Label* Value : {NameValue, AuthorValue}) {
    Value->SetCaption("");
    Value->TextColor = kValueColor;
  }
  DescriptionBox->Box->Lines.Clear();
  DescriptionBox->Box->TextColor = kDescriptionColor;
  JoinLevelButton->ButtonEnabled = false;
  Ready = false;
  if (ClearOnly || Client == nullptr) return;

  const TQorvexServerSettings& Settings = Client->Settings;
  // The map name comes from the server, so it becomes part of a path only if it is a bare file
  // name. Otherwise the map is reported as not found and is not requested.
  const bool MapNameSafe = IsBareFileName(Settings.CurrentMap);
  const std::string MapPath = MapNameSafe ? FirstDiskFile(MapsFolder, UserMapsFolder, Settings.CurrentMap) : "";
  if (MapPath.empty()) {
    for (TDGL_Framework_Label* Value : {NameValue, AuthorValue}) {
      Value->SetCaption(Qor_Text_Menu_Lobby_Level_NotFound1);
      Value->TextColor = kMissingColor;
    }
    AddDescriptionLine(Qor_Text_Menu_Lobby_Level_NotFound2);
    DescriptionBox->Box->TextColor = kMissingColor;
    if (MapNameSafe) NeededFiles.push_back(NeededEntry(nftMap, Settings.CurrentMap));
  } else if (TLevel::GetFileCRC(DiskPath(MapPath).string()) != Settings.MapCRC) {
    // A map of this name exists, but its checksum differs from the server's. It is listed for
    // download like an absent one, and its contents are not examined, as they would describe a
    // different level.
    for (TDGL_Framework_Label* Value : {NameValue, AuthorValue}) {
      Value->SetCaption(Qor_Text_Menu_Lobby_Level_NotIdentical);
    }
    AddDescriptionLine(Qor_Text_Menu_Lobby_Level_NotIdentical);
    NeededFiles.push_back(NeededEntry(nftMap, Settings.CurrentMap));
  } else {
    CompareLevel(MapPath);
    // Must follow CompareLevel, which sets Ready and may replace the whole description.
    // CheckGallery only adds lines and withdraws Ready; in the reverse order its result would be
    // overwritten.
    CheckGallery(Settings.CurrentPictures);
  }
  DownloadButton->ButtonEnabled = !Ready;
  DownloadButton->Visible = !Ready;
  DescriptionBox->UpdateScrollBar();
}

// Loads the map into a temporary level, just to read its texts and find out which files it refers
// to. Ready becomes true only if the map loads and none of those files is absent.
void TMenuManager_Multiplayer_Lobby_Level::CompareLevel(const std::string& MapPath) {
  const std::string MapFile = DiskPath(MapPath).string();
  TLevel Level;
  // A damaged map shows its fault here, not in a message box over the lobby.
  Level.QuietHeader = true;
  TQorvexEngine_MultiPlayerGame* Engine = lobby_ != nullptr ? lobby_->Engine() : nullptr;
  // Takes over the engine's package index, to which TransferFinished adds the texture packages it
  // has fetched.
  if (Engine != nullptr) Level.PackageIndex->Assign(*Engine->Level().PackageIndex);
  bool Loaded = false;
  try {
    // The second load runs only if the header was read. False from either one, or an exception,
    // leads to the same failure branch below.
    Loaded = Level.LoadHeader(MapFile) && Level.LoadWithoutTextures(MapFile);
  } catch (const std::exception& Error) {
    Level.HeaderError = Error.what();
  }
  if (!Loaded) {
    // Fetching the same file again would not mend it: nothing is listed, the match stays closed.
    AddDescriptionLine(Level.HeaderError);
    DescriptionBox->Box->TextColor = kMissingColor;
    return;
  }

  std::vector<std::string> Packages;
  Level.CollectTexturePackages(Packages, true);
  for (const std::string& Package : Packages) {
    // Package names come out of the map file, so one that is not a bare file name is passed over.
    // The rest are listed if neither textures folder has them.
    if (IsBareFileName(Package) && FirstDiskFile(TexturesFolder, UserTexturesFolder, Package).empty())
      NeededFiles.push_back(NeededEntry(nftTexture, Package));
  }
  ForEachSoundEmitter(Level, [this](const TLevel_SoundErmitter& Emitter) {
    for (const TLevel_SoundErmitter_Entry* Entry : {&Emitter.MainEntry, &Emitter.IntroEntry, &Emitter.OutroEntry}) {
      // A blank name refers to no playlist; without this test the bare extension would be looked
      // up as a file.
      if (Trim(Entry->ManagerName).empty()) continue;
      const std::string File = Entry->ManagerName + kPlaylistExtension;
      if (IsBareFileName(File) && FirstDiskFile(SoundsFolder, UserSoundsFolder, File).empty())
        NeededFiles.push_back(NeededEntry(nftSound, File));
    }
  });
  // Several emitters may use the same playlist; merging the entries requests it once.
  SortNeededFiles(NeededFiles);

  NameValue->SetCaption(Level.Name);
  AuthorValue->SetCaption(Level.Author);
  if (Trim(Level.Description).empty()) {
    AddDescriptionLine(Qor_Text_Menu_Lobby_Level_NoDescription);
  } else {
    DescriptionBox->Box->Lines.SetText(Level.Description);
  }
  // Still provisional: CheckGallery runs next and can close the match again.
  Ready = NeededFiles.empty();
  JoinLevelButton->ButtonEnabled = Ready;
}

// Leaves the page as it is when the gallery is found. Otherwise it closes the match, and lists the
// gallery only if its name passed the check. The entry is added after the sort in CompareLevel, so
// it is fetched last.
void TMenuManager_Multiplayer_Lobby_Level::CheckGallery(const std::string& Gallery) {
  const bool NameSafe = IsConfinedRelativeName(Gallery);
  if (NameSafe && !FirstDiskFile(GalleriesFolder, UserGalleriesFolder, Gallery).empty()) return;
  JoinLevelButton->ButtonEnabled = false;
  AddDescriptionLine("");
  AddDescriptionLine(Qor_Text_Menu_Lobby_Level_PicturesNotFound);
  Ready = false;
  if (NameSafe) NeededFiles.push_back(NeededEntry(nftGallery, Gallery));
}

// Looks the client up on each call instead of keeping a pointer, because the connection may end
// between two transfer events. Null means no lobby, no client or no connection, and callers must
// test for it.
TQorvexClient* TMenuManager_Multiplayer_Lobby_Level::ConnectedClient() const {
  TQorvexClient* Client = lobby_ != nullptr ? lobby_->Client() : nullptr;
  return Client != nullptr && Client->Connected() ? Client : nullptr;
}

// Starts one transfer; TransferFinished calls it again for the next entry. It does nothing when
// the list is empty or the connection is gone.
void TMenuManager_Multiplayer_Lobby_Level::DownloadNext() {
  TQorvexClient* Client = ConnectedClient();
  if (NeededFiles.empty() || Client == nullptr) return;
  DownloadButton->ButtonEnabled = false;
  TQorvex_NetworkFileTransfer& Transfer = Client->FileTransfer;
  // The handlers are in place before the request, so no event of this transfer can arrive without
  // them.
  Transfer.OnError = [this](TQorvex_NetworkFileTransfer&, int Code) { TransferError(Code); };
  Transfer.OnStarted = [this](TQorvex_NetworkFileTransfer&, uint32_t Size) { TransferStarted(Size); };
  Transfer.OnProgress = [this](TQorvex_NetworkFileTransfer&, uint32_t Received) { TransferProgress(Received); };
  Transfer.OnFinished = [this](TQorvex_NetworkFileTransfer&) { TransferFinished(); };
  Transfer.MakeTempFileName();
  Transfer.SetUseTempFile(true);
  // A copy, not a reference, because the entry is erased on the next line. Erasing it before the
  // request means that a refused or failed file does not block those behind it.
  const std::string Entry = NeededFiles.front();
  NeededFiles.erase(NeededFiles.begin());
  // Entries are made by this page: "00" and a file type's digit, then the name.
  downloadType_ = static_cast<uint8_t>(Entry[2] - '0');
  // For "002wind.qPl" the type is '2' - '0' = 2 and the name starts at index 3: "wind.qPl".
  downloadName_ = Entry.substr(3);
  // A refused request raises no event: "Download" takes the next entry.
  if (!Client->RequestFile(static_cast<TNetFileType>(downloadType_), downloadName_))
    DownloadButton->ButtonEnabled = true;
}

void TMenuManager_Multiplayer_Lobby_Level::TransferStarted(uint32_t Size) {
  TQorvexClient* Client = ConnectedClient();
  if (Client == nullptr) return;
  ShowDownloadView(true);
  static const std::vector<std::string> kPlaceholders{"%FILENAME%", "%FILESIZE%"};
  // Values match the placeholders by position, so both lists must keep the same order.
  const std::vector<std::string> Values{LobbyFileNameOf(Client->FileTransfer.GetTargetFileName()),
                                        KilobyteText(Size)};
  DownloadingLabel->SetCaption(ReplacePlaceholders(Qor_Text_Engine_Sockets_Downloading, kPlaceholders, Values));
  ProgressBar->ProgressMax = static_cast<float>(Size);
  ProgressBar->Progress = 0;
  ProgressLabel->SetCaption("");
}

// Reads the total back from the bar's maximum, so it depends on TransferStarted having set it.
// With 1536 of 4096 bytes received, the values are "1.5 KB" and "4.0 KB".
void TMenuManager_Multiplayer_Lobby_Level::TransferProgress(uint32_t Received) {
  if (ConnectedClient() == nullptr) return;
  ProgressBar->Progress = static_cast<float>(Received);
  static const std::vector<std::string> kPlaceholders{"%SIZE:DONE%", "%SIZE:TOTAL%"};
  const std::vector<std::string> Values{KilobyteText(Received), KilobyteText(ProgressBar->ProgressMax)};
  ProgressLabel->SetCaption(ReplacePlaceholders(Qor_Text_Engine_Sockets_DownloadProgress, kPlaceholders, Values));
}

// Makes the new file known to the running program before moving on: a texture package goes into
// the engine's index, a playlist into the pool. Maps and galleries need no such step here.
void TMenuManager_Multiplayer_Lobby_Level::TransferFinished() {
  TQorvexClient* Client = ConnectedClient();
  if (Client == nullptr) return;
  const std::string FileName = LobbyFileNameOf(Client->FileTransfer.GetTargetFileName());
  if (downloadType_ == nftTexture) {
    // lobby_ needs no test, as ConnectedClient returned a client and so has already found it set.
    if (TQorvexEngine_MultiPlayerGame* Engine = lobby_->Engine()) Engine->Level().PackageIndex->Add(downloadName_, FileName);
  } else if (downloadType_ == nftSound && PlaylistPool != nullptr) {
    std::string Path = FirstDiskFile(SoundsFolder, UserSoundsFolder, FileName);
    PlaylistPool->AddFile(Path.empty() ? UserSoundsFolder + FileName : Path);
  }
  // The download view stays up between files; the page is checked again only after the last one.
  if (!NeededFiles.empty()) {
    DownloadNext();
    return;
  }
  ShowDownloadView(false);
  UpdateLevelInfo(Client, false);
  // A map that has just arrived can be read for the first time, so the check may now list its
  // textures, playlists and gallery. These follow without another click. After other file types,
  // anything still listed waits for the download button.
  if (downloadType_ == nftMap && !NeededFiles.empty()) DownloadNext();
}

const std::string& TMenuManager_Multiplayer_Lobby_Level::TransferErrorText(int Code) {
  // ORDER: the statuses 41 to 45 (TFileTransferStatus - 360).
  static const std::array<const std::string*, 5> kTexts{
      &Qor_Text_Errors_FileTrans_DownloadInUse, &Qor_Text_Errors_FileTrans_FileNotFound,
      &Qor_Text_Errors_FileTrans_AccessDenied, &Qor_Text_Errors_FileTrans_CouldNotOpenFile,
      &Qor_Text_Errors_FileTrans_InvalidFileName};
  // Tested first because its text has no place in the table.
  if (Code == kFileTransferTooLarge) return Qor_Text_Errors_FileTrans_TooLarge;
  const int Index = Code - kFirstTransferErrorCode;
  // Code 41 gives index 0 and 45 gives 4; 40 (-1) and 46 (5) fall outside and get the general
  // text.
  if (Index < 0 || Index >= static_cast<int>(kTexts.size())) return Qor_Text_Errors_UnknownErrorHasOccured;
  return *kTexts[Index];
}

// The failed entry has already left NeededFiles, so another click on the download button goes on
// with the one after it.
void TMenuManager_Multiplayer_Lobby_Level::TransferError(int Code) {
  TQorvexClient* Client = ConnectedClient();
  if (Client == nullptr) return;
  ShowDownloadView(false);
  DownloadButton->ButtonEnabled = true;
  // The report may draw a frame: the page is settled before.
  EngineError(this, Code, ShownPath(Client->FileTransfer.GetTargetFileName()), TransferErrorText(Code));
}

void TMenuManager_Multiplayer_Lobby_Level::JoinLevel() {
  // Shown before LoadMap is called, so the message is already up when the attempt starts.
  if (Manager != nullptr) Manager->ProgressDialog->Show(Qor_Text_Engine_Sockets_QueryJoinAttempt);
  if (TQorvexEngine_MultiPlayerGame* Engine = lobby_ != nullptr ? lobby_->Engine() : nullptr) Engine->LoadMap("");
}

}  // namespace qorvex
