/*
 * Builds the in-game menu's frame, tab bar and pages once, then shows one page at a time under its
 * tab. A tab click runs through TabClick to ShowPage, which matches the tab's tag against each
 * page's TabTag, and PlacePage then sets the shown page's position. The game mode is stored even
 * before the controls exist and is handed to them when BuildMenu ends. Work that must wait goes
 * through Post, whose steps look up the menu through a shared cell that the destructor empties.
 */
#include "gui/ingame_menu.h"

#include <initializer_list>
#include <utility>

#include "core/engine_options.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/menu_skin_parts.h"
#include "gui/tab_button.h"
#include "platform/main_thread_queue.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

constexpr TVec4f kFrameColour{1, 1, 1, 0.5f};
constexpr int kFirstFramePart = 4;

// A frame piece: its place for a page of Width x Height, and its size.
struct TFramePiece {
  // Right and Bottom measure from the page's far edge to the piece's own left or top edge, so a
  // piece that ends flush with the page has them equal to its size. Part 7 on a page 450 wide lies
  // at 450 - 24 = 426 and ends at 450.
  float Left, Right, Top, Bottom;  // offsets: Left from 0, Right from Width; likewise vertically
  bool FromRight, FromBottom;
  float Width, Height;
};

// The rows follow the skin parts from kFirstFramePart on, since Build adds the row index to it; a
// moved row would give a piece another part's size and place.
constexpr TFramePiece kFramePieces[TIngameMenuFrame::kPieceCount] = {
    {0, 0, 0, 0, false, false, 8, 24},       // part 4
    {8, 0, 0, 0, false, false, 16, 8},       // part 5
    {0, 8, 8, 0, true, false, 8, 16},        // part 6
    {0, 24, 0, 0, true, false, 24, 8},       // part 7
    {0, 0, 0, 24, false, true, 8, 24},       // part 8
    {8, 0, 0, 8, false, true, 16, 8},        // part 9
    {0, 8, 0, 24, true, true, 8, 16},        // part 10
    {0, 24, 0, 8, true, true, 24, 8},        // part 11
};

}  // namespace

void TIngameMenuFrame::Build(const TMenuManager_Base& Page, TDGL_Framework_GUIObject& Parent) {
  for (int Index = 0; Index < kPieceCount; ++Index) {
    TDGL_Framework_GUIObject* Piece = NewGuiChild<TDGL_Framework_GUIObject>(Parent);
    Page.SkinControl(*Piece, kFirstFramePart + Index);
    Piece->Color = kFrameColour;
    Piece->Width = kFramePieces[Index].Width;
    Piece->Height = kFramePieces[Index].Height;
    Pieces[static_cast<size_t>(Index)] = Piece;
  }
}

void TIngameMenuFrame::Place(float Width, float Height) {
  for (int Index = 0; Index < kPieceCount; ++Index) {
    TDGL_Framework_GUIObject* Piece = Pieces[static_cast<size_t>(Index)];
    // Before Build has run the pieces are null, and placing them does nothing.
    if (Piece == nullptr) continue;
    const TFramePiece& Where = kFramePieces[Index];
    Piece->Left = Where.FromRight ? Width - Where.Right : Where.Left;
    Piece->Top = Where.FromBottom ? Height - Where.Bottom : Where.Top;
  }
}

TMenuManager_IngameMenu_Page::TMenuManager_IngameMenu_Page(TMenuManager_IngameMenu& Owner, int32_t Tag)
    : TMenuManager_Base(&Owner), Menu(Owner), TabTag(Tag) {}

void TMenuManager_IngameMenu_Page::MakePageRoot(TDGL_Framework_GUIObject& MenuRoot, float Width, float Height) {
  PageRoot = CreatePanel(MenuRoot, 0, kPageTop, Width, Height);
  // The forms' ground: the pages' unskinned labels and check boxes read over any map.
  PageRoot->Color = kFormColor;
  PageRoot->Visible = false;
  Frame.Build(*this, *PageRoot);
  // Build only creates and sizes the pieces; this call gives them their first places.
  SetPageHeight(Height);
}

void TMenuManager_IngameMenu_Page::SetPageHeight(float Height) {
  if (PageRoot == nullptr) return;
  PageRoot->Height = Height;
  Frame.Place(PageRoot->Width, Height);
}

TQorvexEngine_MultiPlayerGame* TMenuManager_IngameMenu_Page::Engine() const {
  return Manager != nullptr ? Manager->Engine() : nullptr;
}

bool TMenuManager_IngameMenu_Page::Connected() const {
  const TQorvexEngine_MultiPlayerGame* Game = Engine();
  return Game != nullptr && Game->UseServerClient;
}

TIngameMenuClient* TMenuManager_IngameMenu_Page::ConnectedClient() const {
  // An installed client alone is not enough: while the engine is not on a server the pages get
  // null and take their single-player path or do nothing.
  return Connected() ? Menu.Client : nullptr;
}

TMenuManager_IngameMenu::TMenuManager_IngameMenu(const TMenuManager_Base* Owner)
    : TMenuManager_Base(Owner),
      Menu(std::make_unique<TMenuManager_IngameMenu_Menu>(this)),
      Main(std::make_unique<TMenuManager_IngameMenu_Main>(*this)),
      PostFilter(std::make_unique<TMenuManager_IngameMenu_PostFilter>(*this)),
      ChangeMap(std::make_unique<TMenuManager_IngameMenu_ChangeMap>(*this)),
      ChangeGallery(std::make_unique<TMenuManager_IngameMenu_ChangeGallery>(*this)),
      Settings(std::make_unique<TMenuManager_IngameMenu_Settings>(*this)),
      Players(std::make_unique<TMenuManager_IngameMenu_Players>(*this)),
      Exit(std::make_unique<TMenuManager_IngameMenu_Exit>(*this)),
      self_(std::make_shared<TMenuManager_IngameMenu*>(this)) {}

