// QorvexServer, the dedicated server: an operator picks map and gallery in its window, starts
// hosting and visitors walk in.
#include "core/process_startup.h"
#include "engine/shader_list.h"
#include "platform/command_line.h"
#include "platform/heap_thresholds.h"
#include "script/script_manager.h"
#include "serverui/server_application.h"
#include "sound/playlist_manager.h"

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::SetCommandLine(argc, argv);
  qorvex::TProcessStartup& Startup = qorvex::ProcessStartup();
  // The server creates every singleton, so every factory must be there.
  qorvex::InstallShaderListFactory(Startup);
  qorvex::InstallScriptManagerFactory(Startup);
  qorvex::InstallPlaylistFactories(Startup);
  Startup.Start(qorvex::TProgramKind::Server);
  const int ExitCode = qorvex::RunQorvexServer(argc, argv);
  Startup.End();
  return ExitCode;
}
