/*
 * Owns the menu pages, the dialogs and the two control trees they hang in, and passes drawing,
 * input and engine calls on to them. The constructor makes fonts, roots and page objects, LoadSkin
 * fills the texture pool, and BuildPages creates the controls and wires the buttons that lead from
 * page to page. Render draws the background, the menus root, the dialogs root and the cursor in
 * that order. A page opened from the main menu disables the main menu's form and enables it again
 * when it closes.
 */
#include "gui/menu_manager.h"

#include <epoxy/gl.h>

#include <optional>
#include <string_view>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_texts.h"
#include "core/local_clock.h"
#include "core/texture_pool_entry.h"
#include "engine/engine_host.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/button.h"
#include "gui/credits_page.h"
#include "gui/debug_window.h"
#include "gui/form.h"
#include "gui/hud_message_box.h"
#include "gui/ingame_menu.h"
#include "gui/ingame_menu_client_bridge.h"
#include "gui/ingame_menu_list.h"
#include "gui/ingame_playlist_display.h"
#include "gui/list_view.h"
#include "gui/lobby.h"
#include "gui/main_menu.h"
#include "gui/menu_background.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_input_dialog.h"
#include "gui/menu_open_dialog.h"
#include "gui/menu_progress_dialog.h"
#include "gui/menus_main_window.h"
#include "gui/options_menu.h"
#include "gui/options_menu_audio.h"
#include "gui/options_menu_hud.h"
#include "gui/options_menu_input.h"
#include "gui/options_menu_player.h"
#include "gui/options_menu_render.h"
#include "gui/options_menu_video.h"
#include "gui/picture_info.h"
#include "gui/playlist_editor.h"
#include "gui/server_browser.h"
#include "gui/server_browser_lists.h"
#include "gui/single_player_menu.h"
#include "gui/text_box.h"
#include "net/game_client.h"
#include "platform/case_insensitive_lookup.h"
#include "platform/disk_path.h"
#include "platform/gl_window_font.h"
#include "platform/opengl_render_window.h"
#include "platform/text_encoding.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/spectrum_display.h"

