/*
 * Serialises in-game menu records into the byte layout that the list loader reads. Each call
 * appends to one memory stream through a shared writer and returns the object itself, so the order
 * of the chained calls is the order of the bytes. Nothing compares the count given to Header with
 * the records that follow, which lets a caller build entries that disagree with themselves.
 */
#include "gui/ingame_menu_entry.h"

#include "gui/ingame_menu_list.h"

namespace qorvex {

TIngameMenuEntryWriter& TIngameMenuEntryWriter::Header(int32_t Version, int32_t Count) {
  writer_.WriteInt32(Version);
  writer_.WriteInt32(Count);
  return *this;
}

TIngameMenuEntryWriter& TIngameMenuEntryWriter::Record(const TIngameMenuRecord& Menu) {
  writer_.WriteInt32(Menu.Version);
  // The record must end right after an unknown version, because the reader looks for the next
  // record there and would take further fields for that record's version.
  if (Menu.Version != TQorvex_CustomIngameMenu::kRecordVersion1 &&
      Menu.Version != TQorvex_CustomIngameMenu::kRecordVersion2) {
    return *this;
  }
  writer_.WriteInt32(Menu.MenuID);
  writer_.WriteInt32(Menu.Width);
  writer_.WriteInt32(Menu.Height);
  writer_.WriteString(Menu.CreateScript);
  writer_.WriteString(Menu.RenderScript);
  writer_.WriteString(Menu.StateChangeScript);
  if (Menu.Version != TQorvex_CustomIngameMenu::kRecordVersion2) return *this;
  writer_.WriteSingle(Menu.BackgroundColor.x);
  writer_.WriteSingle(Menu.BackgroundColor.y);
  writer_.WriteSingle(Menu.BackgroundColor.z);
  writer_.WriteSingle(Menu.BackgroundColor.w);
  return *this;
}

TIngameMenuEntryWriter& TIngameMenuEntryWriter::Int32(int32_t Value) {
  writer_.WriteInt32(Value);
  return *this;
}

TIngameMenuEntryWriter& TIngameMenuEntryWriter::Single(float Value) {
  writer_.WriteSingle(Value);
  return *this;
}

TIngameMenuEntryWriter& TIngameMenuEntryWriter::String(std::string_view Text) {
  writer_.WriteString(Text);
  return *this;
}

TIngameMenuEntryWriter& TIngameMenuEntryWriter::Raw(std::string_view Bytes) {
  // Unlike String, this puts no length in front of the bytes.
  writer_.Stream().WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  return *this;
}

std::string IngameMenuEntry(const std::vector<TIngameMenuRecord>& Menus) {
  TIngameMenuEntryWriter Writer;
  Writer.Header(TQorvex_IngameMenuList::kListVersion, static_cast<int32_t>(Menus.size()));
  for (const TIngameMenuRecord& Menu : Menus) Writer.Record(Menu);
  return Writer.Bytes();
}

}  // namespace qorvex
