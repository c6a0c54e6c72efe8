/*
 * Shows the rendering settings as check boxes, scroll bars and two lists, and writes each change
 * straight into the global EngineOptions, with no apply step. The post effect is the exception: it
 * is read from and set on the engine. BuildPage makes the controls and ends by filling them
 * through FillAnisotropicList and RefreshRender; the handlers carry values the other way.
 * Positions stand for values throughout: a box index, a bar's Tag and a list row each pick or
 * encode the setting, so the order of controls and rows has to match the code that reads them.
 */
#include "gui/options_menu_render.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/fixed_text.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "platform/gl_texture_support.h"
#include "sound/default_playlists.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

constexpr float kFirstTop = 10;
constexpr float kRowStep = 21;
constexpr float kGroupStep = 35;
constexpr float kLabelLeft = 10;
constexpr float kRowHeight = 20;
constexpr float kBoxSide = 20;
constexpr float kBarWidth = 200;
constexpr float kBarHeight = 18;
constexpr float kDividerLeft = 215;
constexpr float kRuleLeft = 2;
constexpr TVec4f kDividerColor{166.0f / 255, 202.0f / 255, 240.0f / 255, 1};
// The highest anisotropic row: 2 to its power still fits the setting.
constexpr int32_t kMaxAnisotropicRow = 30;

using TPage = TMenuManager_OptionsMenu_Render;

// The index is also the TRenderBox value that BuildPage hands to BoxClick, so a text moved here
// would label another setting.
const std::array<const std::string*, TPage::kBoxCount> kBoxTexts = {
    &Qor_Text_Menu_Options_Render_Compress, &Qor_Text_Menu_Options_Render_Shaders,
    &Qor_Text_Menu_Options_Render_HQReflection, &Qor_Text_Menu_Options_Render_ReflPlayer,
    &Qor_Text_Menu_Options_Render_RenderGras};
// Index plus 1 is the bar's Tag, which QualitySetting turns into a setting; the order here has to
// match its cases.
const std::array<const std::string*, TPage::kBarCount> kBarTexts = {
    &Qor_Text_Menu_Options_Render_TextureQuality, &Qor_Text_Menu_Options_Render_LightMapQuality,
    &Qor_Text_Menu_Options_Render_PictureQuality, &Qor_Text_Menu_Options_Render_ModelQuality};
// The post-effect rows; the row number is the post filter type.
const std::array<const std::string*, TQorvexEngine_Render::kLastPostFilterType + 1> kPostSceneTexts = {
    &Qor_Text_Menu_Options_Render_PostScene_None,     &Qor_Text_Menu_Options_Render_PostScene_Grayscale,
    &Qor_Text_Menu_Options_Render_PostScene_Negative, &Qor_Text_Menu_Options_Render_PostScene_Disort,
    &Qor_Text_Menu_Options_Render_PostScene_Noise,    &Qor_Text_Menu_Options_Render_PostScene_NightVision,
    &Qor_Text_Menu_Options_Render_PostScene_Blur};

std::string BoolText(bool Value) { return Value ? "1" : "0"; }

}  // namespace