namespace qorvex {
namespace {

// Not owned. The manager constructed last sets it, and a destructor clears it if it still points
// to that manager.
TQorvexMenuManager* runningManager = nullptr;

// Skin textures whose names begin with this, in upper or lower case, are candidates for the still
// picture behind the menus. "animBack" does not begin with it and so is not among them.
constexpr std::string_view kBackgroundPrefix = "background";
constexpr char kAnimatedBackground[] = "animBack";
// The animated background is drawn in the menus (render mode 2), this far in front of the eye.
constexpr int32_t kMenusRenderMode = 2;
// The player mode of a visitor in the lobby.
constexpr uint16_t kLobbyPlayerMode = 1;
constexpr float kBackgroundDepth = -0.9f;
constexpr int32_t kSpectrumTextureWidth = 256;
constexpr int32_t kSpectrumTextureHeight = 128;
constexpr float kCursorSize = 16;
// List items with this tag keep their texts on a language change (the open dialog's headers).
constexpr int32_t kFixedTextItemTag = TMenuManager_OpenDialog::kHeaderRowTag;
constexpr char kServerWarning[] =
    "Warning:\r\nYou acknowledge and agree that the author has no control or responsibility for your "
    "experience. The author is not responsible for any damage! Do you want to continue?";

// Face, size and weight have to be set before BuildFont, which builds the font from the canvas
// settings of that moment.
std::unique_ptr<TGLWindowFont> MenuFont(GLContextHandle DeviceContext, const char* Face, bool Bold) {
  auto Font = std::make_unique<TGLWindowFont>(DeviceContext);
  Font->Canvas().Font.Name = Face;
  Font->Canvas().Font.Size = 8;
  Font->Canvas().Font.Bold = Bold;
  Font->BuildFont();
  return Font;
}

// The length is tested first, so the part compared is as long as the prefix. A text equal to the
// prefix matches too.
bool StartsWithIgnoringCase(std::string_view Text, std::string_view Prefix) {
  return Text.size() >= Prefix.size() && SameText1252(Text.substr(0, Prefix.size()), Prefix);
}

// Visit(Control) for Control and every control below it.
template <class Visitor>
void ForEachControl(TDGL_Framework_GUIObject& Control, const Visitor& Visit) {
  // The parent is visited before its children, and empty slots are skipped. Visit must not remove
  // controls from the tree: the children are walked by index, and the one after a removed child
  // would be missed.
  Visit(Control);
  for (int Index = 0; Index < Control.Children.Count(); ++Index) {
    if (TDGL_Framework_GUIObject* Child = Control.Children.GetItem(Index)) ForEachControl(*Child, Visit);
  }
}

// A list view's columns and items take their language texts; a failing entry is left as it is.
void UpdateListTexts(TDGL_Framework_ListView& ListView) {
  for (const auto& Column : ListView.Columns()) {
    if (Column->LanguageText != nullptr) Column->Caption = *Column->LanguageText;
  }
  for (const auto& Item : ListView.Items()) {
    // A row passed over here keeps its sub-item texts as well, since they are handled further down
    // in the same step.
    if (Item->LanguageText == nullptr || Item->Tag == kFixedTextItemTag) continue;
    Item->Caption = *Item->LanguageText;
    for (int32_t Index = 0; Index < Item->SubItems.Count(); ++Index) {
      // The try stands inside the loop, so one failing sub-item does not stop those after it.
      try {
        if (const std::string* Text = Item->SubItems.GetLanguageText(Index)) Item->SubItems.SetText(Index, *Text);
      } catch (const std::exception&) {
        // The entry stays as it was.
      }
    }
  }
}

void UpdateControlText(TDGL_Framework_GUIObject& Control) {
  // Comes before the check of the control's own text, because columns and rows carry language
  // texts even when the list view itself has none.
  if (auto* ListView = dynamic_cast<TDGL_Framework_ListView*>(&Control)) UpdateListTexts(*ListView);
  if (Control.LanguageText == nullptr) return;
  if (auto* Label = dynamic_cast<TDGL_Framework_Label*>(&Control)) {
    Label->SetCaption(*Control.LanguageText);
  } else if (auto* Textbox = dynamic_cast<TDGL_Framework_Textbox*>(&Control)) {
    Textbox->Box->Lines.SetText(*Control.LanguageText);
  }
}

// A quad over (Left, Top) .. (Right, Bottom), texture coordinates (0, 0) top-left to (1, 1).
void TexturedQuad(float Left, float Top, float Right, float Bottom) {
  // Colour, blending and texture are taken from the current GL state, so the caller sets them
  // before the call.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex3f(Left, Top, 0);
  glTexCoord2f(0, 1), glVertex3f(Left, Bottom, 0);
  glTexCoord2f(1, 1), glVertex3f(Right, Bottom, 0);
  glTexCoord2f(1, 0), glVertex3f(Right, Top, 0);
  glEnd();
}

// Binds Name of Pool for 2D texturing; texturing off when it cannot.
void BindSkinTexture(TLevel_TexturePoolEntry& Pool, const std::string& Name) {
  // The result decides about texturing: without the switch-off, a missing name would leave the
  // quad drawn with whatever texture was bound before.
  if (Pool.BindTexture(Name, true, GL_TEXTURE_2D)) {
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

}  // namespace

TQorvexMenuManager* RunningMenuManager() { return runningManager; }

void InstallMenuManagerFactory() {
  // The lambda captures nothing, so it can be kept and called at any later time. The manager it
  // makes belongs to the caller.
  SetViewerMenusFactory([](TOpenGLRenderWindow& Window, TEngineHost& Host) -> std::unique_ptr<TViewerMenus> {
    return std::make_unique<TQorvexMenuManager>(Window.Context(), Host);
  });
}

TMenusMainWindow* TQorvexMenuManager::MainWindow() { return RunningMenusMainWindow(); }

// Null while no main window runs, so callers have to check the result.
TOpenGLRenderWindow* TQorvexMenuManager::RenderWindow() {
  TMenusMainWindow* Form = RunningMenusMainWindow();
  return Form != nullptr ? &Form->GLRender() : nullptr;
}

// Pages without a case here get the whole menus root, and so does the lobby while its own root is
// not built. The main menu's form is null before BuildPages.
TDGL_Framework_GUIObject* TQorvexMenuManager::MenuPageObject(TScriptMenuPage Page) {
  if (Page == TScriptMenuPage::MainMenu) return MainMenu->Form;
  if (Page == TScriptMenuPage::ListServers) return ListServers->Root;
  if (Page == TScriptMenuPage::MultiplayerLobby && Lobby->LobbyRoot != nullptr) return Lobby->Root;
  return MenusRoot.get();
}

const TMenuManager_Base* TQorvexMenuManager::MainMenuPage() { return MainMenu.get(); }

std::unique_ptr<TIngameMenus> TQorvexMenuManager::CreateIngameMenuList() {
  // The list gets plain pointers; the main menu and the spectrum stay owned by this manager.
  return std::make_unique<TQorvex_IngameMenuList>(MainMenu.get(), Spectrum.get());
}

TQorvexMenuManager::TQorvexMenuManager(GLContextHandle Context, TEngineHost& Host)
    : DeviceContext(Context), host_(Host) {
  CaptionFont = MenuFont(DeviceContext, "Arial", true);
  TextFont = MenuFont(DeviceContext, "Verdana", false);
  EditFont = MenuFont(DeviceContext, "MS Sans Serif", false);
  MenusRoot = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  DialogsRoot = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  SkinPool = std::make_unique<TLevel_TexturePoolEntry>();

  // The other pages are constructed from MainMenu, so its fonts, texture pool, root and manager
  // are filled in before the first of them is made.
  MainMenu = std::make_unique<TMenuManager_MainMenu>(nullptr);
  MainMenu->CaptionFont = CaptionFont.get();
  MainMenu->TextFont = TextFont.get();
  MainMenu->EditFont = EditFont.get();
  MainMenu->SkinPool = SkinPool.get();
  MainMenu->Root = MenusRoot.get();
  MainMenu->DeviceContext = DeviceContext;
  MainMenu->Manager = this;
  OptionsMenu = std::make_unique<TMenuManager_OptionsMenu>(MainMenu.get());
  PlayListEditor = std::make_unique<TMenuManager_PlayListEditor>(MainMenu.get());
  InputDialog = std::make_unique<TMenuManager_InputDialog>(MainMenu.get());
  ProgressDialog = std::make_unique<TMenuManager_ProgressDialog>(MainMenu.get());
  ConfirmDialog = std::make_unique<TMenuManager_ConfirmDialog>(MainMenu.get());
  OpenDialog = std::make_unique<TMenuManager_OpenDialog>(MainMenu.get());
  DebugWindow = std::make_unique<TMenuManager_DebugWindow>(MainMenu.get());
  SinglePlayer = std::make_unique<TMenuManager_SinglePlayer>(MainMenu.get());
  Credits = std::make_unique<TMenuManager_Credits>(MainMenu.get());
  IngameMenu = std::make_unique<TMenuManager_IngameMenu>(MainMenu.get());
  ListServers = std::make_unique<TMenuManager_ListServers>(MainMenu.get());
  Lobby = std::make_unique<TMenuManager_Multiplayer_Lobby>(MainMenu.get());
  Background = std::make_unique<TMenuManager_Background>(host_);
  PictureInfo = std::make_unique<TQorIngame_PictureInfo>();
  PictureInfo->Font = CaptionFont.get();
  IngamePlayList = std::make_unique<TQorIngame_PlayList>();

  RandomGenerator.Randomize();
  BackgroundRandom.Randomize();
  Spectrum = std::make_unique<TQorSound_Specturm>(kSpectrumTextureWidth, kSpectrumTextureHeight);
  Spectrum->SetActive(false);
  Spectrum->Visible = false;
  // Log lines can arrive before there is a log box. AddLog collects them here until BuildPages
  // moves them into the box and frees the list.
  PendingLog = std::make_unique<std::vector<std::string>>();

  // Either package may be missing. Those present are loaded first and then handed to the playlist
  // display.
  if (MenuSoundsPlaylists != nullptr) LoadMenuSoundsPlaylists(*MenuSoundsPlaylists);
  if (GameMusicPlaylists != nullptr) LoadGameMusicPlaylists(*GameMusicPlaylists);
  for (TQorSound_PlaylistManager* Package : {MenuSoundsPlaylists.get(), GameMusicPlaylists.get()}) {
    if (Package != nullptr) IngamePlayList->HookGameMusic(*Package);
  }
  IngamePlayList->SetFont(CaptionFont.get());
  // Comes last, so that RunningMenuManager does not give out this manager while it is still being
  // constructed.
  runningManager = this;
}

TQorvexMenuManager::~TQorvexMenuManager() {
  // A manager constructed later has taken the pointer over and must keep it.
  if (runningManager == this) runningManager = nullptr;
  // From here on AddLog stops after WriteLogLine. It could otherwise reach for PendingLog, which
  // BuildPages has freed, because the log box pointer is cleared next.
  destroying_ = true;
  LogForm = nullptr;
  LogBox = nullptr;
  LogCloseButton = nullptr;
  // The pages go before MainMenu, MainMenu before the two roots, and the fonts and the texture
  // pool last. Pages and controls hold plain pointers to these shared objects, so the shared ones
  // have to outlive them.
  PictureInfo.reset();
  ListServers.reset();
  Lobby.reset();
  IngameMenu.reset();
  SinglePlayer.reset();
  IngamePlayList.reset();
  Background.reset();
  Credits.reset();
  DebugWindow.reset();
  OpenDialog.reset();
  ConfirmDialog.reset();
  ProgressDialog.reset();
  InputDialog.reset();
  PlayListEditor.reset();
  OptionsMenu.reset();
  MainMenu.reset();
  DialogsRoot.reset();
  MenusRoot.reset();
  // Empties the list of freed controls once the roots are gone and while the fonts and the texture
  // pool still exist.
  FlushFreedGuiObjects();
  Spectrum.reset();
  SkinPool.reset();
  EditFont.reset();
  TextFont.reset();
  CaptionFont.reset();
}

void TQorvexMenuManager::LoadSkin() {
  // The old state is dropped before the search, so a load that fails leaves no background picture
  // chosen and the animated layers without a texture.
  BackgroundNames.clear();
  BackgroundChoice = -1;
  Background->Init(0);
  // The textures folder is searched first. The second place is the same folder again when
  // UseApplicationFolder is set, and the user's textures folder otherwise.
  const std::string& StorageTextures = UseApplicationFolder ? TexturesFolder : UserTexturesFolder;
  std::optional<std::string> Found = FindFileIgnoringCase(TexturesFolder, kSkinPackageName);
  if (!Found) Found = FindFileIgnoringCase(StorageTextures, kSkinPackageName);
  // A package that does not open is as good as none: the menus would stay silently untextured.
  if (!Found || !SkinPool->OpenFile(DiskPath(*Found).string(), fmShareDenyNone)) {
    AddLog(Qor_Text_Errors_Menu_TexturePackageNotFound, "RED");
    return;
  }
  SkinPool->Quality = 1.0f;
  SkinPool->Textures.Clear();
  for (const std::string& Name : SkinPool->TextureNames) {
    // A picture that does not decode leaves only the controls that use it untextured.
    try {
      SkinPool->LoadTexture(Name, true);
    } catch (const std::exception& Error) {
      AddLog(Name + ": " + Error.what(), "RED");
    }
  }
  // Looked up after the loading loop, because the texture is found only once it has been loaded.
  // Without it the background gets 0.
  const TglBitmap2D* AnimatedBackground = SkinPool->Textures.FindTexture(kAnimatedBackground);
  Background->Init(AnimatedBackground != nullptr ? AnimatedBackground->ID() : 0);
  for (const std::string& Name : SkinPool->TextureNames) {
    if (StartsWithIgnoringCase(Name, kBackgroundPrefix)) BackgroundNames.push_back(Name);
  }
  // One picture needs no draw and gets index 0. With several, a random index below their number is
  // taken, for three pictures 0, 1 or 2. With none the choice stays -1, and Render leaves the
  // picture out.
  if (BackgroundNames.size() == 1) {
    BackgroundChoice = 0;
  } else if (BackgroundNames.size() > 1) {
    BackgroundChoice = static_cast<int32_t>(BackgroundRandom.NextBelow(static_cast<uint32_t>(BackgroundNames.size())));
  }
}

void TQorvexMenuManager::BuildPages() {
  if (built_) return;
  // Set before the work starts, so a call that comes back here while a page is being built does
  // nothing.
  built_ = true;
  MainMenu->BuildPage();
  // A page that could not create its form has null buttons, so the wiring checks for them here and
  // below.
  if (MainMenu->JoinGameButton != nullptr) {
    MainMenu->JoinGameButton->OnClick = [this](TObject* Sender) { ShowServerBrowser(Sender); };
  }
  if (MainMenu->OptionsButton != nullptr) {
    MainMenu->OptionsButton->OnClick = [this](TObject* Sender) { ShowOptions(Sender); };
  }
  OptionsMenu->BuildPage();
  if (OptionsMenu->ApplyButton != nullptr) {
    OptionsMenu->ApplyButton->OnClick = [this](TObject* Sender) { CloseOptions(Sender); };
  }
  PlayListEditor->BuildPage();
  IngameMenu->Root = MainMenu->Root;
  IngameMenu->BuildMenu();
  if (MainMenu->CreditsButton != nullptr) {
    MainMenu->CreditsButton->OnClick = [this](TObject* Sender) { ShowCredits(Sender); };
  }
  // The dialogs are built like pages and then moved. In their own root they are drawn after the
  // pages, and they can still be answered while SetMenusRootEnabled has switched the menus root
  // off.
  auto IntoDialogsRoot = [this](auto& Dialog) {
    Dialog.BuildPage();
    if (Dialog.Form != nullptr) Dialog.Form->SetParent(DialogsRoot.get());
  };
  IntoDialogsRoot(*InputDialog);
  IntoDialogsRoot(*ProgressDialog);
  IntoDialogsRoot(*ConfirmDialog);
  IntoDialogsRoot(*OpenDialog);
  Lobby->Build();
  // The form stands for the whole page here: when it exists, the three buttons are used without a
  // check of their own.
  if (Lobby->Form != nullptr) {
    Lobby->CloseButton->OnClick = [this](TObject* Sender) { CloseLobby(Sender); };
    Lobby->DisconnectButton->OnClick = [this](TObject* Sender) { LeaveServer(Sender); };
    Lobby->BackToLobbyButton->OnClick = [this](TObject* Sender) { SendPlayerReady(Sender); };
  }
  Credits->BuildPage();
  if (Credits->CloseButton != nullptr) {
    Credits->CloseButton->OnClick = [this](TObject* Sender) { CloseCredits(Sender); };
  }
  ListServers->Build();
  if (ListServers->CloseButton != nullptr) {
    ListServers->CloseButton->OnClick = [this](TObject* Sender) { CloseServerBrowser(Sender); };
  }
  DebugWindow->BuildPage();
  SinglePlayer->BuildPage();
  if (SinglePlayer->CancelButton != nullptr) {
    SinglePlayer->CancelButton->OnClick = [this](TObject* Sender) { CloseSinglePlayer(Sender); };
  }
  if (MainMenu->SinglePlayerButton != nullptr) {
    MainMenu->SinglePlayerButton->OnClick = [this](TObject* Sender) { ShowSinglePlayer(Sender); };
  }
  BuildLogWindow();
  // The waiting lines go in oldest first. The list can be freed afterwards, since AddLog now finds
  // the log box and no longer uses it.
  for (const std::string& Line : *PendingLog) LogBox->AddLine(Line, true);
  PendingLog.reset();
}

void TQorvexMenuManager::BuildLogWindow() {
  // Made with MainMenu's create functions, so the window is drawn as part of the menus.
  // RenderLogWindow draws the same form alone, without the pages around it.
  LogForm = MainMenu->CreateForm(Qor_Text_Menu_LogWindow_Title, &Qor_Text_Menu_LogWindow_Title, 320, 220);
  LogForm->Left = 0;
  // A starting value: UpdateLayout later moves the window to the bottom edge.
  LogForm->Top = 0;
  LogForm->Color = {0, 0, 0, 0.1f};
  LogForm->Visible = false;
  LogBox = MainMenu->CreateTextbox("", *LogForm, 10, 30, 300, 150, nullptr);
  LogBox->Box->SetWordWrap(true);
  LogBox->Box->FadeEdges = true;
  // AddLog marks time and text with colour tags, which would show as plain characters without
  // this.
  LogBox->Box->UseMarkup = true;
  LogBox->Box->Color = {0, 0, 0, 0.3f};
  LogBox->Name = "logwindow";
  LogCloseButton = MainMenu->CreateButton(Qor_Text_Menu_LogWindow_Close, *LogForm, 10, 185, 300, 20,
                                          &Qor_Text_Menu_LogWindow_Close);
  LogCloseButton->OnClick = [this](TObject* Sender) { CloseLogWindow(Sender); };
}

void TQorvexMenuManager::SetSkin(const std::string& Name) {
  SkinName = Name;
  // A list view's cell quad has a texture name of its own, which must change together with that of
  // the control. The walk reaches the controls that exist now, so a control created later has to
  // be given the name separately.
  auto Rename = [&Name](TDGL_Framework_GUIObject& Control) {
    Control.TextureName = Name;
    if (auto* ListView = dynamic_cast<TDGL_Framework_ListView*>(&Control)) ListView->CellQuad->TextureName = Name;
  };
  ForEachControl(*MenusRoot, Rename);
  ForEachControl(*DialogsRoot, Rename);
  OptionsMenu->HUDPage->SelectSkinRow(Name);
}

void TQorvexMenuManager::UpdateLayout() {
  // The log form is used below without a check and does not exist before BuildPages.
  if (!built_) return;
  const auto Width = static_cast<float>(iViewPortWidth);
  const auto Height = static_cast<float>(iViewPortHeight);
  MainMenu->Place(-1, -1);
  OptionsMenu->CenterPage(Width, Height);
  PlayListEditor->CenterPage(Width, Height);
  InputDialog->CenterPage(Width, Height);
  ProgressDialog->CenterPage(Width, Height);
  ConfirmDialog->CenterPage(Width, Height);
  OpenDialog->CenterPage(Width, Height);
  ListServers->CenterForm();
  SinglePlayer->CenterPage(Width, Height);
  Credits->CenterPage(Width, Height);
  Lobby->CenterForm(Width, Height);
  IngameMenu->UpdateLayout();
  // Puts the window at the bottom: in a view 600 high, a form 220 high gets Top 380.
  LogForm->Top = Height - LogForm->Height;
  PictureInfo->Rewrap();
}

void TQorvexMenuManager::UpdateLanguageTexts() {
  ForEachControl(*MenusRoot, UpdateControlText);
  ForEachControl(*DialogsRoot, UpdateControlText);
  OptionsMenu->InputPage->FillKeyList();
}

void TQorvexMenuManager::AddLog(const std::string& Text, const std::string& ColorName) {
  // This line gets the bare text. The time and the colour tags are added for the log box only.
  WriteLogLine(Text);
  if (destroying_) return;
  const std::string Time =
      system_unit::FormatDateTime("hh:nn:ss", LocalNow(), system_unit::RegionalSettings());
  std::string Line = "[/COLOR=BLUE\\][/TEXT\\][" + Time + "][/TEXT\\]";
  // The time is put in blue; the message then gets its own colour, or just a new text segment when
  // ColorName is empty.
  Line += ColorName.empty() ? "[/TEXT\\]" : "[/COLOR=" + ColorName + "\\][/TEXT\\]";
  Line += Text + "[/TEXT\\]";
  if (LogBox == nullptr) {
    PendingLog->push_back(std::move(Line));
    return;
  }
  // At most one line goes per call, and before the new one is added. If each entry makes one line,
  // a limit of 100 lets the box settle at 101: at 100 nothing is deleted, at 101 one goes and one
  // comes.
  if (LogBox->Box->Lines.Count() > kMaxLogLines) LogBox->Box->Lines.Delete(0);
  LogBox->AddLine(Line, true);
}

void TQorvexMenuManager::BeginOverlay(double, double TotalTime) {
  // Done before the overlay's matrix and switches are set up. Render puts the preview on the
  // screen later, through DrawPreview.
  if (OptionsMenu->Visible()) OptionsMenu->PlayerPage->RenderPreview(TotalTime);
  glMatrixMode(GL_MODELVIEW);
  if (host_.GetRenderMode() == kMenusRenderMode) {
    // The shift is meant for a model-view matrix that is still the identity; glLoadIdentity takes
    // it away again before the controls are drawn.
    glTranslatef(0, 0, kBackgroundDepth);
    Background->Update(TotalTime);
    Background->Draw();
    glLoadIdentity();
  }
  // EndOverlay pops this matrix, so each call needs exactly one EndOverlay after it, or the matrix
  // stack grows from frame to frame.
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  // From here on positions are pixels of the view port, as the controls, the background picture
  // and the cursor use them.
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(iViewPortWidth, iViewPortHeight);
}

void TQorvexMenuManager::Render(double DeltaTime, double TotalTime) {
  BeginOverlay(DeltaTime, TotalTime);
  if (BackgroundChoice >= 0 && static_cast<size_t>(BackgroundChoice) < BackgroundNames.size()) {
    BindSkinTexture(*SkinPool, BackgroundNames[static_cast<size_t>(BackgroundChoice)]);
    glEnable(GL_BLEND);
    // The picture is added to what is already there: black parts change nothing, and the animated
    // layers show through it.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1, 1, 1, 1);
    TexturedQuad(0, 0, static_cast<float>(iViewPortWidth), static_cast<float>(iViewPortHeight));
  }
  glEnable(GL_BLEND);
  // The picture above leaves additive blending on, with which dark forms would not cover anything;
  // the controls are blended by their alpha.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  MenusRoot->Render(DeltaTime, TotalTime);
  DialogsRoot->Render(DeltaTime, TotalTime);
  ListServers->Update(TotalTime);
  // Drawn after both roots, so that the preview lies on top of the player tab, and only while that
  // tab is the one showing.
  if (OptionsMenu->Visible() && OptionsMenu->PageRoots[TMenuManager_OptionsMenu::kPlayerTab]->Visible) {
    OptionsMenu->PlayerPage->DrawPreview();
  }
  if (host_.GetRenderMode() == kMenusRenderMode && PlayListEditor->Previewing) {
    // The roots and the preview may have left other GL settings behind, so they are set again for
    // the playlist display.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    IngamePlayList->Render(TotalTime);
  }
  // Comes after everything else, so nothing covers the cursor.
  DrawCursor(CursorX, CursorY);
  EndOverlay();
}

void TQorvexMenuManager::DrawCursor(int32_t X, int32_t Y) {
  glEnable(GL_BLEND);
  // The cursor's own colour acts as its opacity: a black texel leaves the background as it is, a
  // white one covers it, and grey mixes both.
  glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
  BindSkinTexture(*SkinPool, "cursor");
  glDisable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
  const auto Left = static_cast<float>(X);
  const auto Top = static_cast<float>(Y);
  // The mouse position is the top-left corner of the 16-pixel square, so that corner is the spot
  // that points.
  TexturedQuad(Left, Top, Left + kCursorSize, Top + kCursorSize);
}

void TQorvexMenuManager::EndOverlay() {
  // Fixed values, not the ones BeginOverlay found: culling, texturing and the depth test are on
  // afterwards, whatever they were before.
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  // The pop has to hit the model-view stack, whichever matrix mode the drawing left selected.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void TQorvexMenuManager::RenderMenus(double DeltaTime, double TotalTime, bool RefreshLists) {
  // Lets the caller refresh the clock texts less often than it draws. The shouts are looked after
  // only while the server browser shows.
  if (RefreshLists) {
    Lobby->UpdateConnectedTime();
    ListServers->UpdateClock();
    if (ListServers->Visible()) ListServers->Shout->RefreshWhenDue();
  }
  Render(DeltaTime, TotalTime);
}

void TQorvexMenuManager::HideServerBrowser() { ListServers->SetVisible(false); }

bool TQorvexMenuManager::ServerBrowserVisible() { return ListServers->Visible(); }

void TQorvexMenuManager::ShowConnectMessage(const std::string& Text, bool IsError) {
  ListServers->ShowConnectMessage(Text, IsError);
}

std::optional<float> TQorvexMenuManager::RenderPictureInfo(double DeltaTime, double TotalTime) {
  // Render comes first, so that the answer fits the picture as it was just drawn. No value means
  // that no text was visible.
  PictureInfo->Render(DeltaTime, TotalTime);
  if (PictureInfo->Alpha == 0 || PictureInfo->Lines.empty()) return std::nullopt;
  return PictureInfo->TextY;
}

void TQorvexMenuManager::RenderDialogs() { DialogsRoot->Render(dADeltaTime, dATotalTime); }

void TQorvexMenuManager::RenderLogWindow() {
  if (LogWindowVisible()) LogForm->Render(dADeltaTime, dATotalTime);
}

void TQorvexMenuManager::RenderNowPlaying(double /*DeltaTime*/, double TotalTime) { IngamePlayList->Render(TotalTime); }

bool TQorvexMenuManager::LogWindowVisible() { return LogForm != nullptr && LogForm->Visible; }

void TQorvexMenuManager::SetLogWindowVisible(bool Value) {
  if (LogForm != nullptr) LogForm->Visible = Value;
}

void TQorvexMenuManager::KeyDown(uint16_t Key, TShiftState Shift) {
  MenusRoot->DispatchKeyDown(Key, Shift);
  DialogsRoot->DispatchKeyDown(Key, Shift);
}

void TQorvexMenuManager::KeyUp(uint16_t Key, TShiftState Shift) {
  MenusRoot->DispatchKeyUp(Key, Shift);
  DialogsRoot->DispatchKeyUp(Key, Shift);
}

void TQorvexMenuManager::KeyPress(char Key) {
  MenusRoot->DispatchKeyPress(Key);
  DialogsRoot->DispatchKeyPress(Key);
}

void TQorvexMenuManager::DblClick() {
  MenusRoot->DispatchDblClick();
  DialogsRoot->DispatchDblClick();
}

bool TQorvexMenuManager::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const auto FX = static_cast<float>(X);
  const auto FY = static_cast<float>(Y);
  // The menus root is asked first, and a click it takes does not reach the dialogs, although they
  // are drawn on top. A page that opens a dialog therefore has to be disabled while the dialog
  // shows.
  return MenusRoot->DispatchMouseDown(Button, Shift, FX, FY) || DialogsRoot->DispatchMouseDown(Button, Shift, FX, FY);
}

bool TQorvexMenuManager::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const auto FX = static_cast<float>(X);
  const auto FY = static_cast<float>(Y);
  return MenusRoot->DispatchMouseUp(Button, Shift, FX, FY) || DialogsRoot->DispatchMouseUp(Button, Shift, FX, FY);
}

void TQorvexMenuManager::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // Unlike a click, a move goes to both roots, so a control in either one can notice that the
  // mouse has left it.
  MenusRoot->DispatchMouseMove(Shift, static_cast<float>(X), static_cast<float>(Y));
  DialogsRoot->DispatchMouseMove(Shift, static_cast<float>(X), static_cast<float>(Y));
}

