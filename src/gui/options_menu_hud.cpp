/*
 * Lets the user pick a skin, a language and four display settings, each taking effect on
 * selection. List rows carry the value to use in a sub-item, so handlers read the skin's texture
 * name or the language's file name from the selected row instead of relying on its position. Skin
 * choices go to the menu manager, language choices load a file and then relabel the menus, and box
 * clicks write to EngineOptions, except smooth walking, which lives in the engine object.
 */
#include "gui/options_menu_hud.h"

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/param_strings.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/menus_main_window.h"
#include "gui/text_align.h"
#include "platform/text_encoding.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// Sub-items count from 0 after the caption. Both values lie beyond the visible columns: the skin
// list has just its caption column, and the language list shows caption, author and version,
// leaving the file name at 2.
constexpr int32_t kSkinNameColumn = 0;
constexpr int32_t kLanguageFileColumn = 2;

// The caption is held by address, so its text is read when the page is built, not when this table
// is initialised.
struct TSkinRow {
  const std::string* Caption;
  const char* TextureName;
};
const std::array<TSkinRow, 4> kSkinRows = {{{&Qor_Text_Menu_Options_Render_MenuSkin_Dark, "skin1"},
                                            {&Qor_Text_Menu_Options_Render_MenuSkin_Blue, "skin2"},
                                            {&Qor_Text_Menu_Options_Render_MenuSkin_Green, "skin3"},
                                            {&Qor_Text_Menu_Options_Render_MenuSkin_Fuchsia, "skin4"}}};

// The boxes' captions, in THudBox order; they lie 25 apart from Top 30.
const std::array<const std::string*, TMenuManager_OptionsMenu_HUD::kBoxCount> kBoxTexts = {
    &Qor_Text_Menu_Options_HUD_ShowPlayBackStatus, &Qor_Text_Menu_Options_HUD_ShowPictureInfo,
    &Qor_Text_Menu_Options_HUD_SmoothWalking, &Qor_Text_Menu_Options_HUD_ShowBotChat};

// Without parsed parameters the switch counts as not given.
bool SaveLanguageSwitch() { return ParamStrings != nullptr && ParamStrings->HasParam(kSwitchSaveLanguage); }

}  // namespace

void TMenuManager_OptionsMenu_HUD::BuildPage() {
  if (PageRoot == nullptr) return;
  TDGL_Framework_GUIObject& Page = *PageRoot;
  SkinLabel = CreateLabel(Qor_Text_Menu_Options_Render_MenuSkin_Select, Page, 10, 10, 200, 20,
                          &Qor_Text_Menu_Options_Render_MenuSkin_Select, false);
  SkinList = CreateListView(Page, 10, 30, 150, 100);
  AddListColumn(*SkinList, Qor_Text_Menu_Options_Render_MenuSkin_Title, 130,
                &Qor_Text_Menu_Options_Render_MenuSkin_Title, kAlignCentre);
  for (const TSkinRow& Row : kSkinRows) AddListItem(*SkinList, *Row.Caption, {Row.TextureName}, {}, Row.Caption);
  SkinList->ItemIndex = 0;
  SkinList->OnSelChanged = [this](TObject* Sender) { SkinSelected(Sender); };

  // Fixed English texts: a language choice leaves them as they are.
  LanguageLabel = CreateLabel("Select language", Page, 10, 140, 100, 20, nullptr, false);
  LanguageList = CreateListView(Page, 10, 160, 300, 150);
  AddListColumn(*LanguageList, "Language", 90, nullptr, kAlignLeft);
  AddListColumn(*LanguageList, "Author", 120, nullptr, kAlignLeft);
  AddListColumn(*LanguageList, "Version", 70, nullptr, kAlignLeft);
  FillLanguageList();
  LanguageList->OnSelChanged = [this](TObject* Sender) { LanguageSelected(Sender); };

  for (int32_t Box = 0; Box < kBoxCount; ++Box) {
    TDGL_Framework_CheckBox* Made =
        CreateCheckBox(*kBoxTexts[Box], Page, 330, 30 + 25 * static_cast<float>(Box), 200, 20, kBoxTexts[Box]);
    // Box is captured by value, one number per handler, because the loop variable does not outlive
    // BuildPage.
    Made->OnClick = [this, Box](TObject*) { BoxClick(static_cast<THudBox>(Box)); };
    Boxes[Box] = Made;
  }
  // Leaves the smooth walking box alone; RefreshTabBoxes sets it when the tab is chosen and an
  // engine exists.
  RefreshHudCheckBoxes();
}

void TMenuManager_OptionsMenu_HUD::FillLanguageList() {
  LanguageList->ClearItems();
  for (const std::string& File : LanguageFileNames(LanguagesFolder)) {
    // Folder and name are joined as they are, so LanguagesFolder has to end with its separator.
    const TLanguageInfo Info = ReadLanguageInfo(LanguagesFolder + File);
    AddListItem(*LanguageList, Info.Name, {Info.Author, Info.Version, File}, {}, nullptr);
  }
  TMenusMainWindow* Main = Manager != nullptr ? Manager->MainWindow() : nullptr;
  const std::string Current = Main != nullptr ? Main->Config().LanguageName : std::string();
  // With no main window Current is empty, and row 0 is the fallback. An empty list is left without
  // a selection.
  if (!SelectLanguageRow(Current) && LanguageList->GetItemCount() > 0) LanguageList->ItemIndex = 0;
}

