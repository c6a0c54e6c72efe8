#include "core/language_texts.h"
#include "gui/lobby.h"

namespace qorvex {
namespace {

constexpr TVec4f kOverlayTransparent{0, 0, 0, 0};

// The chat box's settings: word wrap and markup.
void SetupChatBox(TDGL_Framework_Textbox& Box) {
  Box.Box->SetWordWrap(true);
  Box.Box->UseMarkup = true;
}

}  // namespace

void TMenuManager_Multiplayer_Lobby_Chat::Build(TMenuManager_Multiplayer_Lobby& Lobby) {
  TDGL_Framework_GUIObject& Page = *PageRoot;
  MessagesLabel = CreateLabel(Qor_Text_Menu_Lobby_Chat_Messages, Page, 10, 10, 200, 20,
                              &Qor_Text_Menu_Lobby_Chat_Messages, false);
  ChatBox = CreateTextbox("", Page, 10, 35, 390, 225, nullptr);
  SetupChatBox(*ChatBox);
  // Outside every GUI tree: only the frame loop draws it, at the place it chooses.
  OverlayBox = NewGuiObject<TDGL_Framework_Textbox>();
  OverlayBox->Width = ChatBox->Width;
  OverlayBox->Height = ChatBox->Height;
  SetupTextbox(*OverlayBox);
  FillTextbox(*OverlayBox, "");
  SetupChatBox(*OverlayBox);
  OverlayBox->Color = kOverlayTransparent;
  OverlayBox->Box->Color = kOverlayTransparent;
  OverlayBox->ScrollBar->Visible = false;
  SayLabel = CreateLabel(Qor_Text_Menu_Lobby_Chat_Say, Page, 10, 265, 200, 20, &Qor_Text_Menu_Lobby_Chat_Say, false);
  MessageEdit = CreateEdit("", Page, 10, 285, 340, 20, nullptr);
  MessageEdit->MaxLength = kMaxMessageLength;
  // The edit types no control character, so Enter goes no further than this.
  MessageEdit->OnKeyDown = [&Lobby](TObject* Sender, uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) Lobby.SendChat(Sender);
  };
  SendButton = CreateButton(Qor_Text_Menu_Lobby_Chat_Send, Page, 355, 285, 55, 20, &Qor_Text_Menu_Lobby_Chat_Send);
  SendButton->OnClick = [&Lobby](TObject* Sender) { Lobby.SendChat(Sender); };
}

}  // namespace qorvex