bool TQorvexMenuManager::DialogsMouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X,
                                           int32_t Y) {
  // The result tells whether a dialog took the wheel, so the caller can go on to MenusMouseWheel
  // when none did.
  return DialogsRoot->DispatchMouseWheel(Shift, WheelDelta, static_cast<float>(X),
                                         static_cast<float>(Y));
}

void TQorvexMenuManager::MenusMouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X,
                                         int32_t Y) {
  MenusRoot->DispatchMouseWheel(Shift, WheelDelta, static_cast<float>(X), static_cast<float>(Y));
}

void TQorvexMenuManager::SetCursorPosition(int32_t X, int32_t Y) {
  CursorX = X;
  CursorY = Y;
}

// Null for a root without a case here, and for the in-game menu or the lobby while their roots are
// not built. The Dispatch functions check for it and report such mouse input as not taken.
TDGL_Framework_GUIRootComponent* TQorvexMenuManager::GameRoot(TViewerMenuRoot Root) const {
  if (Root == TViewerMenuRoot::IngameMenu) return IngameMenu->MenuRoot;
  if (Root == TViewerMenuRoot::Lobby) return Lobby->LobbyRoot;
  return Root == TViewerMenuRoot::Dialogs ? DialogsRoot.get() : nullptr;
}

bool TQorvexMenuManager::IngameMenuVisible() { return IngameMenu->Visible(); }