void TMenuManager_OptionsMenu_Render::BuildPage() {
  if (PageRoot == nullptr) return;
  TDGL_Framework_GUIObject& Page = *PageRoot;
  float Top = kFirstTop;
  for (int32_t Box = 0; Box < kBoxCount; ++Box) {
    BoxLabels[Box] = CreateLabel(*kBoxTexts[Box], Page, kLabelLeft, Top, kLabelWidth, kRowHeight, kBoxTexts[Box], false);
    TDGL_Framework_CheckBox* Made = CreateCheckBox("", Page, kControlLeft, Top, kBoxSide, kBoxSide, nullptr);
    Made->OnClick = [this, Box](TObject*) { BoxClick(static_cast<TRenderBox>(Box)); };
    Boxes[Box] = Made;
    Top += kRowStep;
  }
  // Top already lies one row below the last box, so only the difference of 14 is added: the boxes
  // stand at 10 to 94, Top is 115 and the first bar comes at 129.
  Top += kGroupStep - kRowStep;
  for (int32_t Bar = 0; Bar < kBarCount; ++Bar) {
    QualityLabels[Bar] = CreateLabel(*kBarTexts[Bar], Page, kLabelLeft, Top, kLabelWidth, kRowHeight, kBarTexts[Bar], false);
    TDGL_Framework_ScrollBar* Made = CreateScrollBar("", Page, kControlLeft, Top, kBarWidth, kBarHeight, false, nullptr);
    Made->Max = kQualityMax;
    Made->Tag = Bar + 1;
    Made->OnChange = [this, Made] { QualityChanged(*Made); };
    QualityBars[Bar] = Made;
    Top += kRowStep;
  }
  Top += kGroupStep - kRowStep;
  AnisotropicLabel = CreateLabel(Qor_Text_Menu_Options_Render_AnisotropicFilter, Page, kLabelLeft, Top, kLabelWidth,
                                 kRowHeight, &Qor_Text_Menu_Options_Render_AnisotropicFilter, false);
  AnisotropicList = CreateListView(Page, kControlLeft, Top, 120, 100);
  AddListColumn(*AnisotropicList, Qor_Text_Menu_Options_Render_AniFilter_Filter, 100,
                &Qor_Text_Menu_Options_Render_AniFilter_Filter, kAlignCentre);
  AnisotropicList->OnSelChanged = [this](TObject* Sender) { AnisotropicSelected(Sender); };
  PostSceneLabel = CreateLabel(Qor_Text_Menu_Options_Render_PostScene, Page, kLabelLeft, Top + kRowStep, kLabelWidth,
                               kRowHeight, &Qor_Text_Menu_Options_Render_PostScene, false);
  PostSceneList = CreateListView(Page, 370, Top, 150, 100);
  AddListColumn(*PostSceneList, Qor_Text_Menu_Options_Render_PostScene_Effect, 130,
                &Qor_Text_Menu_Options_Render_PostScene_Effect, kAlignCentre);
  for (const std::string* Caption : kPostSceneTexts) AddListItem(*PostSceneList, *Caption, {}, {}, Caption);
  PostSceneList->OnSelChanged = [this](TObject* Sender) { PostSceneSelected(Sender); };

  const auto Divider = [this, &Page](float Left, float DividerTop, float Width, float Height) {
    TDGL_Framework_Label* Line = CreateLabel("", Page, Left, DividerTop, Width, Height, nullptr, false);
    Line->Color = kDividerColor;
    return Line;
  };
  Dividers[0] = Divider(kDividerLeft, kFirstTop, 1, Page.Height - 20);
  // The rules fall into the gaps between the groups: the last box row ends at 114 and the bars
  // start at 129, the last bar row ends at 212 and the lists start at 227.
  Dividers[1] = Divider(kRuleLeft, 119, Page.Width - 4, 1);
  Dividers[2] = Divider(kRuleLeft, 217, Page.Width - 4, 1);

  FillAnisotropicList();
  RefreshRender();
}

void TMenuManager_OptionsMenu_Render::FillAnisotropicList() {
  AnisotropicList->ClearItems();
  AddListItem(*AnisotropicList, Qor_Text_Menu_Options_Render_AniFilter_Off, {}, {},
              &Qor_Text_Menu_Options_Render_AniFilter_Off);
  // NaN compares false and so lists "Off" alone.
  const double Maximum = CurrentTextureCapabilities().maxAnisotropy;
  // Row n stands for the factor 2 to the power n, with "Off" as row 0: a maximum of 16 gives Off,
  // 2x, 4x, 8x and 16x. The 64-bit counter can double past 2^30 and end the loop without
  // overflowing.
  for (int64_t Factor = 2; Factor <= std::numeric_limits<int32_t>::max() && static_cast<double>(Factor) <= Maximum;
       Factor *= 2) {
    AddListItem(*AnisotropicList, std::to_string(Factor) + "x", {}, {}, nullptr);
  }
}

void TMenuManager_OptionsMenu_Render::RefreshRender() {
  // One box stands for all controls, since BuildPage makes every one of them before its call here.
  if (Boxes[kCompressBox] == nullptr) return;
  const TEngineOptions& O = EngineOptions;
  Boxes[kCompressBox]->SetChecked(O.bCompressedTextures);
  // Three values: 1 is on, 0 off and -1 unsupported, which shows as a cleared, disabled box.
  Boxes[kShadersBox]->SetChecked(O.iUseShaders == 1);
  // The pages are built before the OpenGL check may set -1.
  Boxes[kShadersBox]->Enabled = O.iUseShaders != -1;
  Boxes[kReflectPlayersBox]->SetChecked(O.bReflectPlayers);
  // The setting runs backwards: 0 is the high quality.
  Boxes[kHQReflectionBox]->SetChecked(O.iReflectQuality == 0);
  Boxes[kRenderGrasBox]->SetChecked(O.bRenderGras);
  // log2 is undefined at 0 and below. A row the list lacks highlights nothing.
  AnisotropicList->ItemIndex =
      O.iAnisotropicFilter <= 0 ? 0 : static_cast<int32_t>(std::nearbyint(std::log2(O.iAnisotropicFilter)));
  if (Manager != nullptr && Manager->Engine() != nullptr) PostSceneList->ItemIndex = Manager->Engine()->PostFilterType();
  for (TDGL_Framework_ScrollBar* Bar : QualityBars) {
    const float* Setting = QualitySetting(Bar->Tag);
    if (Setting == nullptr) continue;
    // The bar is offset by 5 so that its zero means 5 %: a setting of 0.5 gives position 45, 0.05
    // gives 0.
    Bar->Position = static_cast<float>(static_cast<double>(*Setting) * 100 - 5);
    // Called for the thumb's caption; it also writes the setting back, (45 + 5) / 100 = 0.5.
    QualityChanged(*Bar);
  }
}

