#pragma once
// SetLightmaps: the lighting switch of the developer keys F4 and F5. Every simple object in each
// room's tree (recursively) gets its lightmap bound to the room's lightmap pool (Enable) or to
// none. The caller prepares the level again afterwards (display lists). Main thread only.
namespace qorvex {

class TLevel;

void SetLightmaps(TLevel& Level, bool Enable);

}  // namespace qorvex