void TQorvexMenuManager::RenderIngameMenu() {
  if (IngameMenu->MenuRoot != nullptr) IngameMenu->MenuRoot->Render(dADeltaTime, dATotalTime);
}

void TQorvexMenuManager::HideIngameMenu() { IngameMenu->SetVisible(false); }

void TQorvexMenuManager::SetEngine(TQorvexEngine_MultiPlayerGame* Engine) {
  TViewerMenus::SetEngine(Engine);
  // The menu lets go of the old bridge before the bridge is destroyed, so it does not point to a
  // freed object in between.
  IngameMenu->Client = nullptr;
  IngameMenuClient.reset();
  if (Engine == nullptr) return;
  // The bridge is made for this engine's client, so SetEngine has to be called again, with null or
  // the next engine, before this engine goes.
  IngameMenuClient = std::make_unique<TIngameMenuClientBridge>(Engine->Client());
  IngameMenu->Client = IngameMenuClient.get();
}

void TQorvexMenuManager::AddMap(const std::string& FileName, const std::string& Name) {
  IngameMenu->ChangeMap->AddMap(FileName, Name);
}

void TQorvexMenuManager::AddGallery(const std::string& FileName, const std::string& Name) {
  IngameMenu->ChangeGallery->AddGallery(FileName, Name);
}

