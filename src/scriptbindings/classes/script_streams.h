// Byte streams of the script unit "Classes": TFileStream on a file of the script file sandbox,
// TMemoryStream on a memory block charged to the script budget, both behind TScriptStream, which
// the rows of "TStream", CopyFrom, the load and save routines and the string list use.
//
// Positions may lie beyond the end; a write there fills the gap with zeros. Every write stops at
// the stream's bound (the script budget, the folder's bytes, no write access): Write moves what
// fits, WriteAll everything or nothing. Every count and length a script gives or a stream holds
// is checked against ScriptStringLimit() and the bounds before anything is allocated or moved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/script_object.h"
#include "core/tobject.h"
#include "scriptbindings/classes/classes_descriptors.h"
#include "scriptbindings/classes/script_files.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::script_classes {

// TFileStream.Create's Mode for "create or empty".
inline constexpr int32_t fmCreate = 0xFFFF;

class TScriptStream : public TObject, public TScriptObject {
 public:
  static const THandleClass& StaticScriptClass() { return StreamScriptClass(); }

  // Reads up to Count bytes at the position and moves past them; the count read.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Writes at most Count bytes of Buffer at the position, as many as the bound admits, and
  // moves past them; the count written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // The bytes a write at the position can take.
  virtual int64_t Room() = 0;
  virtual int64_t Size() = 0;
  // False, changing nothing, when NewSize is below 0 or beyond the bound; the position moves to
  // the new end when it lay beyond.
  virtual bool SetSize(int64_t NewSize) = 0;

  int64_t Position() const { return Position_; }
  void SetPosition(int64_t Position) { Position_ = Position; }
  // Bytes from the position to the end; 0 beyond it.
  int64_t Left() { return Size() > Position_ ? Size() - Position_ : 0; }

  // Everything or nothing: "Stream-Schreibfehler" when the stream cannot take Bytes.
  void WriteAll(std::string_view Bytes);
  // The bytes from the position to the end, moving there; "Script memory limit reached" when
  // the budget could not hold them.
  std::string ReadRest();

  // The script routines.
  // A string of Count bytes, those read first, the rest 0 bytes; Got the count read. "String
  // too long" beyond ScriptStringLimit(); a negative Count gives "" and reads nothing.
  std::string ReadBytes(int32_t Count, int32_t& Got);
  // A 32-bit length and its bytes, as ReadBytes; fewer than four bytes left give "" (consumed).
  // A negative stored length gives "", one beyond the limit fails; both leave the position
  // before the length.
  std::string ReadString();
  // Width (1, 2 or 4) bytes as an unsigned little-endian number, missing high bytes 0.
  uint32_t ReadNumber(int Width);
  void WriteNumber(uint32_t Value, int Width);
  void WriteString(const std::string& Value);
  // The first Count bytes of Buffer (never beyond it) as far as they fit; the count written.
  int32_t WritePart(const std::string& Buffer, int32_t Count);
  // The new position, or -1 for a target before 0; an unknown Origin leaves the position.
  int32_t Seek(int32_t Offset, int32_t Origin);
  // Position and size as scripts see them: at most 2^31 - 1.
  int32_t ScriptPosition() const;
  int32_t ScriptSize();
  // A negative position is ignored.
  void SetScriptPosition(int32_t Position);
  // "Stream-Schreibfehler" when SetSize refuses.
  void SetScriptSize(int32_t NewSize);
  // Copies Count bytes from Source's position (0: the whole of Source from its beginning);
  // checks before anything moves: "Stream-Lesefehler" when Source does not hold them,
  // "Stream-Schreibfehler" when this stream cannot take them. Source may be this stream: the
  // bytes are read, then written where the read left the position.
  int32_t CopyFrom(TScriptStream& Source, int32_t Count);

 protected:
  int64_t Position_ = 0;
};

class TFileStream final : public TScriptStream {
 public:
  static const THandleClass& StaticScriptClass() { return FileStreamScriptClass(); }
  const THandleClass& ScriptClass() const override { return StaticScriptClass(); }

  // Opens Name through the sandbox: fmCreate creates or empties a file for reading and
  // writing, otherwise Mode and 3 gives reading (0), writing (1) or both (2); the sharing bits
  // have no effect. Nil when the file cannot be opened (no error).
  static TFileStream* Create(const std::string& Name, int32_t Mode);

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Room() override;
  int64_t Size() override;
  bool SetSize(int64_t NewSize) override;
  int32_t Handle() const { return File_->Fd(); }

 private:
  std::unique_ptr<TScriptFile> File_;
};

class TMemoryStream final : public TScriptStream {
 public:
  static const THandleClass& StaticScriptClass() { return MemoryStreamScriptClass(); }
  const THandleClass& ScriptClass() const override { return StaticScriptClass(); }

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Room() override;
  int64_t Size() override { return static_cast<int64_t>(Memory_.Bytes().size()); }
  bool SetSize(int64_t NewSize) override;

  std::string_view Bytes() const { return Memory_.Bytes(); }
  void Clear();
  // Replaces the content by Bytes, the position kept (moved to the new end when beyond).
  void Assign(std::string_view Bytes);
  // The whole of Source, read from its beginning (Source may be this stream).
  void LoadFromStream(TScriptStream& Source);
  // The whole content written at Target's position, everything or nothing.
  void SaveToStream(TScriptStream& Target);

 private:
  qorvex::TMemoryStream Memory_;
  TScriptBudgetHold Budget_;
};

// The whole of a file; the open error ("Datei ... kann nicht geöffnet werden. ...") with the
// full file name and the system's text, "Script memory limit reached" when the budget could
// not hold it.
std::string LoadScriptFile(const std::string& Name);
// Writes Bytes to a temporary file beside Name, flushes it and renames it over Name, both
// within the sandbox's folder; on failure the temporary file is removed, Name stays as it was
// and the create error ("Datei "..." kann nicht erstellt werden. ...") is raised.
void SaveScriptFile(const std::string& Name, std::string_view Bytes);

}  // namespace qorvex::script_classes
