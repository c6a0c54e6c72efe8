#include "core/language_texts.h"
#include "gui/lobby.h"

namespace qorvex {
namespace {

constexpr TVec4f kLevelDescriptionColor{1, 1, 1, 1};

}  // namespace

void TMenuManager_Multiplayer_Lobby_Level::Build() {
  TDGL_Framework_GUIObject& Page = *PageRoot;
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
  DownloadButton =
      CreateButton(Qor_Text_Menu_Lobby_Level_Download, Page, 190, 275, 100, 20, &Qor_Text_Menu_Lobby_Level_Download);
  JoinLevelButton = CreateButton(Qor_Text_Menu_Lobby_Level_JoinLevel, Page, 300, 275, 100, 20,
                                 &Qor_Text_Menu_Lobby_Level_JoinLevel);
  // Its text is set per download, so a change of language must not renew it.
  DownloadingLabel = Label(nullptr, 10);
  DownloadingLabel->SetCaption(Qor_Text_Menu_Lobby_Level_Downloading);
  ProgressLabel = Label(nullptr, 35);
  ProgressBar = CreateProgressBar(Page, nullptr, 10, 57, 390, 16, 0, 100);
  for (TDGL_Framework_GUIObject* Control :
       std::initializer_list<TDGL_Framework_GUIObject*>{DownloadingLabel, ProgressLabel, ProgressBar}) {
    Control->Visible = false;
  }
}

void TMenuManager_Multiplayer_Lobby_Level::UpdateLevelInfo(const TQorvexClient* /*Client*/, bool /*ClearOnly*/) {
  if (PageRoot == nullptr) return;
  for (TDGL_Framework_Label* Value : {NameValue, AuthorValue}) {
    Value->SetCaption("");
    Value->TextColor = kValueColor;
  }
  DescriptionBox->Box->Lines.Clear();
  DescriptionBox->Box->TextColor = kLevelDescriptionColor;
  JoinLevelButton->ButtonEnabled = false;
  Ready = false;
}

}  // namespace qorvex