void TQorvexMenuManager::AddBanEntry(const std::string& IDText, double Date) {
  IngameMenu->Players->AddBanEntry(IDText, Date);
}

void TQorvexMenuManager::SetIngameGameMode(int32_t Mode) { IngameMenu->SetGameMode(Mode); }

std::unique_ptr<TMessageBoxOverlay> TQorvexMenuManager::CreateHudMessageBox() {
  auto Box = std::make_unique<TQorvex_HUDMessageBox>();
  // The fonts are lent: the box must not be drawn after this manager is gone.
  Box->Font = CaptionFont.get();
  Box->TextFont = TextFont.get();
  return Box;
}

bool TQorvexMenuManager::ToggleIngameMenu() {
  IngameMenu->SetVisible(!IngameMenu->Visible());
  // Read back from the menu after the change, so the caller learns the state that really holds.
  return IngameMenu->Visible();
}

bool TQorvexMenuManager::LobbyVisible() { return Lobby->Visible(); }

void TQorvexMenuManager::RenderLobby(double DeltaTime, double TotalTime) {
  Lobby->UpdateConnectedTime();
  if (Lobby->LobbyRoot != nullptr) Lobby->LobbyRoot->Render(DeltaTime, TotalTime);
}

void TQorvexMenuManager::RenderChatOverlay(float X, float Y) {
  Lobby->RenderChatOverlay(X, Y, dADeltaTime, dATotalTime);
}

