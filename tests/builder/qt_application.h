#pragma once
// The QApplication of the builder's tests, made once for the test program on the offscreen
// platform (no display), and fixtures written with Qt's image writers.
#include <QImage>
#include <filesystem>
#include <string>

namespace qorvex::test {

// Writes a width x height picture whose colour changes across it; format by extension.
void WritePictureFile(const std::filesystem::path& file, int width, int height);

// Processes pending events, for what the widgets post to themselves.
void ProcessEvents();

}  // namespace qorvex::test
