// The advanced-options sub-page of the single-player page: ground force, game speed and bots.
#include <cmath>
#include <optional>
#include <string>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/menu_manager.h"
#include "gui/single_player_menu.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

// SetDefaults uses all three values. LoadOptions falls back on the first two without an engine;
// the bot count lives in EngineOptions and needs no fallback.
constexpr float kDefaultGravitation = 9.81f;
constexpr float kDefaultGameSpeed = 100;
constexpr int32_t kDefaultBots = 4;

std::string FormatNumber(float Value, system_unit::TFloatFormat Format, int Digits) {
  // Uses the same regional settings that GroundForce parses with, so a force written into the edit
  // with a decimal comma can be read back.
  return system_unit::FloatToStrF(Value, Format, 15, Digits, system_unit::RegionalSettings());
}

// The ground force the edit holds; 0 for a text that is not a finite number.
float GroundForce(const std::string& Text) {
  const std::optional<float> Value = system_unit::TryStrToFloat(Text, system_unit::RegionalSettings());
  // 0 can stand for failure because it lies below kMinGroundForce, so ApplyOptions refuses it like
  // any other force that is too small.
  return Value && std::isfinite(*Value) ? *Value : 0;
}

}  // namespace

void TMenuManager_SinglePlayer_AdvancedOptions::BuildPage(TDGL_Framework_GUIObject& Parent) {
  GroundForceLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Adv_GroundForce, Parent, 10, 10, 200, 20,
                                 &Qor_Text_Menu_SinglePlayer_Adv_GroundForce, false);
  GroundForceEdit = CreateEdit("", Parent, 30, 35, 90, 20, nullptr);
  GroundForceEdit->TextAlign = kAlignRight;
  GroundForceEdit->ClickPlacesCaret = false;
  GameSpeedLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Adv_GameSpeed, Parent, 10, 70, 200, 20,
                               &Qor_Text_Menu_SinglePlayer_Adv_GameSpeed, false);
  GameSpeedBar = CreateScrollBar("", Parent, 30, 95, 220, 20, false, nullptr);
  // The bar runs from 0 to 375 and stands for speeds from 25 to 400 %; kMinGameSpeed is added on
  // reading and subtracted on writing.
  GameSpeedBar->Max = kGameSpeedRange;
  GameSpeedBar->OnChange = [this] { UpdateCaptions(); };
  BotsLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Adv_NumberOfBots, Parent, 10, 130, 200, 20,
                          &Qor_Text_Menu_SinglePlayer_Adv_NumberOfBots, false);
  BotsBar = CreateScrollBar("", Parent, 30, 155, 220, 20, false, nullptr);
  BotsBar->Max = kMaxBots;
  BotsBar->Step = 1;
  BotsBar->OnChange = [this] { UpdateCaptions(); };
  DefaultsButton = CreateButton(Qor_Text_Menu_SinglePlayer_Adv_ResetDefaults, Parent, 470, 425, 100, 20,
                                &Qor_Text_Menu_SinglePlayer_Adv_ResetDefaults);
  DefaultsButton->OnClick = [this](TObject*) { SetDefaults(); };
  // Needs both bars and the edit in place, since UpdateCaptions writes to both thumbs. It gives
  // the controls valid values even if LoadOptions is not called.
  SetDefaults();
}

void TMenuManager_SinglePlayer_AdvancedOptions::LoadOptions() {
  // The edit stands for all the controls here: while it is null, BuildPage has not run and the
  // bars are null too.
  if (GroundForceEdit == nullptr) return;
  const TQorvexEngine_MultiPlayerGame* Engine = Manager != nullptr ? Manager->Engine() : nullptr;
  const float Gravitation = Engine != nullptr ? Engine->Gravitation : kDefaultGravitation;
  const float GameSpeed = Engine != nullptr ? Engine->GameSpeed : kDefaultGameSpeed;
  GroundForceEdit->SetCaption(FormatNumber(Gravitation, system_unit::ffFixed, 2));
  // A speed of 100 puts the bar at 75.
  GameSpeedBar->Position = GameSpeed - kMinGameSpeed;
  BotsBar->Position = static_cast<float>(EngineOptions.iNumberOfBots);
  // Called directly because assigning Position does not notify, so OnChange would not refresh the
  // captions.
  UpdateCaptions();
}

void TMenuManager_SinglePlayer_AdvancedOptions::SetDefaults() {
  if (GroundForceEdit == nullptr) return;
  GroundForceEdit->SetCaption(FormatNumber(kDefaultGravitation, system_unit::ffFixed, 2));
  GameSpeedBar->Position = kDefaultGameSpeed - kMinGameSpeed;
  BotsBar->Position = kDefaultBots;
  UpdateCaptions();
}

bool TMenuManager_SinglePlayer_AdvancedOptions::ApplyOptions() {
  if (GroundForceEdit == nullptr) return false;
  const float Force = GroundForce(GroundForceEdit->Caption);
  // Nothing has been written yet, so a refused force leaves speed and bots unchanged as well. The
  // limit itself passes, and the negated comparison would also refuse a NaN.
  if (!(Force >= kMinGroundForce)) return false;
  if (TQorvexEngine_MultiPlayerGame* Engine = Manager != nullptr ? Manager->Engine() : nullptr) {
    Engine->Gravitation = Force;
    // The speed is not rounded: a bar at 75.4 stores 100.4 while its thumb shows a whole number.
    Engine->GameSpeed = GameSpeedBar->Position + kMinGameSpeed;
  }
  // Rounded half to even, as the system's Round.
  const double Bots = std::nearbyint(static_cast<double>(BotsBar->Position));
  // The bar may rest between whole numbers: 2.5 gives 2 and 3.5 gives 4. The result is held within
  // 0 to 16, and it is stored even without an engine.
  EngineOptions.iNumberOfBots = Bots < 0 ? 0 : (Bots > kMaxBots ? kMaxBots : static_cast<int32_t>(Bots));
  return true;
}

void TMenuManager_SinglePlayer_AdvancedOptions::UpdateCaptions() {
  GameSpeedBar->Thumb->SetCaption(FormatNumber(GameSpeedBar->Position + kMinGameSpeed, system_unit::ffNumber, 0) + "%");
  BotsBar->Thumb->SetCaption(FormatNumber(BotsBar->Position, system_unit::ffNumber, 0));
}

}  // namespace qorvex
