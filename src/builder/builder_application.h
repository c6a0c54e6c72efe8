#pragma once
// The gallery builder's run between process start and end: the Qt application, the first-start
// question as a Qt dialog, the window and its event loop. Returns the exit code.
namespace qorvex {

int RunPicturePacker(int argc, char** argv);

}  // namespace qorvex
