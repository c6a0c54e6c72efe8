/*
 * Exercises a render window's link with SDL in both directions: settings must reach the SDL
 * window, and SDL events must reach the listener. The first call of Handle makes the SDL window;
 * until then the object keeps its settings itself. ProcessEvents takes events from SDL's queue and
 * hands them on in translated form, and an expose also draws a frame. Making a window can queue
 * events of its own, so the tests that count events empty the queue first.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "offscreen_window.h"
#include "platform/opengl_render_window.h"
#include "support/sdl_input_events.h"

namespace qorvex::test {
namespace {

using RenderWindowGlueTest = OffscreenWindowTest;

TEST_F(RenderWindowGlueTest, SettingsBeforeTheWindowExistsAreAppliedWhenItIsMade) {
  TOpenGLRenderWindow window(200, 150);
  window.SetCaption("Caf\xE9 Galerie");  // Windows-1252
  window.SetPosition(30, 40);
  window.SetBordered(false);
  EXPECT_EQ(window.ClientWidth(), 200);
  EXPECT_EQ(window.Left(), 30);
  EXPECT_FALSE(window.Visible());

  // Makes the window; the checks up to here read values held without one.
  SDL_Window* handle = window.Handle();
  ASSERT_NE(handle, nullptr);
  // SDL takes titles as UTF-8, so the single byte E9 becomes C3 A9, while Caption still returns
  // the one-byte form.
  EXPECT_STREQ(SDL_GetWindowTitle(handle), "Caf\xC3\xA9 Galerie");
  EXPECT_EQ(window.Caption(), "Caf\xE9 Galerie");
  EXPECT_EQ(window.ClientWidth(), 200);
  EXPECT_EQ(window.ClientHeight(), 150);
  EXPECT_EQ(window.Left(), 30);
  EXPECT_EQ(window.Top(), 40);
  EXPECT_TRUE(SDL_GetWindowFlags(handle) & SDL_WINDOW_BORDERLESS);
  // Making the window does not show it; that takes a call of Show.
  EXPECT_TRUE(SDL_GetWindowFlags(handle) & SDL_WINDOW_HIDDEN);

  window.SetBordered(true);  // the offscreen driver keeps no border state to read back
  EXPECT_TRUE(window.Bordered());
  window.SetClientSize(320, 200);
  EXPECT_EQ(window.ClientWidth(), 320);
  EXPECT_EQ(window.ClientHeight(), 200);
  window.SetPosition(5, 6);
  EXPECT_EQ(window.Left(), 5);
  EXPECT_EQ(window.Top(), 6);
  window.Show();
  EXPECT_TRUE(window.Visible());
  window.Hide();
  EXPECT_FALSE(window.Visible());

  const TWindowRect area = window.WorkArea();
  EXPECT_GT(area.Width, 0);
  EXPECT_GT(area.Height, 0);
}

TEST_F(RenderWindowGlueTest, TheClientSizeKeepsToTheMinimum) {
  TOpenGLRenderWindow window(640, 480);
  window.SetMinimumClientSize(800, 600);  // before the window exists
  ASSERT_NE(window.Handle(), nullptr);
  // The size asked for at construction, 640x480, is below the minimum on both sides and is raised.
  EXPECT_EQ(window.ClientWidth(), 800);
  EXPECT_EQ(window.ClientHeight(), 600);
  window.SetClientSize(700, 900);
  // Each side is limited by itself: 700 is raised to 800, while 900 stays.
  EXPECT_EQ(window.ClientWidth(), 800);
  EXPECT_EQ(window.ClientHeight(), 900);
  window.SetMinimumClientSize(1024, 768);  // on the window
  // A new minimum acts on the existing window at once: the width grows from 800 to 1024, and the
  // height of 900 already exceeds 768.
  EXPECT_EQ(window.ClientWidth(), 1024);
  EXPECT_EQ(window.ClientHeight(), 900);
}

TEST_F(RenderWindowGlueTest, TheCursorCanBeHiddenAndShown) {
  TOpenGLRenderWindow window(16, 16);
  ASSERT_NE(window.Handle(), nullptr);
  TOpenGLRenderWindow::SetCursorVisible(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // SDL keeps one cursor state for the whole process, so the test ends with the cursor visible.
  TOpenGLRenderWindow::SetCursorVisible(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// One row: the SDL event with its two data values, then the event the listener should get. Kinds
// that carry no position or size expect 0, 0.
struct EventCase {
  Uint8 sdlKind;
  Sint32 data1, data2;
  TWindowEventKind kind;
  int32_t x, y;
};

TEST_F(RenderWindowGlueTest, ThePumpHandsWindowEventsToTheListener) {
  TOpenGLRenderWindow window(32, 32);
  // The expose case draws a frame, which needs a GL context.
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  // Pumping first brings pending system events into the queue so that the flush removes them too;
  // left there, they would upset the count of one event per case.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::vector<TWindowEvent> heard;
  window.SetEventListener([&](TOpenGLRenderWindow& sender, const TWindowEvent& event) {
    EXPECT_EQ(&sender, &window);
    heard.push_back(event);
  });

  const EventCase cases[] = {
      {SDL_WINDOWEVENT_SHOWN, 0, 0, TWindowEventKind::Shown, 0, 0},
      {SDL_WINDOWEVENT_MOVED, 12, 34, TWindowEventKind::Moved, 12, 34},
      {SDL_WINDOWEVENT_SIZE_CHANGED, 20, 10, TWindowEventKind::Resized, 20, 10},
      {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, TWindowEventKind::FocusGained, 0, 0},
      {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, TWindowEventKind::FocusLost, 0, 0},
      {SDL_WINDOWEVENT_CLOSE, 0, 0, TWindowEventKind::CloseRequest, 0, 0},
      {SDL_WINDOWEVENT_EXPOSED, 0, 0, TWindowEventKind::Exposed, 0, 0},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sdlKind));
    heard.clear();
    ASSERT_TRUE(PushWindowEvent(window.Handle(), c.sdlKind, c.data1, c.data2));
    window.ProcessEvents();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Kind, c.kind);
    EXPECT_EQ(heard[0].X, c.x);
    EXPECT_EQ(heard[0].Y, c.y);
  }
  // The expose comes last in the table, so a count of 1 also shows that the events before it, the
  // resize included, drew nothing.
  EXPECT_EQ(window.FrameCount(), 1) << "the expose rendered a frame";

  heard.clear();
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  // A quit event names no window, yet the listener of the window that pumps must hear it.
  SDL_PushEvent(&quit);
  window.ProcessEvents();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].Kind, TWindowEventKind::Quit);
}

TEST_F(RenderWindowGlueTest, AResizeSetsUpTheProjectionForTheNewSize) {
  TOpenGLRenderWindow window(64, 64);
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  std::vector<TWindowEvent> resized;
  window.SetEventListener([&](TOpenGLRenderWindow&, const TWindowEvent& event) {
    // Other kinds are left out, and as more than one resize may arrive, the checks use the last.
    if (event.Kind == TWindowEventKind::Resized) resized.push_back(event);
  });
  window.SetClientSize(48, 24);
  // The resize reaches the listener through the pump, so this must come before the checks.
  window.ProcessEvents();
  ASSERT_FALSE(resized.empty());
  EXPECT_EQ(resized.back().X, 48);
  EXPECT_EQ(resized.back().Y, 24);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Entries 0 and 1 hold the viewport's origin, 2 and 3 its width and height.
  EXPECT_EQ(viewport[2], 48);
  EXPECT_EQ(viewport[3], 24);
}

TEST_F(RenderWindowGlueTest, EventsOfAnotherRenderWindowGoToThatWindow) {
  TOpenGLRenderWindow pumping(16, 16);
  TOpenGLRenderWindow other(16, 16);
  int heardByPumping = 0;
  int heardByOther = 0;
  pumping.SetEventListener([&](TOpenGLRenderWindow&, const TWindowEvent&) { ++heardByPumping; });
  other.SetEventListener([&](TOpenGLRenderWindow&, const TWindowEvent&) { ++heardByOther; });
  ASSERT_NE(pumping.Handle(), nullptr);
  ASSERT_NE(other.Handle(), nullptr);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ASSERT_TRUE(PushWindowEvent(other.Handle(), SDL_WINDOWEVENT_CLOSE));
  // SDL has one queue for all windows, so whichever window pumps also takes the others' events and
  // must pass them on. Here the other window never pumps and still hears its close request.
  pumping.ProcessEvents();
  EXPECT_EQ(heardByPumping, 0);
  EXPECT_EQ(heardByOther, 1);
}

}  // namespace
}  // namespace qorvex::test
