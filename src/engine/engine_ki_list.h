#pragma once
// TEngine_KI_List: the bots of a visit, created from the bot profiles ("Bots.ini" in the bots
// folder), and their chat lines ("BotChat_en.txt" in the languages folder, held in memory).
// The file names are language texts; both files are found without regard to case.
//
// Seams: bots draw from the generator the list is given (the process-wide RandomGenerator by
// default, so a seed replays a visit), their search threads deliver through the queue it is
// given (the process-wide MainThreadQueue by default, drained once per frame), and their lines
// go to the chat sink (the game layer connects the lobby's AddChatLine; without a sink a line
// is dropped). Main thread only.
//
// Scripts see the list as "TQor_BotList"; its handle and its bots' turn stale when they are
// destroyed (level unload, Clear).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "core/script_object.h"
#include "engine/engine_ki_actor.h"
#include "platform/ini_file.h"

namespace qorvex {

class MainThreadQueue;

// The sections of the chat file, in GetChatLine's numbering.
enum TBotChatSection : int32_t {
  kChatStartVisiting = 0,
  kChatWalking = 1,
  kChatImageLike = 2,
  kChatImageDislike = 3,
};

class TEngine_KI_List : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_BotList", nullptr)

 public:
  // (Text, Sender, Colour); bots pass no colour.
  using TChatSink =
      std::function<void(const std::string& Text, const std::string& Sender, const std::string& Colour)>;

  // An empty list with the chat file read.
  explicit TEngine_KI_List(TRandomGenerator& Random = RandomGenerator);
  TEngine_KI_List(TRandomGenerator& Random, MainThreadQueue& Queue);
  // Frees the bots (their searches stopped and joined).
  ~TEngine_KI_List() override;
  TEngine_KI_List(const TEngine_KI_List&) = delete;
  TEngine_KI_List& operator=(const TEngine_KI_List&) = delete;

  // A new bot "Bot" + the number of bots before it, appended.
  TEngine_KI_Actor* AddBot();
  // Frees all bots, then creates Count (none for 0 or less): each takes the next profile of the
  // shuffled sections of the profile file (its name when not blank, its model when it exists,
  // else a random one); bots beyond the profiles keep their names and get random models.
  void CreateBots(int32_t Count);
  int32_t Count() const { return static_cast<int32_t>(Bots_.size()); }
  // Nil when Index is out of range.
  TEngine_KI_Actor* GetBot(int32_t Index) const;
  void Clear();
  // Reads the chat file again; an unreadable file gives no lines.
  void ReloadChat();
  // The render event of every active bot.
  void RenderAll(double Time);
  // The value of a random key of the chat section (TBotChatSection); empty when the section has
  // no key or Section is not one of the four.
  std::string GetChatLine(int32_t Section);

  // A whole number from 0 to N - 1 of the list's generator; 0 for N <= 0 (nothing drawn).
  uint32_t Random(int32_t N);
  // True with PerMille chances in 1000: a draw below 1000 is less than PerMille.
  bool Chance(int32_t PerMille) { return static_cast<int64_t>(Random(1000)) < PerMille; }
  MainThreadQueue& Queue() const { return Queue_; }

  TEngine_KI_Actor* CurrentBot = nullptr;  // the bot being updated; kept after its update
  TChatSink OnChatLine;

 private:
  TRandomGenerator& Random_;
  MainThreadQueue& Queue_;
  std::vector<std::unique_ptr<TEngine_KI_Actor>> Bots_;
  IniFile Chat_;
};

// Shuffles Items as the bots do: each position in turn swapped with a random one.
template <class T>
void ShuffleForBots(TEngine_KI_List& List, std::vector<T>& Items) {
  const auto Size = static_cast<int32_t>(Items.size());
  for (int32_t Index = 0; Index < Size; ++Index) {
    std::swap(Items[static_cast<size_t>(Index)], Items[List.Random(Size)]);
  }
}

}  // namespace qorvex