void TQorvexMenuManager::ClearLobbyChat() { Lobby->ClearChat(); }

void TQorvexMenuManager::AddChatLine(const std::string& Text, const std::string& Sender,
                                     const std::string& Colour) {
  Lobby->AddChatLine(Text, Sender, Colour);
}

bool TQorvexMenuManager::ToggleLobby() {
  Lobby->SetVisible(!Lobby->Visible());
  return Lobby->Visible();
}

void TQorvexMenuManager::HideLobby() { Lobby->SetVisible(false); }

void TQorvexMenuManager::ShowLobby() { Lobby->SetVisible(true); }

void TQorvexMenuManager::LobbyShowPage(int32_t Tag) { Lobby->ShowPage(Tag); }

void TQorvexMenuManager::SetLobbyOpenedForChat(bool OpenedForChat) { Lobby->OpenedForChat = OpenedForChat; }

void TQorvexMenuManager::FocusLobbyChatEdit() {
  // Focus goes to the lobby's own root, which gets its keys through DispatchKeyPress with the
  // lobby as target, and not through KeyPress.
  if (Lobby->LobbyRoot != nullptr) Lobby->LobbyRoot->SetFocusedControl(Lobby->ChatPage->MessageEdit);
}

void TQorvexMenuManager::LobbyUpdatePlayerList(TQorvexClient& Client, bool ClearOnly) {
  Lobby->UpdatePlayerList(&Client, ClearOnly);
}

void TQorvexMenuManager::LobbyUpdateServerInfo(TQorvexClient& Client, bool ClearOnly) {
  Lobby->UpdateServerInfo(&Client, ClearOnly);
}

void TQorvexMenuManager::LobbyUpdateLevelInfo(TQorvexClient& Client, bool ClearOnly) {
  Lobby->UpdateLevelInfo(&Client, ClearOnly);
}

bool TQorvexMenuManager::LobbyLevelReady() { return Lobby->LevelPage->Ready; }

void TQorvexMenuManager::SetLobbyJoinLevel(bool Enabled, const std::optional<std::string>& Caption) {
  TDGL_Framework_Button* Button = Lobby->LevelPage->JoinLevelButton;
  if (Button == nullptr) return;
  Button->ButtonEnabled = Enabled;
  // No caption leaves the button's text alone, whereas an empty string would clear it.
  if (Caption) Button->SetCaption(*Caption);
}

void TQorvexMenuManager::SetLobbyInGameButtons(bool Enabled) {
  if (Lobby->Form == nullptr) return;
  Lobby->BackToLobbyButton->ButtonEnabled = Enabled;
  Lobby->CloseButton->ButtonEnabled = Enabled;
}

void TQorvexMenuManager::SetMainMenuEnabled(bool Enabled) {
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = Enabled;
}

void TQorvexMenuManager::SetSinglePlayerEnabled(bool Enabled) {
  if (SinglePlayer->Form != nullptr) SinglePlayer->Form->Enabled = Enabled;
}

void TQorvexMenuManager::SetMenusRootEnabled(bool Enabled) { MenusRoot->Enabled = Enabled; }

void TQorvexMenuManager::ShowMessage(const std::string& Text, std::function<void()> OnClose) {
  // Turns a plain function into a dialog callback; the inner check allows an empty one. While the
  // dialog has no form, nothing is shown and OnClose is not called.
  ConfirmDialog->ShowMessage(Text, [OnClose = std::move(OnClose)](TObject*) {
    if (OnClose) OnClose();
  });
}

