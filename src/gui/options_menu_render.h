#pragma once
// TMenuManager_OptionsMenu_Render: the Render page of the options window: five switches
// (compressed textures, shaders, high-quality reflection, reflected players, grass), four
// texture-quality bars, the anisotropic-filter list and the post-effect list. Every control
// writes its setting at once (in memory; "config.ini" is written when the viewer ends). The
// options window refreshes the page when it opens and when the Render tab is chosen.
//
// Rows selected from code (RefreshRender) raise no selection event, so a refresh logs nothing.
#include <array>
#include <cstdint>

#include "gui/options_menu_page.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Render : public TMenuManager_OptionsMenuPage {
 public:
  static constexpr float kLabelWidth = 200;
  static constexpr float kControlLeft = 230;
  // The quality bars' range: position p stands for quality (p + 5) / 100.
  static constexpr float kQualityMax = 95;

  // The switches and the quality bars, in their order on the page; a bar's tag is its index + 1.
  enum TRenderBox : int32_t { kCompressBox, kShadersBox, kHQReflectionBox, kReflectPlayersBox, kRenderGrasBox, kBoxCount };
  enum TQualityBar : int32_t { kTextureBar, kLightMapBar, kPictureBar, kModelBar, kBarCount };

  using TMenuManager_OptionsMenuPage::TMenuManager_OptionsMenuPage;

  // The labels, boxes, bars, lists and divider lines; the anisotropic rows; then RefreshRender.
  void BuildPage() override;
  // Every control from the settings ("Use Shaders" enabled unless "HardwareShading" is -1), the
  // post-effect row from the engine's post filter (kept without an engine).
  virtual void RefreshRender();

  // Handlers: a switch clicked, a bar changed (its tag chooses the setting), an anisotropic or
  // post-effect row chosen.
  void BoxClick(TRenderBox Box);
  void QualityChanged(const TDGL_Framework_ScrollBar& Bar);
  void AnisotropicSelected(TObject* Sender);
  void PostSceneSelected(TObject* Sender);

  // Children of the page root, which the GUI tree owns; nil before BuildPage.
  std::array<TDGL_Framework_Label*, kBoxCount> BoxLabels{};
  std::array<TDGL_Framework_CheckBox*, kBoxCount> Boxes{};
  std::array<TDGL_Framework_Label*, kBarCount> QualityLabels{};
  std::array<TDGL_Framework_ScrollBar*, kBarCount> QualityBars{};
  TDGL_Framework_Label* AnisotropicLabel = nullptr;
  TDGL_Framework_ListView* AnisotropicList = nullptr;
  TDGL_Framework_Label* PostSceneLabel = nullptr;
  TDGL_Framework_ListView* PostSceneList = nullptr;
  // The vertical line, then the two horizontal ones.
  std::array<TDGL_Framework_Label*, 3> Dividers{};

 private:
  // "Off", then "2x", "4x", ... while the number stays within the hardware's maximum anisotropy
  // and the 32-bit range.
  void FillAnisotropicList();
  // The quality setting of a bar's tag; nil for a tag outside 1..4 (a script may change it).
  static float* QualitySetting(int32_t Tag);
};

}  // namespace qorvex
