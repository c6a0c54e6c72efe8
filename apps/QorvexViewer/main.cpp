// QorvexViewer: the 3D picture gallery. Walks the intro map with the demo gallery on its walls,
// then the menus, maps and servers.
#include <SDL.h>

#include <iostream>

#include "core/process_startup.h"
#include "engine/q3_game_player_model.h"
#include "engine/shader_list.h"
#include "gui/menu_manager.h"
#include "platform/command_line.h"
#include "platform/headless_video.h"
#include "platform/heap_thresholds.h"
#include "script/script_manager.h"
#include "scriptbindings/script_bindings.h"
#include "sound/playlist_manager.h"
#include "viewer/main_form.h"

// Brings up process services, then SDL, then the form, and takes them down in reverse; each early
// exit undoes only what has already started and returns 1.
int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::SetCommandLine(argc, argv);
  qorvex::TProcessStartup& Startup = qorvex::ProcessStartup();
  // These three factories go in before Start, so that they are already there when it runs.
  qorvex::InstallShaderListFactory(Startup);
  qorvex::InstallScriptManagerFactory(Startup);
  qorvex::InstallPlaylistFactories(Startup);
  Startup.Start(qorvex::TProgramKind::Viewer);
  qorvex::RegisterScriptBindings();
  qorvex::InstallMenuManagerFactory();
  qorvex::InstallGamePlayerModelFactory();

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << SDL_GetError() << '\n';
    Startup.End();
    return 1;
  }
  // SDL is already initialized here, so this exit also calls SDL_Quit, before Startup.End.
  if (qorvex::NoDisplayFound()) {
    std::cerr << qorvex::kNoDisplayFoundMessage << '\n';
    SDL_Quit();
    Startup.End();
    return 1;
  }
  int ExitCode = 0;
  {
    // The inner block destroys MainForm before SDL_Quit runs; ExitCode is declared outside it to
    // outlive the form.
    qorvex::viewer::TMainForm MainForm;
    ExitCode = MainForm.Run();
  }
  SDL_Quit();
  Startup.End();
  return ExitCode;
}
