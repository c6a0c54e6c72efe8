/*
 * Sets the current colour and both fade ends alike, leaving no difference to blend.
 */
#include "gui/tab_button.h"

namespace qorvex {

void SetTabDown(TDGL_Framework_Button& Tab, bool Down) {
  Tab.DownState = Down;
  const TVec4f& Colour = Down ? Tab.DownColor : Tab.NormalColor;
  Tab.Color = Colour;
  Tab.FadeFrom = Colour;
  Tab.FadeTo = Colour;
  Tab.FadeRestart = false;
}

}  // namespace qorvex
