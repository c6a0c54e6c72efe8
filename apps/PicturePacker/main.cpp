// PicturePacker, the gallery builder: collects pictures with comments into gallery packages.
#include "builder/builder_application.h"
#include "core/process_startup.h"
#include "platform/command_line.h"
#include "platform/heap_thresholds.h"

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::SetCommandLine(argc, argv);
  qorvex::ProcessStartup().Start(qorvex::TProgramKind::GalleryBuilder);
  const int exitCode = qorvex::RunPicturePacker(argc, argv);
  qorvex::ProcessStartup().End();
  return exitCode;
}