// The cell behind self_ is emptied before anything is freed. Queued steps hold their own share of
// it, so it outlives the menu and they read null there.
TMenuManager_IngameMenu::~TMenuManager_IngameMenu() {
  *self_ = nullptr;
  Main.reset();
  PostFilter.reset();
  Settings.reset();
  Players.reset();
  ChangeGallery.reset();
  ChangeMap.reset();
  Exit.reset();
  Menu.reset();
}

std::vector<TMenuManager_IngameMenu_Page*> TMenuManager_IngameMenu::Pages() const {
  return {Main.get(), ChangeMap.get(), ChangeGallery.get(), Players.get(), Settings.get(), Exit.get(),
          PostFilter.get()};
}

void TMenuManager_IngameMenu::BuildMenu() {
  // Without a Root nothing is built, and a second call returns here instead of adding a second set
  // of controls.
  if (Root == nullptr || MenuRoot != nullptr) return;
  MenuRoot = NewGuiChild<TDGL_Framework_GUIRootComponent>(*Root);
  MenuRoot->Left = 0;
  MenuRoot->Top = 0;
  MenuRoot->Width = kMenuWidth;
  MenuRoot->Height = kMenuHeight;
  MenuRoot->Visible = false;
  Menu->BuildPage(*MenuRoot);
  const std::initializer_list<TMenuManager_IngameMenu_Page*> BuildOrder = {
      Main.get(), PostFilter.get(), ChangeMap.get(), ChangeGallery.get(), Settings.get(), Players.get(), Exit.get()};
  for (TMenuManager_IngameMenu_Page* Page : BuildOrder) {
    Page->BuildPage(*MenuRoot);
  }
  for (TDGL_Framework_Button* Tab : Menu->Tabs) Tab->OnClick = [this](TObject* Sender) { TabClick(Sender); };
  // Applies a mode that was set before the controls existed, when SetGameMode could only store it.
  SetGameMode(gameMode_);
}

void TMenuManager_IngameMenu::PlacePage(TMenuManager_IngameMenu_Page& Page) {
  const TDGL_Framework_Button* Tab = Menu->Tab(Page.TabTag);
  if (Page.PageRoot == nullptr || Tab == nullptr) return;
  const auto RenderWidth = static_cast<float>(iViewPortWidth);
  float Left = Tab->GetAbsoluteLeft();
  // Near the right end the page moves left so that it stays in view: a tab at 630 with a page 450
  // wide and a render width of 1024 gives 1024 - 450 = 574.
  if (Left + Page.PageRoot->Width > RenderWidth) Left = RenderWidth - Page.PageRoot->Width;
  Page.PageRoot->Left = Left;
  Page.PageRoot->Top = TMenuManager_IngameMenu_Page::kPageTop;
}

void TMenuManager_IngameMenu::ShowPage(int32_t Tag) {
  if (MenuRoot == nullptr) return;
  for (TMenuManager_IngameMenu_Page* Page : Pages()) {
    // A tag that no page has, such as the -1 of HidePages, leaves Shown false throughout, so the
    // same loop also closes everything.
    const bool Shown = Page->TabTag == Tag;
    Page->PageRoot->Visible = Shown;
    if (TDGL_Framework_Button* Tab = Menu->Tab(Page->TabTag)) SetTabDown(*Tab, Shown);
    if (Shown) PlacePage(*Page);
  }
  // Only an empty list is filled here; one with rows is kept as it is until Refresh is pressed.
  if (Tag == ChangeMap->TabTag && ChangeMap->ListView->GetItemCount() == 0) ChangeMap->Refresh();
  if (Tag == ChangeGallery->TabTag && ChangeGallery->ListView->GetItemCount() == 0) ChangeGallery->Refresh();
  if (Tag == Settings->TabTag) {
    Settings->RefreshServer(nullptr);
    Settings->RefreshGame(nullptr);
  }
}

void TMenuManager_IngameMenu::TabClick(TObject* Sender) {
  const auto* Tab = dynamic_cast<const TDGL_Framework_Button*>(Sender);
  if (Tab == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  ShowPage(Tab->Tag);
}

void TMenuManager_IngameMenu::SetGameMode(int32_t Mode) {
  // Stored ahead of the root check so that BuildMenu can apply it later.
  gameMode_ = Mode;
  if (MenuRoot == nullptr) return;
  Main->SetGameMode(Mode);
  Menu->SetGameMode(Mode);
  for (TMenuManager_IngameMenu_Page* Page : Pages()) {
    // Pages() includes Main, which has had the mode already.
    if (Page != Main.get()) Page->SetGameMode(Mode);
  }
}

void TMenuManager_IngameMenu::SetVisible(bool Value) {
  if (MenuRoot != nullptr) MenuRoot->Visible = Value;
}

void TMenuManager_IngameMenu::UpdateLayout() {
  if (MenuRoot == nullptr) return;
  for (TMenuManager_IngameMenu_Page* Page : Pages()) {
    if (Page->PageRoot->Visible) PlacePage(*Page);
  }
}

void TMenuManager_IngameMenu::Post(std::function<void(TMenuManager_IngameMenu&)> Step) {
  // The lambda copies the shared cell rather than this, and tests it when the step runs, not when
  // it is posted, so the menu may be freed in between.
  MainThreadQueue::Process().Post([Self = self_, Step = std::move(Step)] {
    if (*Self != nullptr) Step(**Self);
  });
}

}  // namespace qorvex