// One mapping serves both reading in RefreshRender and writing in QualityChanged. The pointer
// leads into EngineOptions itself, and an unknown Tag gives nil, which both callers test.
float* TMenuManager_OptionsMenu_Render::QualitySetting(int32_t Tag) {
  TEngineOptions& O = EngineOptions;
  switch (Tag) {
    case kTextureBar + 1:
      return &O.sTextureTextureScale;
    case kLightMapBar + 1:
      return &O.sLightTextureScale;
    case kPictureBar + 1:
      return &O.sPicTextureScale;
    case kModelBar + 1:
      return &O.sModelTextureScale;
    default:
      return nullptr;
  }
}

void TMenuManager_OptionsMenu_Render::QualityChanged(const TDGL_Framework_ScrollBar& Bar) {
  const auto Quality = static_cast<float>((static_cast<double>(Bar.Position) + 5) / 100);
  // Position 45 reads "50%"; the caption is set even when the Tag has no setting.
  Bar.Thumb->SetCaption(FixedText(static_cast<long double>(Quality) * 100, 0) + "%");
  if (float* Setting = QualitySetting(Bar.Tag)) *Setting = Quality;
}

void TMenuManager_OptionsMenu_Render::BoxClick(TRenderBox Box) {
  TEngineOptions& O = EngineOptions;
  const bool Checked = Boxes[Box]->Checked;
  const auto Log = [this](const std::string& Text) {
    if (Manager != nullptr) Manager->AddLog(Text, "");
  };
  if (Box == kShadersBox) {
    // The value may have become -1 after the box was built enabled. The box is cleared again and
    // -1 stays, since storing 0 or 1 would hide that shaders are unsupported.
    if (O.iUseShaders == -1) {
      Boxes[Box]->SetChecked(false);
      Log("Shaders are not supported");
      PlayMenuSound(default_playlists::kDefError);
      return;
    }
    O.iUseShaders = Checked ? 1 : 0;
    PlayMenuSound(default_playlists::kBtnClick);
    Log("Shaders changed to " + std::to_string(O.iUseShaders));
    return;
  }
  PlayMenuSound(default_playlists::kBtnClick);
  switch (Box) {
    case kCompressBox:
      O.bCompressedTextures = Checked;
      Log("Compressed textures changed to " + BoolText(Checked));
      break;
    case kHQReflectionBox:
      O.iReflectQuality = Checked ? 0 : 1;
      Log("HQ Reflection changed to " + std::to_string(O.iReflectQuality));
      break;
    case kReflectPlayersBox:
      O.bReflectPlayers = Checked;
      Log("Reflect Players changed to " + BoolText(Checked));
      break;
    case kRenderGrasBox:
      O.bRenderGras = Checked;
      break;
    default:
      break;
  }
}

void TMenuManager_OptionsMenu_Render::AnisotropicSelected(TObject*) {
  const int32_t Row = AnisotropicList->ItemIndex;
  // A script may add rows; beyond the highest one the value would not fit.
  if (Row < 0 || Row > kMaxAnisotropicRow) return;
  // Row 0 needs its own case, as 1 << 0 would store 1 instead of 0. Row 3 stores 8, and
  // RefreshRender gets back to row 3 by log2(8).
  EngineOptions.iAnisotropicFilter = Row == 0 ? 0 : int32_t{1} << Row;
  if (Manager != nullptr) Manager->AddLog("Anisotropic changed to " + std::to_string(EngineOptions.iAnisotropicFilter), "");
}

void TMenuManager_OptionsMenu_Render::PostSceneSelected(TObject*) {
  const int32_t Row = PostSceneList->ItemIndex;
  // Scripts may add rows here as well. Without these limits the cast below would fold row 256 into
  // filter 0 and turn -1 into 255.
  if (Row < 0 || Row > TQorvexEngine_Render::kLastPostFilterType) return;
  if (Manager != nullptr && Manager->Engine() != nullptr) Manager->Engine()->SetPostFilter(static_cast<uint8_t>(Row));
}

}  // namespace qorvex
