#include <epoxy/gl.h>

#include <array>

#include "core/texture_pool.h"
#include "engine/engine_base.h"
#include "level/level.h"
#include "platform/gl_texture_support.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/classes/script_value_args.h"
#include "scriptbindings/service_binding_units.h"

namespace qorvex {

namespace {

using script_classes::TScriptSingleValue;

// The tags belong to scripts alone: their singles are kept as given, NaN and infinities included.
struct AsScriptSingle {
  using Script = TScriptSingleValue;
  using Result = float;
  static float ToScript(float Value) { return Value; }
  template <class F>
  static F FromScript(TScriptSingleValue Value) {
    return Value.Value;
  }
};

TLevel_TexturePool* GetLevelPool() {
  const TQorvexEngine_Base* Engine = ScriptBindingRoots().Engine();
  return Engine == nullptr ? nullptr : Engine->Level().TexturePool.get();
}

TLevel_TexturePoolEntry* GetEntryI(TLevel_TexturePool& Self, int32_t Index) {
  return Self.GetEntry(Index);
}
TLevel_TexturePoolEntry* GetEntryN(TLevel_TexturePool& Self, const std::string& Name) {
  return Self.GetEntryByName(Name);
}
int32_t IndexOf(TLevel_TexturePool& Self, const std::string& Name) { return Self.IndexOf(Name); }
int32_t Count(TLevel_TexturePool& Self) { return Self.Count(); }

bool HasTexture(TLevel_TexturePoolEntry& Self, const std::string& Name) {
  return Self.HasTexture(Name);
}
int32_t TextureCount(TLevel_TexturePoolEntry& Self) { return Self.TextureCount(); }

// Nothing without a context: tools and tests run scripts without one, and a GL call there aborts
// in the loader. While a display list is compiled (a surface's before-render script runs while
// its room is), only a texture that has its GL object is bound: an upload recorded into the list
// would upload again at every call of the list.
bool BindTexture(TLevel_TexturePoolEntry& Self, const std::string& Name) {
  if (!IsGLContextCurrent()) return false;
  GLint List = 0;
  glGetIntegerv(GL_LIST_INDEX, &List);
  return Self.BindTexture(Name, List == 0, GL_TEXTURE_2D);
}

std::vector<TScriptBindingRow> TexturePoolRows() {
  using E = TLevel_TexturePoolEntry;
  const std::array Rows{
      Free<&GetLevelPool>("Qor_TexturePool_GetLevelPool"),
      Method<&GetEntryI>("TQor_TexturePool.GetEntryI", "Index"),
      Method<&GetEntryN>("TQor_TexturePool.GetEntryN", "Name"),
      Method<&IndexOf>("TQor_TexturePool.IndexOf", "Name"),
      Method<&Count>("TQor_TexturePool.Count"),
      Method<&HasTexture>("TQor_TexturePoolEntry.HasTexture", "Name"),
      Method<&TextureCount>("TQor_TexturePoolEntry.TextureCount"),
      Method<&BindTexture>("TQor_TexturePoolEntry.BindTexture", "Name"),
      Getter<&E::BindTextureName>("TQor_TexturePoolEntry.GetBindTextureName"),
      Setter<&E::BindTextureName>("TQor_TexturePoolEntry.SetBindTextureName", "Name"),
      Getter<&E::TagFloat1>("TQor_TexturePoolEntry.GetTagFloat1"),
      Getter<&E::TagFloat2>("TQor_TexturePoolEntry.GetTagFloat2"),
      Getter<&E::TagInt1>("TQor_TexturePoolEntry.GetTagInt1"),
      Getter<&E::TagInt2>("TQor_TexturePoolEntry.GetTagInt2"),
      Getter<&E::TagBool1>("TQor_TexturePoolEntry.GetTagBool1"),
      Getter<&E::TagBool2>("TQor_TexturePoolEntry.GetTagBool2"),
      Setter<&E::TagFloat1, AsScriptSingle>("TQor_TexturePoolEntry.SetTagFloat1"),
      Setter<&E::TagFloat2, AsScriptSingle>("TQor_TexturePoolEntry.SetTagFloat2"),
      Setter<&E::TagInt1>("TQor_TexturePoolEntry.SetTagInt1"),
      Setter<&E::TagInt2>("TQor_TexturePoolEntry.SetTagInt2"),
      Setter<&E::TagBool1>("TQor_TexturePoolEntry.SetTagBool1"),
      Setter<&E::TagBool2>("TQor_TexturePoolEntry.SetTagBool2"),
  };
  static_assert(std::tuple_size_v<decltype(Rows)> == 22);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& TexturePoolBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_TexturePool", "Qor_TexturePool", TexturePoolRows(),
      {&TLevel_TexturePool::StaticScriptClass, &TLevel_TexturePoolEntry::StaticScriptClass},
      &RegisterBindingUnit<&TexturePoolBindingUnit>);
  return Unit;
}

}  // namespace qorvex
