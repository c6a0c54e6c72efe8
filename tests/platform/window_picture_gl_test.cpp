/*
 * Takes pictures of an offscreen OpenGL window and reads the written files back, so that capture,
 * row order, encoding and file name are checked together. SaveWindowPicture only queues a request;
 * the next Render draws the frame and then serves the requests queued for it. The last argument
 * picks the format: 0 gives BMP and 1 gives JPEG. The fixture clears the window to a known colour,
 * which the tests look for in the decoded pixels.
 */
#include "platform/window_picture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "offscreen_window.h"
#include "platform/opengl_render_window.h"
#include "platform/picture_reader.h"
#include "support/temp_dir.h"

namespace qorvex::test {
namespace {

using ScreenshotTest = OffscreenWindowTest;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Decodes the file from memory; kind reports the format found in the bytes, as the file's name is
// not passed on.
Picture ReadPictureFile(const std::filesystem::path& path, PictureKind* kind) {
  const std::string bytes = ReadFileBytes(path);
  return ReadPicture(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), kind);
}

void ExpectPixel(const Picture& picture, int x, int y, int r, int g, int b, int tolerance) {
  // Pixels are three bytes each, row after row without padding: (39, 20) in a picture 40 wide
  // starts at (20 * 40 + 39) * 3 = 2517.
  const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 3];
  EXPECT_NEAR(p[0], r, tolerance) << x << "," << y;
  EXPECT_NEAR(p[1], g, tolerance) << x << "," << y;
  EXPECT_NEAR(p[2], b, tolerance) << x << "," << y;
}

// A window cleared to (51, 102, 204) each frame.
class ScreenshotWindow : public ScreenshotTest {
 protected:
  void SetUp() override {
    window_ = std::make_unique<TOpenGLRenderWindow>(kWidth, kHeight);
    window_->CreateContext("", "");
    ASSERT_TRUE(window_->HasContext());
    // Needs the context made above; if that assertion fails, GoogleTest skips the test body. Times
    // 255 the parts are 51, 102 and 204.
    glClearColor(0.2f, 0.4f, 0.8f, 1);
  }
  TempDir dir_;
  std::unique_ptr<TOpenGLRenderWindow> window_;
};

TEST_F(ScreenshotWindow, AJpegOfTheNextFrameDecodesToTheWindowAndItsColour) {
  const std::filesystem::path file = dir_.path() / "Screen_2008-03-02 14-05-09-042.jpg";
  TOpenGLRenderWindow::SaveWindowPicture(*window_, file.string(), 1);
  EXPECT_FALSE(std::filesystem::exists(file)) << "written by the next frame";
  window_->Render();
  ASSERT_TRUE(std::filesystem::exists(file));
  PictureKind kind = PictureKind::Unknown;
  const Picture picture = ReadPictureFile(file, &kind);
  EXPECT_EQ(kind, PictureKind::Jpeg);
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  ASSERT_EQ(picture.format, PixelFormat::Rgb8);
  // JPEG is lossy, so each channel may be off by 3; the BMP test allows 1 or 0.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ExpectPixel(picture, x, y, 51, 102, 204, 3);

  std::filesystem::remove(file);
  // The file is gone by now, so a request that stayed queued would show as a new one.
  window_->Render();
  EXPECT_FALSE(std::filesystem::exists(file)) << "one request, one picture";
}

TEST_F(ScreenshotWindow, ABmpHoldsTheFrameTopRowFirst) {
  // The render handler paints the lower third red, after the frame was cleared.
  window_->OnRender = [](TOpenGLRenderWindow&, double, double) {
    // GL counts rows from the bottom, so this box is the lowest 10 of 30 rows, which are rows 20
    // to 29 of the picture. Without the scissor test glClear would paint the whole frame.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth, kHeight / 3);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Sets the fixture's colour again; otherwise a later frame would be cleared to red.
    glClearColor(0.2f, 0.4f, 0.8f, 1);
    glDisable(GL_SCISSOR_TEST);
  };
  const std::string file = dir_.file("shot.bmp");
  TOpenGLRenderWindow::SaveWindowPicture(*window_, file, 0);
  window_->Render();
  PictureKind kind = PictureKind::Unknown;
  const Picture picture = ReadPictureFile(file, &kind);
  EXPECT_EQ(kind, PictureKind::Bmp);
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  ExpectPixel(picture, 0, 0, 51, 102, 204, 1);
  ExpectPixel(picture, kWidth - 1, kHeight / 2, 51, 102, 204, 1);
  ExpectPixel(picture, 0, kHeight - 1, 255, 0, 0, 0);
  // Row 30 - 10 = 20 is the first red one, so this also checks where the edge lies.
  ExpectPixel(picture, kWidth - 1, kHeight - kHeight / 3, 255, 0, 0, 0);
}

TEST_F(ScreenshotWindow, RequestsOfOneFrameAreAllServed) {
  const std::string jpeg = dir_.file("a.jpg");
  const std::string bmp = dir_.file("b.bmp");
  TOpenGLRenderWindow::SaveWindowPicture(*window_, jpeg, 1);
  TOpenGLRenderWindow::SaveWindowPicture(*window_, bmp, 0);
  window_->Render();
  EXPECT_TRUE(std::filesystem::exists(jpeg));
  EXPECT_TRUE(std::filesystem::exists(bmp));
}

TEST_F(ScreenshotWindow, TheFileNameIsInTheSystemForm) {
  // Windows-1252 bytes; the disk gets UTF-8.
  const std::string file = dir_.path().string() + "/Bild\xE9.jpg";
  TOpenGLRenderWindow::SaveWindowPicture(*window_, file, 1);
  window_->Render();
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Bild\xC3\xA9.jpg"));
}

TEST_F(ScreenshotWindow, FailuresLeaveNoFileAndRaiseNothing) {
  const std::filesystem::path missing = dir_.path() / "no such folder" / "shot.jpg";
  TOpenGLRenderWindow::SaveWindowPicture(*window_, missing.string(), 1);
  // No file is written for format number 7, so this request must end without a trace.
  TOpenGLRenderWindow::SaveWindowPicture(*window_, dir_.file("unknown.format"), 7);
  // A folder already has the picture's name, so the finished file cannot take its place.
  std::filesystem::create_directory(dir_.path() / "taken.jpg");
  TOpenGLRenderWindow::SaveWindowPicture(*window_, dir_.file("taken.jpg"), 1);
  EXPECT_NO_THROW(window_->Render());
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("unknown.format")));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "taken.jpg"));
  // Only the folder made by the test is left: no temporary files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
  // The frame still counts, although its three pictures failed.
  EXPECT_EQ(window_->FrameCount(), 1);
}

TEST(ReadFramePicture, ASizeOfZeroGivesNoPicture) {
  // No GL call is made for an empty area, so no context is needed.
  EXPECT_TRUE(ReadFramePicture(0, 10).empty());
  EXPECT_TRUE(ReadFramePicture(10, -1).empty());
  // An empty picture is refused even with a format number that is otherwise accepted.
  EXPECT_FALSE(SaveFramePicture(Picture{}, "/tmp/never-written.jpg", 1));
}

}  // namespace
}  // namespace qorvex::test
