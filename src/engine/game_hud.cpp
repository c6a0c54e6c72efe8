/*
 * Stamps a line of text with the local time of day and writes it to standard error.
 */
#include "engine/game_hud.h"

#include <iostream>

#include "core/local_clock.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"

namespace qorvex {

void WriteLogLine(const std::string& Text) {
  const std::string Time =
      system_unit::FormatDateTime("hh:nn:ss", LocalNow(), system_unit::RegionalSettings());
  std::cerr << "[" << Time << "] " << Text << '\n';
}

}  // namespace qorvex
