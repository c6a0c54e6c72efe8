// The now-playing display's pure parts: the time text, the dots' grey levels, the progress bar's
// elements, and the song events' title and panel without drawing.
#include "gui/ingame_playlist_display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "gui/progress_dots.h"
#include "gui/song_title.h"
#include "sound/stream_entry.h"

namespace qorvex {
namespace {

// Checks the display's arithmetic as plain values first and its objects second: milliseconds
// become text, then a position and a length become one grey per dot, and the bar tests read the
// same greys back from the element colours. The last tests start and stop a song on the display
// and read what reaches its title, panel and bar. Tests on one object build on their earlier
// calls, so the order of the setters and events matters to the later expectations.
class FormatSongTimeTest : public testing::TestWithParam<std::tuple<uint32_t, std::string>> {};

TEST_P(FormatSongTimeTest, Formats) {
  const auto& [Milliseconds, Text] = GetParam();
  EXPECT_EQ(FormatSongTime(Milliseconds), Text);
}

// Part seconds are cut off, not rounded: 59999 ms stays at 00:59. Hours appear only when they are
// not zero, even after a day count, so exactly one day reads "1d, 00:00". The largest uint32_t is
// 4294967 whole seconds: 49 days leave 61367, which is 17:02:47.
INSTANTIATE_TEST_SUITE_P(Cases, FormatSongTimeTest,
                         testing::Values(std::tuple<uint32_t, std::string>{0, "00:00"}, std::tuple{59999u, "00:59"},
                                         std::tuple{205000u, "03:25"}, std::tuple{3723000u, "01:02:03"},
                                         std::tuple{86400000u, "1d, 00:00"}, std::tuple{90000000u, "1d, 01:00:00"},
                                         std::tuple{4294967295u, "49d, 17:02:47"}));

struct DotCase {
  float position;
  float length;
  int32_t first;  // dots first..last have the grey level
  int32_t last;
  float grey;
};

TEST(ProgressDotGrey, CaseTable) {
  constexpr int32_t kCount = TGLProgressBar::kDefaultElementCount;
  // With 30 dots over 30000 each dot covers 1000. Dot 15 starts at 15000 with grey 0.2 and is full
  // at 16000, so 15500 gives 0.2 + 0.8 x 0.5 = 0.6. A length of zero or less leaves every dot at
  // 0.2, whatever the position.
  const DotCase Cases[] = {
      {15000, 30000, 0, 14, 1},    {15000, 30000, 15, 29, 0.2f}, {15500, 30000, 15, 15, 0.6f},
      {15500, 30000, 16, 29, 0.2f}, {16000, 30000, 15, 15, 1},   {16000, 30000, 16, 16, 0.2f},
      {0, 0, 0, 29, 0.2f},         {500, -10, 0, 29, 0.2f},      {30000, 30000, 0, 29, 1},
  };
  for (const DotCase& Case : Cases) {
    for (int32_t Index = Case.first; Index <= Case.last; ++Index) {
      EXPECT_NEAR(ProgressDotGrey(Index, Case.position, Case.length, kCount), Case.grey, 1e-5f)
          << "position " << Case.position << " length " << Case.length << " dot " << Index;
    }
  }
}

TEST(ProgressDotGrey, TheNextDotBrightensEvenlyOverOneStep) {
  float Previous = 0;
  for (int Step = 0; Step <= 10; ++Step) {
    const float Grey = ProgressDotGrey(15, 15000 + 100.0f * static_cast<float>(Step), 30000, 30);
    // Each step is a tenth of the dot's 1000, so it adds 0.8 / 10 = 0.08.
    EXPECT_NEAR(Grey, 0.2f + 0.08f * static_cast<float>(Step), 1e-5f) << Step;
    EXPECT_GE(Grey, Previous);
    Previous = Grey;
  }
}

TEST(ProgressBar, ElementsAreRebuiltAndRecoloured) {
  TGLProgressBar Bar;
  // Must stop the test on failure, as the loop below indexes 30 elements.
  ASSERT_EQ(Bar.Elements().size(), 30u);
  EXPECT_EQ(Bar.Length(), 345);
  for (size_t Index = 0; Index < 30; ++Index) {
    const TGLProgressBar_Element& Element = *Bar.Elements()[Index];
    EXPECT_EQ(Element.Position, (TVec2f{1 + 9.0f * static_cast<float>(Index), 10}));
    EXPECT_EQ(Element.Color, (TVec4f{0.2f, 0.2f, 0.2f, 1}));
  }
  Bar.SetLength(30000);
  Bar.SetPosition(15000);
  EXPECT_EQ(Bar.Elements()[14]->Color, (TVec4f{1, 1, 1, 1}));
  EXPECT_EQ(Bar.Elements()[15]->Color, (TVec4f{0.2f, 0.2f, 0.2f, 1}));

  Bar.SetPanelOrigin({100, 200});
  Bar.SetFirstPosition({5, 6});
  // The new elements take over the length, position and origins set before, so no setter has to be
  // repeated after a change of count.
  Bar.SetElementCount(3);
  ASSERT_EQ(Bar.Elements().size(), 3u);
  // Three dots of 10000 each: the position lies halfway below the second's threshold.
  EXPECT_EQ(Bar.Elements()[0]->Color.x, 1);
  EXPECT_NEAR(Bar.Elements()[1]->Color.x, 0.6f, 1e-5f);
  EXPECT_NEAR(Bar.Elements()[2]->Color.x, 0.2f, 1e-5f);
  // Dots stand 9 apart from the first position: 5 + 2 x 9 = 23.
  EXPECT_EQ(Bar.Elements()[2]->Position, (TVec2f{23, 6}));
  EXPECT_EQ(Bar.Elements()[2]->PanelOrigin, (TVec2f{100, 200}));
  // A negative count gives an empty bar.
  Bar.SetElementCount(-4);
  EXPECT_TRUE(Bar.Elements().empty());
}

TEST(IngamePlayList, StartsClosedWithTheBarsDefaults) {
  TQorIngame_PlayList Display;
  EXPECT_EQ(Display.PanelState, TQorIngame_PlayList::Closed);
  EXPECT_EQ(Display.PanelOffset, 20);
  EXPECT_EQ(Display.SongTitle->State, TGLSongTitle::Done);
  EXPECT_EQ(Display.SongTitle->Offset, (TVec2f{10, 1}));
  EXPECT_TRUE(Display.Enabled);
  EXPECT_FALSE(Display.SongShown);
  EXPECT_EQ(Display.ShownStream(), nullptr);
}

TEST(IngamePlayList, TheTitleNamesTheCurrentEntryOrNone) {
  TQorIngame_PlayList Display;
  TQorSound_StreamEntry Stream;
  Stream.Playlist->AddEntry("a.wav", "First");
  Stream.Playlist->AddEntry("b.wav", "Second");
  Display.CurrentTime = 4;
  // The index counts from 0 and the title from 1, so entry 1 shows as "2.".
  Stream.CurrentEntry = 1;
  Display.SongStarted(Stream);
  EXPECT_EQ(Display.SongTitle->Text, "2. Second");
  EXPECT_EQ(Display.SongTitle->State, TGLSongTitle::Waiting);
  // One more than the CurrentTime of 4 set above; the panel gets the same start.
  EXPECT_EQ(Display.SongTitle->StateTime, 5);
  EXPECT_EQ(Display.PanelState, TQorIngame_PlayList::Opening);
  EXPECT_EQ(Display.PanelStateTime, 5);
  EXPECT_EQ(Display.ShownStreamId, Stream.Id());
  EXPECT_TRUE(Display.SongShown);
  // No sound engine: the length reads 0.
  EXPECT_EQ(Display.ProgressBar->Length(), 0);

  // Without a current entry the same numbering gives -1 + 1 = 0, followed by an empty name.
  Stream.CurrentEntry = -1;
  Display.SongStarted(Stream);
  EXPECT_EQ(Display.SongTitle->Text, "0. ");

  Display.SongStopped(Stream);
  EXPECT_EQ(Display.SongTitle->State, TGLSongTitle::Done);
  EXPECT_FALSE(Display.SongShown);
  EXPECT_EQ(Display.ProgressBar->Position(), 0);
}

}  // namespace
}  // namespace qorvex
