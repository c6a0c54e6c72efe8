#pragma once
// The drawn state of a control tree: bytes that decide everything Render draws at a time, so
// that a picture of the tree can be kept while they stay the same (the in-game menus' textures).
//
// Completeness over reach: only the classes listed in gui_drawn_state.cpp are described, each
// with every field its drawing reads (its own, and the fonts and textures it uses by their
// identities and change counts). A tree holding any other class, a control with a BeforeRender script
// (it must run every frame) or a button fading at that time has no drawn state: it is drawn
// every frame. The state is taken after a Render, whose own changes (a button's settled colour)
// it then holds, and compared before the next.
#include <string>

namespace qorvex {

class TDGL_Framework_GUIObject;

// Appends Control's drawn state at TotalTime, with its subtree's, to State; false (State then
// unspecified) when it has none.
bool AppendDrawnState(const TDGL_Framework_GUIObject& Control, double TotalTime, std::string& State);

}  // namespace qorvex
