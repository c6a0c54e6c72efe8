#pragma once
// The common base of engine objects that are handed around as a "sender" (script events,
// error events). It carries no state; it exists so that receivers can hold and later identify
// (dynamic_cast) objects of any subsystem without knowing their classes.

namespace qorvex {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
};

}  // namespace qorvex