void TQorvexMenuManager::DispatchKeyDown(TViewerMenuRoot Root, uint16_t Key, TShiftState Shift) {
  if (TDGL_Framework_GUIRootComponent* Target = GameRoot(Root)) Target->DispatchKeyDown(Key, Shift);
}

void TQorvexMenuManager::DispatchKeyUp(TViewerMenuRoot Root, uint16_t Key, TShiftState Shift) {
  if (TDGL_Framework_GUIRootComponent* Target = GameRoot(Root)) Target->DispatchKeyUp(Key, Shift);
}

void TQorvexMenuManager::DispatchKeyPress(TViewerMenuRoot Root, char Key) {
  if (TDGL_Framework_GUIRootComponent* Target = GameRoot(Root)) Target->DispatchKeyPress(Key);
}

bool TQorvexMenuManager::DispatchMouseDown(TViewerMenuRoot Root, TMouseButton Button,
                                           TShiftState Shift, int32_t X, int32_t Y) {
  TDGL_Framework_GUIRootComponent* Target = GameRoot(Root);
  return Target &&
         Target->DispatchMouseDown(Button, Shift, static_cast<float>(X), static_cast<float>(Y));
}

bool TQorvexMenuManager::DispatchMouseUp(TViewerMenuRoot Root, TMouseButton Button,
                                         TShiftState Shift, int32_t X, int32_t Y) {
  TDGL_Framework_GUIRootComponent* Target = GameRoot(Root);
  return Target &&
         Target->DispatchMouseUp(Button, Shift, static_cast<float>(X), static_cast<float>(Y));
}

bool TQorvexMenuManager::DispatchMouseMove(TViewerMenuRoot Root, TShiftState Shift, int32_t X,
                                           int32_t Y) {
  TDGL_Framework_GUIRootComponent* Target = GameRoot(Root);
  return Target && Target->DispatchMouseMove(Shift, static_cast<float>(X), static_cast<float>(Y));
}

bool TQorvexMenuManager::DispatchMouseWheel(TViewerMenuRoot Root, TShiftState Shift,
                                            int32_t WheelDelta, int32_t X, int32_t Y) {
  TDGL_Framework_GUIRootComponent* Target = GameRoot(Root);
  return Target && Target->DispatchMouseWheel(Shift, WheelDelta, static_cast<float>(X),
                                              static_cast<float>(Y));
}

void TQorvexMenuManager::MenuEscape() {
  // An open question or message is left as it is: Escape neither answers it nor closes a page
  // beneath it.
  if (ConfirmShowing()) return;
  if (ListServers->Visible()) {
    // The handlers do not use their sender, so null will do. One press closes one page and
    // returns.
    CloseServerBrowser(nullptr);
    return;
  }
  if (Credits->Form != nullptr && Credits->Form->Visible) {
    CloseCredits(nullptr);
    return;
  }
  if (SinglePlayer->Form != nullptr && SinglePlayer->Form->Visible) {
    CloseSinglePlayer(nullptr);
    return;
  }
  // The options page ignores Escape; its Apply button is wired to CloseOptions.
  if (OptionsMenu->Visible()) return;
  PlayMenuSound(default_playlists::kDefWarning);
  // No confirm dialog can be showing at this point, so the toggle opens the quit question here and
  // does not close one.
  MainMenu->ToggleQuitDialog();
}

bool TQorvexMenuManager::ConfirmShowing() const {
  return ConfirmDialog->Form != nullptr && ConfirmDialog->Form->Visible;
}

void TQorvexMenuManager::SetText(const std::optional<std::string>& Text) { PictureInfo->SetText(Text.value_or("")); }

void TQorvexMenuManager::RenderDebugWindow() {
  // The rows are made anew from DebugRows on every draw, so a change there shows the next time the
  // window is drawn.
  DebugWindow->ClearRows();
  for (const TDebugRow& Row : DebugRows) {
    std::optional<TVec3f> Colour;
    // A row without a colour passes an empty value on, which leaves the choice of colour to the
    // debug window.
    if (Row.Colour) Colour = TVec3f{Row.Colour->x, Row.Colour->y, Row.Colour->z};
    DebugWindow->AddRow(Row.Caption, Row.First, Row.Second, Colour);
  }
  DebugWindow->RenderDebugWindow(dADeltaTime, dATotalTime);
}

bool TQorvexMenuManager::SetProgress(const std::string& Caption, int32_t Percent) {
  return ProgressDialog->SetProgress(Caption, static_cast<float>(Percent));
}

void TQorvexMenuManager::SetProgressCaption(const std::string& Caption) { ProgressDialog->SetCaption(Caption); }

void TQorvexMenuManager::HideProgress() { ProgressDialog->Hide(); }

void TQorvexMenuManager::FlushFreedControls() { FlushFreedGuiObjects(); }

void TQorvexMenuManager::ShowServerBrowser(TObject*) {
  TDGL_Framework_Form* Page = MainMenu->Form;
  // The first visit comes through here twice: the click asks the question, and its Ok calls this
  // function again, which then opens the browser.
  if (!DisclaimerAccepted) {
    if (Page != nullptr) Page->Enabled = false;
    PlayMenuSound(default_playlists::kDefError);
    ConfirmDialog->ShowQuestion(
        kServerWarning, [this](TObject* Sender) { ShowServerBrowser(Sender); },
        [this](TObject* Sender) { DisclaimerCancelled(Sender); });
    // Set while the question is still open, so that the call from Ok gets past the check above.
    // Cancel takes it back through DisclaimerCancelled.
    DisclaimerAccepted = true;
    return;
  }
  // Together with game mode 1 this prepares a game on a server; ShowSinglePlayer sets the
  // opposite, false and 0.
  if (Engine() != nullptr) Engine()->UseServerClient = true;
  IngameMenu->SetGameMode(1);
  ListServers->SetVisible(true);
  if (Page != nullptr) Page->Enabled = false;
  TDGL_Framework_Button* Button = MainMenu->JoinGameButton;
  // The button's TagFloat serves as a "done once" mark: below 1 the lists have not been asked for
  // yet, and 2 keeps later openings from asking again. While the news page is missing the mark
  // stays unset, so the next opening tries again.
  if (Button != nullptr && Button->TagFloat < 1 && ListServers->News != nullptr) {
    Button->TagFloat = 2;
    ListServers->News->RefreshClick(nullptr);
    ListServers->Lan->RefreshClick(nullptr);
    ListServers->Internet->RefreshClick(nullptr);
    ListServers->Favorites->QueryInfosClick(nullptr);
    ListServers->Shout->Refresh();
  }
  PlayMenuSound(default_playlists::kDefOpen);
}

