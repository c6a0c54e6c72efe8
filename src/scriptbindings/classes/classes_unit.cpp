/*
 * Binds the stream, list, folder browser and number list classes to scripts: each row pairs a
 * "Class.Method" name with a thin adapter that turns script arguments into C++ calls and wraps the
 * result on the way back. Free functions serve one class, while templates serve routines that
 * several classes share. Objects without constructor arguments are made in ScriptOwnedObjects(),
 * and the Free rows hand objects back there. ClassesRows gathers the rows, and ClassesBindingUnit
 * joins them once with the class descriptors and the declaration text.
 */
#include "scriptbindings/classes/classes_unit.h"

#include <array>
#include <bit>
#include <string>
#include <type_traits>
#include <vector>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "scriptbindings/classes/classes_descriptors.h"
#include "scriptbindings/classes/classes_unit_source.h"
#include "scriptbindings/classes/folder_browser.h"
#include "scriptbindings/classes/number_lists.h"
#include "scriptbindings/classes/pointer_list.h"
#include "scriptbindings/classes/script_owned_objects.h"
#include "scriptbindings/classes/script_streams.h"
#include "scriptbindings/classes/script_value_args.h"
#include "scriptbindings/classes/string_list.h"

namespace qorvex {

namespace {

using script_classes::TFileStream;
using script_classes::TFloatList;
using script_classes::TFolderBrowser;
using script_classes::TIntegerList;
using script_classes::TList;
using script_classes::TMemoryStream;
using script_classes::TScriptBooleanByte;
using script_classes::TScriptPointerValue;
using script_classes::TScriptSingleValue;
using script_classes::TScriptStream;
using script_classes::TStringList;
using script_classes::TUnusedArgument;

// A method whose Self may be nil ("Free"): Fn's first parameter is T*.
template <auto Fn>
TScriptBindingRow NilSelfMethod(const char* Name) {
  using F = binding_detail::TFunction<Fn>;
  using Self = std::remove_pointer_t<typename F::First>;
  // Self comes from stripping the pointer off Fn's first parameter, so FreeObject<TList> yields
  // TList and its descriptor. Fn must therefore take a plain T* first, and T must have a
  // StaticScriptClass.
  return binding_detail::MakeRow(Name, &binding_detail::TRoutine<Fn, 0>::Run,
                                 F::template Signature<true, &Self::StaticScriptClass, 1>(),
                                 nullptr);
}

// Make hands back a reference to an object that the owner keeps; the script only gets its address.
// Such an object has to end through FreeObject, not through a C++ delete.
template <class T>
T* Create() {
  return &ScriptOwnedObjects().Make<T>();
}

// Takes a pointer and not a reference because a script may call Free on nil, which does nothing
// here. Rows for it need NilSelfMethod.
template <class T>
void FreeObject(T* Self) {
  if (Self != nullptr) ScriptOwnedObjects().Free(*Self);
}

// Script routines that only take their object.
template <class T>
void Nothing(T&) {}
// Serves the string list, the pointer list, the memory stream and both number lists; a class only
// needs a member Clear without arguments.
template <class T>
void Clear(T& Self) {
  Self.Clear();
}
// Gives scripts a 32-bit count, for the string list, the pointer list and both number lists.
template <class T>
int32_t Count(T& Self) {
  return Self.Count();
}
// Used for the string list and the pointer list. The number lists bind TNumberRoutines::Delete
// instead, because their Delete reports success as a bool and this one returns nothing.
template <class T>
void Delete(T& Self, int32_t Index) {
  Self.Delete(Index);
}
template <class T>
void Exchange(T& Self, int32_t Index1, int32_t Index2) {
  Self.Exchange(Index1, Index2);
}
// For the number lists NewIndex is the place the entry has after the move: moving 0 to 2 in 7, 8,
// 9 gives 8, 9, 7. There both indexes must be in 0..Count-1, so NewIndex equal to Count raises the
// index error.
template <class T>
void Move(T& Self, int32_t CurIndex, int32_t NewIndex) {
  Self.Move(CurIndex, NewIndex);
}

// TStringList.
int32_t StringsAdd(TStringList& Self, const std::string& S) { return Self.Add(S); }
// Same call as StringsAdd with the returned index dropped, since this routine has no result for
// the script.
void StringsAppend(TStringList& Self, const std::string& S) { Self.Add(S); }
// Index is set whether or not S is found, and Found starts at 0 so that the script gets a defined
// number in both cases. If Find raises, the script's variable keeps its old value.
bool StringsFind(TStringList& Self, const std::string& S, TVar<int32_t>& Index) {
  int32_t Found = 0;
  const bool Result = Self.Find(S, Found);
  Index.Set(Found);
  return Result;
}
int32_t StringsIndexOf(TStringList& Self, const std::string& S) { return Self.IndexOf(S); }
void StringsInsert(TStringList& Self, int32_t Index, const std::string& S) { Self.Insert(Index, S); }
void StringsSort(TStringList& Self) { Self.Sort(); }
int32_t StringsGetDuplicates(TStringList& Self) { return Self.Duplicates(); }
void StringsSetDuplicates(TStringList& Self, int32_t Value) { Self.SetDuplicates(Value); }
bool StringsGetSorted(TStringList& Self) { return Self.Sorted(); }
void StringsSetSorted(TStringList& Self, bool Value) { Self.SetSorted(Value); }
bool StringsGetCaseSensitive(TStringList& Self) { return Self.CaseSensitive(); }
void StringsSetCaseSensitive(TStringList& Self, bool Value) { Self.SetCaseSensitive(Value); }
// The script passes two arguments, "p, s", but only P is used; TUnusedArgument keeps the second
// place in the signature. StringsAssign and StringsEquals work the same way.
void StringsAddStrings(TStringList& Self, TStringList& P, TUnusedArgument<TStringList>) {
  Self.AddStrings(P);
}
void StringsAssign(TStringList& Self, TStringList& P, TUnusedArgument<TStringList>) {
  Self.Assign(P);
}
bool StringsEquals(TStringList& Self, TStringList& P, TUnusedArgument<TStringList>) {
  return Self.Equals(P);
}
// GetText and SetText also carry the file and stream routines below, so a change to how lines are
// joined or split changes what is saved and loaded too.
std::string StringsGetText(TStringList& Self) { return Self.GetText(); }
void StringsSetText(TStringList& Self, const std::string& Text) { Self.SetText(Text); }
std::string StringsGetCommaText(TStringList& Self) { return Self.GetCommaText(); }
void StringsSetCommaText(TStringList& Self, const std::string& Text) { Self.SetCommaText(Text); }
int32_t StringsIndexOfName(TStringList& Self, const std::string& Name) {
  return Self.IndexOfName(Name);
}
// Takes a position, while StringsGetValues and StringsSetValues take a name; the rows show this as
// "i" against "n".
std::string StringsGetNames(TStringList& Self, int32_t Index) { return Self.GetName(Index); }
std::string StringsGetValues(TStringList& Self, const std::string& Name) {
  return Self.GetValue(Name);
}
void StringsSetValues(TStringList& Self, const std::string& Name, const std::string& Value) {
  Self.SetValue(Name, Value);
}
std::string StringsItems(TStringList& Self, int32_t Index) { return Self.Get(Index); }
void StringsSetItem(TStringList& Self, int32_t Index, const std::string& S) {
  Self.SetItem(Index, S);
}

// The file is read in full before SetText runs, so a read that raises leaves the list as it was.
void StringsLoadFromFile(TStringList& Self, const std::string& FileName) {
  Self.SetText(script_classes::LoadScriptFile(FileName));
}
// The rest of Stream, its position kept when the list refuses the lines.
void StringsLoadFromStream(TStringList& Self, TScriptStream& Stream) {
  // Has to be taken before ReadRest, which moves the position.
  const int64_t Kept = Stream.Position();
  try {
    Self.SetText(Stream.ReadRest());
  } catch (...) {
    // Runs for a failure in ReadRest as well as in SetText, as both stand inside the try.
    Stream.SetPosition(Kept);
    // Passes on the same exception, so the script sees the original error after the position is
    // restored.
    throw;
  }
}
// GetText finishes before SaveScriptFile is entered, so an error while building the text reaches
// no file.
void StringsSaveToFile(TStringList& Self, const std::string& FileName) {
  script_classes::SaveScriptFile(FileName, Self.GetText());
}
// Writes the bare text, as StreamWritePureString does. StringsLoadFromStream takes everything up
// to the end of the stream, so data written after the list would come back as lines.
void StringsSaveToStream(TStringList& Self, TScriptStream& Stream) {
  Stream.WriteAll(Self.GetText());
}

// TStream: typed values, little-endian.
TScriptBooleanByte StreamReadBoolean(TScriptStream& Self) {
  // Keeps the byte as read instead of reducing it to true or false: a stored 2 stays 2.
  return {static_cast<uint8_t>(Self.ReadNumber(1))};
}
TScriptSingleValue StreamReadSingle(TScriptStream& Self) {
  // The four bytes are the bits of the single, not a number to convert: 0x3F800000 becomes 1.0,
  // where a numeric cast would give 1065353216.0.
  return {std::bit_cast<float>(Self.ReadNumber(4))};
}
// Zero-extends, so the byte FF reads as 255.
int32_t StreamReadByte(TScriptStream& Self) { return static_cast<int32_t>(Self.ReadNumber(1)); }
// The cast to int8_t comes first so that widening to the int32_t result extends the sign: the byte
// FF reads as -1. Casting straight to int32_t would give 255.
int32_t StreamReadShortInt(TScriptStream& Self) { return static_cast<int8_t>(Self.ReadNumber(1)); }
// Unsigned like StreamReadByte: the bytes FF FF read as 65535.
int32_t StreamReadWord(TScriptStream& Self) { return static_cast<int32_t>(Self.ReadNumber(2)); }
// Signed like StreamReadShortInt: the bytes FE FF form 0xFFFE and read as -2.
int32_t StreamReadSmallint(TScriptStream& Self) { return static_cast<int16_t>(Self.ReadNumber(2)); }
// Bound to both ReadInteger and ReadCardinal, which hand over the same 32 bits: 0xFFFFFFFF arrives
// as -1 in either case.
int32_t StreamReadInteger(TScriptStream& Self) { return static_cast<int32_t>(Self.ReadNumber(4)); }
std::string StreamReadString(TScriptStream& Self) { return Self.ReadString(); }
// The length comes from the script, as WritePureString is given nothing but the bytes. ReadBytes
// also reports a count in Got, which is dropped here; the Read routines of the concrete streams
// return it.
std::string StreamReadPureString(TScriptStream& Self, int32_t Length) {
  int32_t Got = 0;
  return Self.ReadBytes(Length, Got);
}
// Writes exactly 1 or 0, unlike the read side, which passes on whatever byte it finds.
void StreamWriteBoolean(TScriptStream& Self, bool Value) { Self.WriteNumber(Value ? 1 : 0, 1); }
// Writes the bits unchanged, the reverse of StreamReadSingle: 1.0 goes out as 00 00 80 3F.
void StreamWriteSingle(TScriptStream& Self, TScriptSingleValue Value) {
  Self.WriteNumber(std::bit_cast<uint32_t>(Value.Value), 4);
}
// One instance per width serves the signed and the unsigned row, because the low bytes are the
// same: -1 and 255 both end in the byte FF. The reader chosen by the script decides the sign.
template <int Width>
void StreamWriteNumber(TScriptStream& Self, int32_t Value) {
  Self.WriteNumber(static_cast<uint32_t>(Value), Width);
}
void StreamWriteString(TScriptStream& Self, const std::string& Value) { Self.WriteString(Value); }
void StreamWritePureString(TScriptStream& Self, const std::string& Value) { Self.WriteAll(Value); }

// TFileStream and TMemoryStream.
TFileStream* FileStreamCreate(const std::string& FileName, TScriptWord Mode) {
  // A file stream needs a name and a mode, so it has its own factory instead of the shared Create
  // template. TFileStream.Free still goes through FreeObject, so the object has to be one that
  // ScriptOwnedObjects can free.
  return TFileStream::Create(FileName, Mode.Value);
}
int32_t FileStreamGetHandle(TFileStream& Self) { return Self.Handle(); }

// Templated on the stream class so that every routine has the concrete class as its Self, giving
// TFileStream and TMemoryStream separate functions and signatures. Only the source of CopyFrom is
// the common TScriptStream.
template <class S>
struct TStreamRoutines {
  static int32_t Read(S& Self, TVar<std::string>& Buffer, int32_t Count) {
    int32_t Got = 0;
    std::string Bytes = Self.ReadBytes(Count, Got);
    // Set after the read has succeeded, so a read that raises leaves the script's buffer alone.
    // The script's string is replaced by the bytes, not filled in place.
    Buffer.Set(Bytes);
    return Got;
  }
  // Count travels beside Buffer because the script may ask for a number of bytes that differs from
  // the string's length; WritePart settles it and its result goes back to the script.
  static int32_t Write(S& Self, const std::string& Buffer, int32_t Count) {
    return Self.WritePart(Buffer, Count);
  }
  static int32_t Seek(S& Self, int32_t Offset, int32_t Origin) { return Self.Seek(Offset, Origin); }
  static int32_t CopyFrom(S& Self, TScriptStream& Source, int32_t Count) {
    return Self.CopyFrom(Source, Count);
  }
  // Uses the 32-bit script view of the position; StringsLoadFromStream works with the 64-bit
  // Position and SetPosition instead.
  static int32_t Position(S& Self) { return Self.ScriptPosition(); }
  static void SetPosition(S& Self, int32_t Position) { Self.SetScriptPosition(Position); }
  static int32_t Size(S& Self) { return Self.ScriptSize(); }
  static void SetSize(S& Self, int32_t Size) { Self.SetScriptSize(Size); }
};

// Free and the eight rows the two stream classes share; Names holds "Class." and the method
// names, in row order.
template <class S>
void AddStreamRows(std::vector<TScriptBindingRow>& Rows, const std::array<const char*, 9>& Names) {
  using R = TStreamRoutines<S>;
  // Row i takes Names[i], and nothing checks that a name fits its routine: swapping "Position" and
  // "Size" would still compile and bind the wrong one. A name left out at the end would become a
  // null pointer, so all nine are needed.
  Rows.insert(Rows.end(), {
      NilSelfMethod<&FreeObject<S>>(Names[0]),
      Method<&R::Read>(Names[1], "Buffer, count"),
      Method<&R::Write>(Names[2], "Buffer, Count"),
      Method<&R::Seek>(Names[3], "Offset, Origin"),
      Method<&R::CopyFrom>(Names[4], "Source, Count"),
      Method<&R::Position>(Names[5]),
      Method<&R::SetPosition>(Names[6], "pos"),
      Method<&R::Size>(Names[7]),
      Method<&R::SetSize>(Names[8], "size"),
  });
}

void MemoryLoadFromStream(TMemoryStream& Self, TScriptStream& Source) { Self.LoadFromStream(Source); }
// Reads the whole file before Assign replaces the contents, so a failed read leaves the stream as
// it was.
void MemoryLoadFromFile(TMemoryStream& Self, const std::string& FileName) {
  Self.Assign(script_classes::LoadScriptFile(FileName));
}
void MemorySaveToStream(TMemoryStream& Self, TScriptStream& Target) { Self.SaveToStream(Target); }
void MemorySaveToFile(TMemoryStream& Self, const std::string& FileName) {
  script_classes::SaveScriptFile(FileName, Self.Bytes());
}

// TList.
int32_t ListAdd(TList& Self, TScriptPointerValue Item) { return Self.Add(Item.Value); }
TScriptPointerValue ListFirst(TList& Self) { return {Self.First()}; }
TScriptPointerValue ListLast(TList& Self) { return {Self.Last()}; }
int32_t ListIndexOf(TList& Self, TScriptPointerValue Item) { return Self.IndexOf(Item.Value); }
void ListInsert(TList& Self, int32_t Index, TScriptPointerValue Item) {
  Self.Insert(Index, Item.Value);
}
// Finds its entry by the pointer value, where the Delete row takes an index.
int32_t ListRemove(TList& Self, TScriptPointerValue Item) { return Self.Remove(Item.Value); }
void ListSetCount(TList& Self, int32_t NewCount) { Self.SetCount(NewCount); }
TScriptPointerValue ListItems(TList& Self, int32_t Index) { return {Self.Get(Index)}; }
void ListSetItem(TList& Self, int32_t Index, TScriptPointerValue Item) {
  Self.Set(Index, Item.Value);
}

// TFolderBrowser.
bool BrowserFindFirst(TFolderBrowser& Self, const std::string& Search, int32_t Attr) {
  // Starts the search on which the other browser routines depend: FindNext steps through its
  // entries, and the file routines describe the current one.
  return Self.FindFirst(Search, Attr);
}
bool BrowserFindNext(TFolderBrowser& Self) { return Self.FindNext(); }
void BrowserFindClose(TFolderBrowser& Self) { Self.FindClose(); }
int32_t BrowserFileTime(TFolderBrowser& Self) { return Self.FileTime(); }
int32_t BrowserFileSize(TFolderBrowser& Self) { return Self.FileSize(); }
int32_t BrowserFileAttr(TFolderBrowser& Self) { return Self.FileAttr(); }
std::string BrowserFileName(TFolderBrowser& Self) { return Self.FileName(); }
float BrowserFileDate(TFolderBrowser& Self) { return Self.FileDate(); }

// TIntegerList and TFloatList: V is how a value travels.
template <class L, class V>
struct TNumberRoutines {
  // Integers travel as plain int32_t and singles inside TScriptSingleValue, so V picks the branch
  // at compile time. Wrap is for results and Unwrap for arguments.
  static V Wrap(typename L::Value Value) {
    if constexpr (std::is_same_v<V, TScriptSingleValue>) {
      return {Value};
    } else {
      return Value;
    }
  }
  static typename L::Value Unwrap(V Value) {
    if constexpr (std::is_same_v<V, TScriptSingleValue>) {
      return Value.Value;
    } else {
      return Value;
    }
  }
  static void Add(L& Self, V Value) { Self.Add(Unwrap(Value)); }
  // Index may equal Count, which appends: with three entries 0..3 are accepted, while 4 or -1
  // raises the index error.
  static void Insert(L& Self, int32_t Index, V Value) { Self.Insert(Index, Unwrap(Value)); }
  // An index outside the list gives 0 and no error, so scripts have to use Count to tell a stored
  // 0 from a missing entry.
  static V Item(L& Self, int32_t Index) { return Wrap(Self.Item(Index)); }
  // Passes on false for an index outside the list, where Insert and Move raise.
  static bool Delete(L& Self, int32_t Index) { return Self.Delete(Index); }
  // Gives the first match or -1. Singles compare by IEEE equality, so a NaN is not found even when
  // the list holds one.
  static int32_t IndexOf(L& Self, V Value) { return Self.IndexOf(Unwrap(Value)); }
  // Tag is a public field and a row needs a function, hence this pair; the list itself does not
  // use the value.
  static int32_t Tag(L& Self) { return Self.Tag; }
  static void SetTag(L& Self, int32_t Value) { Self.Tag = Value; }
};

// The twelve rows of a number list class; Names holds "TIntegerList." or "TFloatList." and
// the method names, in row order.
template <class L, class V>
void AddNumberListRows(std::vector<TScriptBindingRow>& Rows, const std::array<const char*, 12>& Names) {
  using R = TNumberRoutines<L, V>;
  // The order must follow Names, as in AddStreamRows. Clear, Move and Count are the shared
  // templates; the rest that touch values or Tag come from R, since L alone does not tell how a
  // value travels.
  Rows.insert(Rows.end(), {
      SelfUnused<L, &Create<L>>(Names[0]),
      NilSelfMethod<&FreeObject<L>>(Names[1]),
      Method<&Clear<L>>(Names[2]),
      Method<&R::Add>(Names[3], "value"),
      Method<&R::Insert>(Names[4], "index, value"),
      Method<&Move<L>>(Names[5], "OldIndex, NewIndex"),
      Method<&R::Item>(Names[6], "index"),
      Method<&R::Delete>(Names[7], "index"),
      Method<&R::IndexOf>(Names[8], "value"),
      Method<&Count<L>>(Names[9]),
      Method<&R::Tag>(Names[10]),
      Method<&R::SetTag>(Names[11], "value"),
  });
}

// Builds the complete table by value: first one literal block, then the helpers append the rows of
// classes with a common shape. A new routine needs its row here with the script's parameter names
// in the order of the adapter's parameters after Self.
std::vector<TScriptBindingRow> ClassesRows() {
  // BeginUpdate and EndUpdate are bound to Nothing, so scripts may call them without effect.
  // TStream gets neither Create nor Free here; its typed reads and writes take any TScriptStream.
  std::vector<TScriptBindingRow> Rows{
      Method<&StreamReadBoolean>("TStream.ReadBoolean"),
      Method<&StreamReadSingle>("TStream.ReadSingle"),
      Method<&StreamReadByte>("TStream.ReadByte"),
      Method<&StreamReadShortInt>("TStream.ReadShortInt"),
      Method<&StreamReadWord>("TStream.ReadWord"),
      Method<&StreamReadSmallint>("TStream.ReadSmallint"),
      Method<&StreamReadInteger>("TStream.ReadCardinal"),
      Method<&StreamReadInteger>("TStream.ReadInteger"),
      Method<&StreamReadString>("TStream.ReadString"),
      Method<&StreamReadPureString>("TStream.ReadPureString", "len"),
      Method<&StreamWriteBoolean>("TStream.WriteBoolean", "value"),
      Method<&StreamWriteSingle>("TStream.WriteSingle", "value"),
      Method<&StreamWriteNumber<1>>("TStream.WriteByte", "value"),
      Method<&StreamWriteNumber<1>>("TStream.WriteShortInt", "value"),
      Method<&StreamWriteNumber<2>>("TStream.WriteWord", "value"),
      Method<&StreamWriteNumber<2>>("TStream.WriteSmallint", "value"),
      Method<&StreamWriteNumber<4>>("TStream.WriteCardinal", "value"),
      Method<&StreamWriteNumber<4>>("TStream.WriteInteger", "value"),
      Method<&StreamWriteString>("TStream.WriteString", "value"),
      Method<&StreamWritePureString>("TStream.WritePureString", "value"),

      SelfUnused<TStringList, &Create<TStringList>>("TStringList.Create"),
      NilSelfMethod<&FreeObject<TStringList>>("TStringList.Free"),
      Method<&StringsAdd>("TStringList.Add", "S"),
      Method<&Clear<TStringList>>("TStringList.Clear"),
      Method<&Delete<TStringList>>("TStringList.Delete", "index"),
      Method<&Exchange<TStringList>>("TStringList.Exchange", "index1, index2"),
      Method<&StringsFind>("TStringList.Find", "S, Index"),
      Method<&StringsIndexOf>("TStringList.IndexOf", "S"),
      Method<&StringsInsert>("TStringList.Insert", "Index, S"),
      Method<&StringsSort>("TStringList.Sort"),
      Method<&StringsGetDuplicates>("TStringList.GetDuplicates"),
      Method<&StringsSetDuplicates>("TStringList.SetDuplicates", "value"),
      Method<&StringsGetSorted>("TStringList.GetSorted"),
      Method<&StringsSetSorted>("TStringList.SetSorted", "value"),
      Method<&StringsGetCaseSensitive>("TStringList.GetCaseSensitive"),
      Method<&StringsSetCaseSensitive>("TStringList.SetCaseSensitive", "value"),
      Method<&StringsAppend>("TStringList.Append", "S"),
      Method<&StringsAddStrings>("TStringList.AddStrings", "p, s"),
      Method<&StringsAssign>("TStringList.Assign", "p, s"),
      Method<&Nothing<TStringList>>("TStringList.BeginUpdate"),
      Method<&Nothing<TStringList>>("TStringList.EndUpdate"),
      Method<&StringsEquals>("TStringList.Equals", "p, s"),
      Method<&StringsGetText>("TStringList.GetText"),
      Method<&StringsIndexOfName>("TStringList.IndexOfName", "Name"),
      Method<&StringsLoadFromFile>("TStringList.LoadFromFile", "FileName"),
      Method<&StringsLoadFromStream>("TStringList.LoadFromStream", "Stream"),
      Method<&Move<TStringList>>("TStringList.Move", "CurIndex, NewIndex"),
      Method<&StringsSaveToFile>("TStringList.SaveToFile", "FileName"),
      Method<&StringsSaveToStream>("TStringList.SaveToStream", "Stream"),
      Method<&StringsSetText>("TStringList.SetText", "Text"),
      Method<&StringsGetCommaText>("TStringList.GetCommaText"),
      Method<&StringsSetCommaText>("TStringList.SetCommaText", "s"),
      Method<&Count<TStringList>>("TStringList.Count"),
      Method<&StringsGetNames>("TStringList.GetNames", "i"),
      Method<&StringsGetValues>("TStringList.GetValues", "n"),
      Method<&StringsSetValues>("TStringList.SetValues", "n, s"),
      Method<&StringsItems>("TStringList.Items", "i"),
      Method<&StringsSetItem>("TStringList.SetItem", "i, s"),

      SelfUnused<TList, &Create<TList>>("TList.Create"),
      NilSelfMethod<&FreeObject<TList>>("TList.Free"),
      Method<&ListAdd>("TList.Add", "Item"),
      Method<&Clear<TList>>("TList.Clear"),
      Method<&Delete<TList>>("TList.Delete", "Index"),
      Method<&Exchange<TList>>("TList.Exchange", "Index1, Index2"),
      Method<&ListFirst>("TList.First"),
      Method<&ListIndexOf>("TList.IndexOf", "Item"),
      Method<&ListInsert>("TList.Insert", "Index, Item"),
      Method<&ListLast>("TList.Last"),
      Method<&Move<TList>>("TList.Move", "CurIndex, NewIndex"),
      Method<&ListRemove>("TList.Remove", "Item"),
      Method<&Count<TList>>("TList.Count"),
      Method<&ListSetCount>("TList.SetCount", "c"),
      Method<&ListItems>("TList.Items", "index"),
      Method<&ListSetItem>("TList.SetItem", "index, Item"),

      SelfUnused<TFileStream, &FileStreamCreate>("TFileStream.Create", "FileName, Mode"),
  };
  // TFileStream.Create closes the block above because its arguments differ from the other
  // constructors; the nine rows here follow it.
  AddStreamRows<TFileStream>(
      Rows, {"TFileStream.Free", "TFileStream.Read", "TFileStream.Write", "TFileStream.Seek",
             "TFileStream.CopyFrom", "TFileStream.Position", "TFileStream.SetPosition",
             "TFileStream.Size", "TFileStream.SetSize"});
  // GetHandle exists for file streams only, so it stays out of AddStreamRows. TMemoryStream.Create
  // comes next to keep that class's rows together.
  Rows.insert(Rows.end(), {
      Method<&FileStreamGetHandle>("TFileStream.GetHandle"),

      SelfUnused<TMemoryStream, &Create<TMemoryStream>>("TMemoryStream.Create"),
  });
  AddStreamRows<TMemoryStream>(
      Rows, {"TMemoryStream.Free", "TMemoryStream.Read", "TMemoryStream.Write",
             "TMemoryStream.Seek", "TMemoryStream.CopyFrom", "TMemoryStream.Position",
             "TMemoryStream.SetPosition", "TMemoryStream.Size", "TMemoryStream.SetSize"});
  // The remaining memory stream rows have no counterpart in TFileStream, followed by the folder
  // browser.
  Rows.insert(Rows.end(), {
      Method<&Clear<TMemoryStream>>("TMemoryStream.Clear"),
      Method<&MemoryLoadFromStream>("TMemoryStream.LoadFromStream", "s"),
      Method<&MemoryLoadFromFile>("TMemoryStream.LoadFromFile", "FileName"),
      Method<&MemorySaveToStream>("TMemoryStream.SaveToStream", "s"),
      Method<&MemorySaveToFile>("TMemoryStream.SaveToFile", "FileName"),

      SelfUnused<TFolderBrowser, &Create<TFolderBrowser>>("TFolderBrowser.Create"),
      NilSelfMethod<&FreeObject<TFolderBrowser>>("TFolderBrowser.Free"),
      Method<&BrowserFindFirst>("TFolderBrowser.FindFirst", "Search, Attr"),
      Method<&BrowserFindNext>("TFolderBrowser.FindNext"),
      Method<&BrowserFindClose>("TFolderBrowser.FindClose"),
      Method<&BrowserFileTime>("TFolderBrowser.FileTime"),
      Method<&BrowserFileSize>("TFolderBrowser.FileSize"),
      Method<&BrowserFileAttr>("TFolderBrowser.FileAttr"),
      Method<&BrowserFileName>("TFolderBrowser.FileName"),
      Method<&BrowserFileDate>("TFolderBrowser.FileDate"),
  });
  // V is int32_t, so Wrap and Unwrap pass values through unchanged.
  AddNumberListRows<TIntegerList, int32_t>(
      Rows, {"TIntegerList.Create", "TIntegerList.Free", "TIntegerList.Clear", "TIntegerList.Add",
             "TIntegerList.Insert", "TIntegerList.Move", "TIntegerList.Item",
             "TIntegerList.Delete", "TIntegerList.IndexOf", "TIntegerList.Count",
             "TIntegerList.Tag", "TIntegerList.SetTag"});
  // V is TScriptSingleValue, which gives the float rows signatures of their own even though the
  // row order is the same.
  AddNumberListRows<TFloatList, TScriptSingleValue>(
      Rows, {"TFloatList.Create", "TFloatList.Free", "TFloatList.Clear", "TFloatList.Add",
             "TFloatList.Insert", "TFloatList.Move", "TFloatList.Item", "TFloatList.Delete",
             "TFloatList.IndexOf", "TFloatList.Count", "TFloatList.Tag", "TFloatList.SetTag"});
  return Rows;
}

}  // namespace

// The unit is a local static: the first call builds it, also when several threads arrive together,
// and later calls return the same object. ClassesRows must not call this function, as that would
// enter the initialization again before it has ended.
const TScriptBindingUnit& ClassesBindingUnit() {
  // Classes used as Self in the rows have their descriptors listed here. RegisterBindingUnit
  // receives this function as a template argument, so only its address is used during
  // construction. The source text arrives as a string_view and is copied into a string.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Classes", "Classes", ClassesRows(),
      {&script_classes::StreamScriptClass, &TStringList::StaticScriptClass,
       &TList::StaticScriptClass, &script_classes::FileStreamScriptClass,
       &script_classes::MemoryStreamScriptClass, &TFolderBrowser::StaticScriptClass,
       &TIntegerList::StaticScriptClass, &TFloatList::StaticScriptClass},
      &RegisterBindingUnit<&ClassesBindingUnit>, std::string(ClassesUnitSource()));
  return Unit;
}

}  // namespace qorvex
