/*
 * Owns the bots and supplies what they share: the random generator, the queue for search results
 * and the chat texts. CreateBots replaces the whole list, giving each shuffled profile to at most
 * one bot. The chat file is read on construction and again by ReloadChat, and GetChatLine then
 * picks from memory.
 */
#include "engine/engine_ki_list.h"

#include <array>
#include <optional>
#include <string_view>

#include "core/folders.h"
#include "core/language_texts.h"
#include "core/text_trim.h"
#include "engine/engine_ki_actor_prefs.h"
#include "platform/case_insensitive_lookup.h"
#include "platform/disk_path.h"
#include "platform/main_thread_queue.h"

namespace qorvex {

namespace {

// The position is the section number passed to GetChatLine, so the order must match the kChat
// constants.
constexpr std::array<std::string_view, 4> kChatSectionNames = {
    "StartVisiting", "Walking", "ImageViewing-Like", "ImageViewing-Dislike"};

// The INI file Name in Folder (found without regard to case); empty when it cannot be read.
IniFile ReadIniFile(const std::string& Folder, const std::string& Name) {
  IniFile Ini;
  if (const std::optional<std::string> Path = FindFileIgnoringCase(Folder, Name)) {
    Ini.Load(DiskPath(*Path));
  }
  return Ini;
}

}  // namespace

TEngine_KI_List::TEngine_KI_List(TRandomGenerator& Random)
    : TEngine_KI_List(Random, MainThreadQueue::Process()) {}

TEngine_KI_List::TEngine_KI_List(TRandomGenerator& Random, MainThreadQueue& Queue)
    : Random_(Random), Queue_(Queue) {
  ReloadChat();
}

TEngine_KI_List::~TEngine_KI_List() { Clear(); }

TEngine_KI_Actor* TEngine_KI_List::AddBot() {
  auto Bot = std::make_unique<TEngine_KI_Actor>(*this);
  // The size is taken before the bot is added, so the first is "Bot0". CreateBots sets BotNumber
  // afterwards and counts from 1.
  Bot->BotName = "Bot" + std::to_string(Bots_.size());
  Bots_.push_back(std::move(Bot));
  return Bots_.back().get();
}

void TEngine_KI_List::CreateBots(int32_t Count) {
  Clear();
  const IniFile Profiles = ReadIniFile(BotsFolder, Qor_File_Bots_ConfigFile);
  std::vector<std::string> Sections = Profiles.ReadSections();
  ShuffleForBots(*this, Sections);
  size_t NextProfile = 0;
  for (int32_t Index = 0; Index < Count; ++Index) {
    TEngine_KI_Actor* Bot = AddBot();
    // Once the profiles run out, further bots keep their numbered name and default preferences.
    // With 3 profiles and 5 bots, the last two get only a random model.
    if (NextProfile < Sections.size()) {
      Bot->Prefs->LoadFromIni(Profiles, Sections[NextProfile++]);
      const std::string Name = Trim(Bot->Prefs->Name);
      if (!Name.empty()) Bot->BotName = Name;
      if (Bot->ModelExists(Bot->Prefs->SkinName)) {
        Bot->LoadModel(Bot->Prefs->SkinName);
      } else {
        Bot->LoadRandomModel();
      }
    } else {
      Bot->LoadRandomModel();
    }
    Bot->BotNumber = this->Count();
  }
}

TEngine_KI_Actor* TEngine_KI_List::GetBot(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return Bots_[static_cast<size_t>(Index)].get();
}

void TEngine_KI_List::Clear() {
  // Cleared along with the bots, as it would otherwise point at a freed one.
  CurrentBot = nullptr;
  Bots_.clear();
}

void TEngine_KI_List::ReloadChat() { Chat_ = ReadIniFile(LanguagesFolder, Qor_File_Bots_BotChatFile); }

void TEngine_KI_List::RenderAll(double Time) {
  for (const auto& Bot : Bots_) {
    if (Bot->Active && Bot->OnRender) Bot->OnRender(Bot.get(), Time);
  }
}

std::string TEngine_KI_List::GetChatLine(int32_t Section) {
  if (Section < 0 || Section >= static_cast<int32_t>(kChatSectionNames.size())) return {};
  const std::string_view Name = kChatSectionNames[static_cast<size_t>(Section)];
  const std::vector<std::string> Keys = Chat_.ReadSection(Name);
  // A missing section or file ends here with an empty line, which Say ignores.
  if (Keys.empty()) return {};
  const std::string& Key = Keys[Random(static_cast<int32_t>(Keys.size()))];
  return Chat_.ReadString(Name, Key, "");
}

uint32_t TEngine_KI_List::Random(int32_t N) {
  // Zero or a negative range gives 0 without drawing, so a wait range of 0 in a profile means no
  // random wait.
  return N <= 0 ? 0 : Random_.NextBelow(static_cast<uint32_t>(N));
}

}  // namespace qorvex