void TQorvexMenuManager::CloseServerBrowser(TObject*) {
  ListServers->SetVisible(false);
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = true;
  PlayMenuSound(default_playlists::kDefClose);
}

void TQorvexMenuManager::DisclaimerCancelled(TObject*) {
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = true;
  // The next click on the button then shows the question again and does not open the browser.
  DisclaimerAccepted = false;
}

void TQorvexMenuManager::ShowSinglePlayer(TObject*) {
  // Leaves before anything is changed, so the client choice and the game mode stay as they were.
  if (SinglePlayer->Form == nullptr) return;
  if (Engine() != nullptr) Engine()->UseServerClient = false;
  IngameMenu->SetGameMode(0);
  TDGL_Framework_Button* Button = MainMenu->SinglePlayerButton;
  // The same mark as in ShowServerBrowser: galleries and maps are listed at the first opening
  // only.
  if (Button != nullptr && Button->TagFloat < 1) {
    Button->TagFloat = 2;
    SinglePlayer->RefreshGalleries();
    SinglePlayer->RefreshMaps();
  }
  // Not under the mark, so the advanced options are loaded at each opening.
  SinglePlayer->AdvancedOptions->LoadOptions();
  SinglePlayer->Form->Visible = true;
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = false;
  PlayMenuSound(default_playlists::kDefOpen);
}

void TQorvexMenuManager::CloseSinglePlayer(TObject*) {
  if (SinglePlayer->Form != nullptr) SinglePlayer->Form->Visible = false;
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = true;
  PlayMenuSound(default_playlists::kDefClose);
}

void TQorvexMenuManager::ShowOptions(TObject*) {
  if (OptionsMenu->Form == nullptr) return;
  OptionsMenu->Form->Visible = true;
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = false;
  // Read anew at each opening, so the page does not show what was current at the last visit.
  OptionsMenu->VideoPage->RefreshFieldOfView();
  OptionsMenu->RenderPage->RefreshRender();
  OptionsMenu->AudioPage->RefreshVolumes();
  PlayMenuSound(default_playlists::kDefOpen);
}

void TQorvexMenuManager::CloseOptions(TObject*) {
  // Hides the page and stores nothing; StoreSettings collects the values from the pages when it is
  // called.
  if (OptionsMenu->Form != nullptr) OptionsMenu->Form->Visible = false;
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = true;
  PlayMenuSound(default_playlists::kDefClose);
}

std::string TQorvexMenuManager::GetSkinName() { return OptionsMenu->PlayerPage->GetSkinName(); }

void TQorvexMenuManager::SetSkinName(const std::string& Name) { OptionsMenu->PlayerPage->SetSkinName(Name); }

std::string TQorvexMenuManager::GetPlayerName() const { return OptionsMenu->PlayerPage->GetPlayerName(); }

void TQorvexMenuManager::SetPlayerName(const std::string& Name) { OptionsMenu->PlayerPage->SetPlayerName(Name); }

void TQorvexMenuManager::FillKeyList() { OptionsMenu->InputPage->FillKeyList(); }

bool TQorvexMenuManager::IsCapturingKey() { return OptionsMenu->InputPage->IsCapturing(); }

void TQorvexMenuManager::CaptureKeyDown(int32_t Key) { OptionsMenu->InputPage->CaptureKeyDown(Key); }

// The values passed in are not used; the page refreshes its boxes without them.
void TQorvexMenuManager::SetHudCheckBoxes(const THudCheckBoxes&) { OptionsMenu->HUDPage->RefreshHudCheckBoxes(); }

void TQorvexMenuManager::SelectLanguage(const std::string& Name) { OptionsMenu->HUDPage->SelectLanguageRow(Name); }

double TQorvexMenuManager::GetGamma() const { return OptionsMenu->VideoPage->GetGamma(); }

void TQorvexMenuManager::SetGamma(bool Apply, double Value) { OptionsMenu->VideoPage->SetGamma(Apply, Value); }

void TQorvexMenuManager::StoreSettings(TViewerSettings& Settings) {
  // Before the pages are built their fields hold nothing worth keeping, so Settings stays as the
  // caller filled it.
  if (!built_) return;
  Settings.PlayerName = GetPlayerName();
  Settings.SkinName = GetSkinName();
  Settings.Gamma = GetGamma();
  // Two different skins are stored: SkinName above comes from the player page, while this is the
  // name last given to SetSkin for the controls.
  Settings.MenuSkin = SkinName;
  Settings.SetFavoriteServers(ListServers->Favorites->FavoriteServers());
}

void TQorvexMenuManager::AddServer(const std::string& Address, const std::string& Port, const std::string& Name) {
  if (ListServers->Favorites != nullptr) ListServers->Favorites->AddServer(Address, Port, Name);
}

void TQorvexMenuManager::CloseLogWindow(TObject*) {
  SetLogWindowVisible(false);
  PlayMenuSound(default_playlists::kDefClose);
}

void TQorvexMenuManager::ShowCredits(TObject*) {
  if (Credits->Form != nullptr) Credits->Form->Visible = true;
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = false;
  PlayMenuSound(default_playlists::kDefOpen);
}

void TQorvexMenuManager::CloseCredits(TObject*) {
  if (Credits->Form != nullptr) Credits->Form->Visible = false;
  if (MainMenu->Form != nullptr) MainMenu->Form->Enabled = true;
  PlayMenuSound(default_playlists::kDefClose);
}

void TQorvexMenuManager::CloseLobby(TObject*) {
  Lobby->OpenedForChat = false;
  Lobby->SetVisible(false);
  // Asked after the lobby is hidden. Mouse look returns only when a game is running; otherwise the
  // mouse is still needed for the menus.
  if (Lobby->InGame()) Lobby->ReturnToMouseLook();
  PlayMenuSound(default_playlists::kDefClose);
}

void TQorvexMenuManager::LeaveServer(TObject*) {
  // No page is hidden here; the handler just ends the connection, and without an engine it only
  // plays the sound.
  if (Engine() != nullptr) Engine()->Disconnect();
  PlayMenuSound(default_playlists::kDefClose);
}

void TQorvexMenuManager::SendPlayerReady(TObject*) {
  // Sends the lobby mode, which takes the player out of the running game. Without a client nothing
  // is sent, but the buttons below are switched off all the same.
  if (TQorvexClient* Client = Lobby->Client()) Client->SetMode(kLobbyPlayerMode);
  SetLobbyInGameButtons(false);
}

}  // namespace qorvex
