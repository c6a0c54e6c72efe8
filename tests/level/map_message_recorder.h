// Installs a map message entry that records every message (text and caption) for one test and
// restores the standard-error line when it goes. Thread-safe: list threads show messages too.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "level/map_message.h"

namespace qorvex::test {

struct TMapMessage {
  std::string Text;
  std::string Caption;
  bool operator==(const TMapMessage&) const = default;
};

class MapMessageRecorder {
 public:
  MapMessageRecorder() {
    SetMapMessageEntry([this](const std::string& Text, const std::string& Caption) {
      const std::lock_guard<std::mutex> Guard(Lock_);
      Messages_.push_back({Text, Caption});
    });
  }
  ~MapMessageRecorder() { SetMapMessageEntry(nullptr); }
  MapMessageRecorder(const MapMessageRecorder&) = delete;
  MapMessageRecorder& operator=(const MapMessageRecorder&) = delete;

  // The messages so far, emptying the record.
  std::vector<TMapMessage> Take() {
    const std::lock_guard<std::mutex> Guard(Lock_);
    std::vector<TMapMessage> Taken;
    Taken.swap(Messages_);
    return Taken;
  }

 private:
  std::mutex Lock_;
  std::vector<TMapMessage> Messages_;
};

// The two boxes, spelt out here so that the program's texts are checked, not repeated.
inline const TMapMessage kInvalidHeaderMessage{
    "You have tried to load a map, which does not have a valid header. This map can not be "
    "loaded!",
    "Error loading map"};
inline const TMapMessage kNewerVersionMessage{
    "You have tried to load a map which was created with a newer version.\r\nThe map file is "
    "not compatible to the current engine.\r\nThe map loading process will terminate now!",
    "Error loading map"};

// Message as a load of the map file File shows it: the file named on a line of its own.
inline TMapMessage Naming(const TMapMessage& Message, const std::string& File) {
  return {Message.Text + "\r\n" + File, Message.Caption};
}

// The message of a map file whose package is damaged, saying how (Damage, the level's
// HeaderDamage): not the invalid-header box, whose text would be untrue.
inline TMapMessage DamagedMapMessage(const std::string& Damage, const std::string& File) {
  return Naming({"The map can not be loaded, it is damaged: " + Damage, "Error loading map"}, File);
}

}  // namespace qorvex::test
