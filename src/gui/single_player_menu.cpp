/*
 * Builds the window for starting a game alone and carries a press of Start through to the map
 * load. The constructor makes the sub-pages, BuildPage makes the form and gives each sub-page one
 * root panel, and ShowTab picks the root that is seen. StartClick reads the chosen rows back, lets
 * the options write themselves to the engine and posts LoadSelectedMap. Form stays null until
 * BuildPage has made it, so CenterPage, StartClick and LoadSelectedMap test it first.
 */
#include "gui/single_player_menu.h"

#include <string>
#include <utility>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_relative_path.h"
#include "core/language_texts.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/ingame_menu.h"
#include "gui/list_sub_items.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/menu_progress_dialog.h"
#include "gui/tab_button.h"
#include "platform/main_thread_queue.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

constexpr float kFormWidth = 620;
constexpr float kFormHeight = 550;
constexpr float kTabLeft = 20;
constexpr float kTabTop = 30;
constexpr float kTabWidth = 122;
constexpr float kButtonHeight = 20;
constexpr float kRootLeft = 20;
constexpr float kRootTop = 55;
constexpr float kRootWidth = 580;
constexpr float kRootHeight = 460;

const std::string* const kTabTexts[TMenuManager_SinglePlayer::kTabCount] = {&Qor_Text_Menu_SinglePlayer_Galleries_Title,
                                                                            &Qor_Text_Menu_SinglePlayer_Map_Title,
                                                                            &Qor_Text_Menu_SinglePlayer_Adv_Title};

}  // namespace

std::string SubItemText(const TDGL_Framework_ListItem& Item, int32_t Index) {
  // Both ends are checked: with two sub-items, 0 and 1 read a text, while -1 and 2 give an empty
  // one.
  if (Index < 0 || Index >= Item.SubItems.Count()) return {};
  return Item.SubItems.GetText(Index);
}

void ShowListLoading(TDGL_Framework_ListView& List, TDGL_Framework_Button& Refresh, TDGL_Framework_Label& Label,
                     bool Loading) {
  Label.Visible = Loading;
  Refresh.ButtonEnabled = !Loading;
  // With Loading true the list's visibility stays as it was; nothing here hides it.
  if (!Loading) List.Visible = true;
}

// self_ is a shared cell holding the page's address. Queued work copies the shared pointer, so the
// cell outlives the page and can tell whether the page still exists.
TMenuManager_SinglePlayer::TMenuManager_SinglePlayer(const TMenuManager_Base* Owner)
    : TMenuManager_Base(Owner),
      Galleries(std::make_unique<TMenuManager_SinglePlayer_SelectGallery>(this)),
      Maps(std::make_unique<TMenuManager_SinlgePlayer_SelectMap>(this)),
      AdvancedOptions(std::make_unique<TMenuManager_SinglePlayer_AdvancedOptions>(this)),
      self_(std::make_shared<TMenuManager_SinglePlayer*>(this)) {}

TMenuManager_SinglePlayer::~TMenuManager_SinglePlayer() {
  *self_ = nullptr;
  // This order frees Galleries before Maps; plain member destruction would free Maps first.
  AdvancedOptions.reset();
  Galleries.reset();
  Maps.reset();
}

void TMenuManager_SinglePlayer::BuildPage() {
  Form = CreateForm(Qor_Text_Menu_SinglePlayer_Title, &Qor_Text_Menu_SinglePlayer_Title, kFormWidth, kFormHeight);
  // Without a form there is no parent for the controls, so tabs, roots and buttons stay null.
  if (Form == nullptr) return;
  Form->Visible = false;
  // Tabs stand edge to edge at x 20, 142 and 264. One index serves Tabs, Roots and the button's
  // Tag, which lets TabClick hand the Tag straight to ShowTab.
  for (int32_t Tag = 0; Tag < kTabCount; ++Tag) {
    TDGL_Framework_Button* Tab = CreateButton(*kTabTexts[Tag], *Form, kTabLeft + kTabWidth * static_cast<float>(Tag),
                                              kTabTop, kTabWidth, kButtonHeight, kTabTexts[Tag]);
    Tab->Tag = Tag;
    Tab->OnClick = [this](TObject* Sender) { TabClick(Sender); };
    Tabs[Tag] = Tab;
    Roots[Tag] = CreatePanel(*Form, kRootLeft, kRootTop, kRootWidth, kRootHeight);
  }
  // The sub-pages put their controls into the roots, so the loop above must have made all three.
  Galleries->BuildPage(*Roots[kGalleryTab]);
  Maps->BuildPage(*Roots[kMapTab]);
  AdvancedOptions->BuildPage(*Roots[kOptionsTab]);
  // The bottom row starts at y 520, under the roots that end at 55 + 460 = 515, and Start ends at
  // x 600, level with their right edge.
  CancelButton = CreateButton(Qor_Text_Menu_SinglePlayer_Map_Cancel, *Form, 390, 520, 100, kButtonHeight,
                              &Qor_Text_Menu_SinglePlayer_Map_Cancel);
  StartButton = CreateButton(Qor_Text_Menu_SinglePlayer_Map_Start, *Form, 500, 520, 100, kButtonHeight,
                             &Qor_Text_Menu_SinglePlayer_Map_Start);
  StartButton->OnClick = [this](TObject* Sender) { StartClick(Sender); };
  // Runs last because it touches every root and tab; it hides the two panels not chosen.
  ShowTab(kGalleryTab);
}