void TMenuManager_OptionsMenu_HUD::SelectSkinRow(const std::string& Name) {
  if (SkinList == nullptr) return;
  // Clearing first means an unknown name leaves no row selected. The comparison is exact, so
  // "Skin1" does not find "skin1".
  SkinList->ItemIndex = -1;
  for (int32_t Row = 0; Row < SkinList->GetItemCount(); ++Row) {
    if (SkinList->GetItem(Row)->SubItems.TextOrEmpty(kSkinNameColumn) == Name) {
      SkinList->ItemIndex = Row;
      return;
    }
  }
}

// Unlike SelectSkinRow this does not clear the selection first, so the caller can choose its own
// fallback on false. The first matching row wins.
bool TMenuManager_OptionsMenu_HUD::SelectLanguageRow(const std::string& FileName) {
  if (LanguageList == nullptr) return false;
  for (int32_t Row = 0; Row < LanguageList->GetItemCount(); ++Row) {
    if (SameText1252(LanguageList->GetItem(Row)->SubItems.TextOrEmpty(kLanguageFileColumn), FileName)) {
      LanguageList->ItemIndex = Row;
      return true;
    }
  }
  return false;
}

std::string TMenuManager_OptionsMenu_HUD::SelectedLanguageFile() const {
  if (LanguageList == nullptr) return {};
  const TDGL_Framework_ListItem* Row = LanguageList->GetItem(LanguageList->ItemIndex);
  return Row != nullptr ? Row->SubItems.TextOrEmpty(kLanguageFileColumn) : std::string();
}

void TMenuManager_OptionsMenu_HUD::RefreshHudCheckBoxes() {
  // The boxes are made together in one loop, so testing one of them covers them all.
  if (Boxes[kShowPlayBackStatus] == nullptr) return;
  Boxes[kShowPlayBackStatus]->SetChecked(EngineOptions.bShowPlayListStatus);
  Boxes[kShowPictureComment]->SetChecked(EngineOptions.bShowPictureComment);
  Boxes[kShowBotChat]->SetChecked(EngineOptions.bShowBotChat);
}

// Runs at each choice of the tab because smooth walking may have changed in the engine, and the
// engine itself may have appeared since the page was built.
void TMenuManager_OptionsMenu_HUD::RefreshTabBoxes() {
  if (Boxes[kSmoothWalking] == nullptr) return;
  if (Manager != nullptr && Manager->Engine() != nullptr) {
    Boxes[kSmoothWalking]->SetChecked(Manager->Engine()->SmoothWalking);
  }
  Boxes[kShowBotChat]->SetChecked(EngineOptions.bShowBotChat);
}

void TMenuManager_OptionsMenu_HUD::SkinSelected(TObject*) {
  const TDGL_Framework_ListItem* Row = SkinList->GetItem(SkinList->ItemIndex);
  if (Row == nullptr || Manager == nullptr) return;
  // A copy: SetSkin selects the row again, and a script may change the row meanwhile.
  const std::string Name = Row->SubItems.TextOrEmpty(kSkinNameColumn);
  Manager->SetSkin(Name);
}

void TMenuManager_OptionsMenu_HUD::LanguageSelected(TObject*) {
  const std::string File = SelectedLanguageFile();
  // The name is checked before it is joined to the folder, because the resulting path is read and
  // may also be written.
  if (!IsLanguageFileName(File)) return;
  const std::string Path = LanguagesFolder + File;
  LoadLanguageFile(Path);
  if (Manager != nullptr) {
    // Must follow the load: the controls are relabelled from the texts the file has just replaced.
    Manager->UpdateLanguageTexts();
    // Config keeps the bare file name, not the path, which is the form FillLanguageList compares
    // with its rows.
    if (TMenusMainWindow* Main = Manager->MainWindow()) Main->Config().LanguageName = File;
  }
  // Writes to the same path that was just read, after loading, so the texts saved are those of the
  // chosen language.
  if (SaveLanguageSwitch()) SaveLanguageFile(Path);
}

void TMenuManager_OptionsMenu_HUD::BoxClick(THudBox Box) {
  PlayMenuSound(default_playlists::kBtnClick);
  // Takes the box's state as it stands after the click as the new setting.
  const bool Checked = Boxes[Box]->Checked;
  switch (Box) {
    case kShowPlayBackStatus:
      EngineOptions.bShowPlayListStatus = Checked;
      break;
    case kShowPictureComment:
      EngineOptions.bShowPictureComment = Checked;
      break;
    case kSmoothWalking:
      // Without an engine the tick is stored nowhere; once there is one, the next choice of the
      // tab replaces it with the engine's value.
      if (Manager != nullptr && Manager->Engine() != nullptr) Manager->Engine()->SmoothWalking = Checked;
      break;
    case kShowBotChat:
      EngineOptions.bShowBotChat = Checked;
      break;
    default:
      break;
  }
}

}  // namespace qorvex