void TMenuManager_SinglePlayer::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form != nullptr) CenterForm(*Form, RenderWidth, RenderHeight);
}

void TMenuManager_SinglePlayer::ShowTab(int32_t Tag) {
  for (int32_t Index = 0; Index < kTabCount; ++Index) {
    // Before BuildPage the roots are null and the call does nothing. A tab is stored ahead of its
    // root, so this one test covers both.
    if (Roots[Index] == nullptr) continue;
    const bool Shown = Index == Tag;
    Roots[Index]->Visible = Shown;
    SetTabDown(*Tabs[Index], Shown);
  }
}

void TMenuManager_SinglePlayer::TabClick(TObject* Sender) {
  auto* Tab = dynamic_cast<TDGL_Framework_Button*>(Sender);
  if (Tab == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  ShowTab(Tab->Tag);
}

void TMenuManager_SinglePlayer::RefreshGalleries() { Galleries->Refresh(); }

void TMenuManager_SinglePlayer::RefreshMaps() { Maps->Refresh(); }

// Checks gallery, map and options in that order; the first that fails plays the error sound and
// brings its own tab forward. ApplyOptions comes last because it writes to the engine, so a
// missing choice leaves the engine's settings alone.
void TMenuManager_SinglePlayer::StartClick(TObject*) {
  if (Form == nullptr) return;
  const TDGL_Framework_ListItem* Gallery = Galleries->SelectedGallery();
  if (Gallery == nullptr) {
    PlayMenuSound(default_playlists::kDefError);
    ShowTab(kGalleryTab);
    return;
  }
  const TDGL_Framework_ListItem* Map = Maps->ListView->GetItem(Maps->ListView->ItemIndex);
  if (Map == nullptr) {
    PlayMenuSound(default_playlists::kDefError);
    ShowTab(kMapTab);
    return;
  }
  if (!AdvancedOptions->ApplyOptions()) {
    PlayMenuSound(default_playlists::kDefError);
    ShowTab(kOptionsTab);
    return;
  }
  PlayMenuSound(default_playlists::kBtnClick);
  if (Manager != nullptr && Manager->IngameMenu != nullptr) {
    Manager->IngameMenu->HidePages();
    Manager->IngameMenu->SetGameMode(0);
  }
  // The window stays disabled from here on; LoadSelectedMap enables it again only when no level is
  // loaded.
  Form->Enabled = false;
  std::string SkinName = Manager != nullptr ? Manager->GetSkinName() : std::string();
  if (SkinName.empty()) SkinName = TViewerMenus::kDefaultSkinName;
  TQorvexEngine_MultiPlayerGame* Engine = Manager != nullptr ? Manager->Engine() : nullptr;
  if (Engine != nullptr) {
    // Skin and gallery are set before the load is posted, so LoadMap runs with both in place.
    Engine->PlayerActor().SetSkinName(SkinName);
    Engine->GalleryFileName =
        GalleryRelativePath(SubItemText(*Gallery, TMenuManager_SinglePlayer_SelectGallery::kFileColumn),
                            GalleriesFolder, UserGalleriesFolder);
  }
  if (Manager != nullptr) Manager->ProgressDialog->Show(Qor_Text_Engine_Level_LoadingLevel);
  // The file name is copied now because Map points at a list row, which a refresh may clear before
  // the queue runs.
  std::string MapFile = SubItemText(*Map, TMenuManager_SinlgePlayer_SelectMap::kFileColumn);
  MainThreadQueue::Process().Post([Self = self_, MapFile = std::move(MapFile)] {
    // The first star reaches the cell and yields the page, or null once the destructor has run.
    if (*Self != nullptr) (*Self)->LoadSelectedMap(MapFile);
  });
}

void TMenuManager_SinglePlayer::LoadSelectedMap(const std::string& FileName) {
  TQorvexEngine_MultiPlayerGame* Engine = Manager != nullptr ? Manager->Engine() : nullptr;
  if (Engine != nullptr) Engine->LoadMap(FileName);
  // Success is read from LevelIsLoaded. Having no engine counts as failure, so the window does not
  // stay locked behind the progress dialog.
  if (Engine != nullptr && Engine->LevelIsLoaded) return;
  // A map that did not load leaves the menus in render mode 2: the page must stay usable.
  if (Form != nullptr) Form->Enabled = true;
  if (Manager != nullptr) Manager->ProgressDialog->Hide();
}

}  // namespace qorvex
