// The tray icon model: visibility and its errors, the hint, the icon messages with restoring and
// popping up, the animation, the borrowed icon list and menu, the after-load rules.
#include "serverui/tray_icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_tray_backend.h"

namespace qorvex {
namespace {

// A one-pixel icon whose red value tells it apart.
Picture Icon(uint8_t Red) { return {1, 1, PixelFormat::Rgb8, {Red, 0, 0}}; }

// Stands in for the application's window and writes each request down as text. The message tests
// append their event handlers' texts to the same Calls list, so one comparison shows the order
// between owner calls and events.
class RecordingOwner : public TTrayIconOwner {
 public:
  void MinimizeApplication() override { Calls.push_back("minimize"); }
  void RestoreApplication() override { Calls.push_back("restore"); }
  // The menu itself is not recorded, just the position, so "popup 7,9" means the menu was asked
  // for at X 7, Y 9.
  void PopupMenu(TTrayPopupMenu&, int X, int Y) override {
    Calls.push_back("popup " + std::to_string(X) + "," + std::to_string(Y));
  }
  // Red 200 is used by none of the icon lists in these tests, so a 200 in the backend means that
  // the application's icon is shown.
  Picture ApplicationIcon() const override { return Icon(200); }
  std::vector<std::string> Calls;
};

class TrayIconTest : public ::testing::Test {
 protected:
  TrayIconTest() { Tray = std::make_unique<TTrayIcon>(&Backend, Owner); }
  test::FakeTrayBackend Backend;
  RecordingOwner Owner;
  // Declared last so that it is destroyed first: the tray icon works on Backend and Owner, and
  // both must still exist while its destructor runs. A test may also reset it early.
  std::unique_ptr<TTrayIcon> Tray;
};

// A new tray icon is hidden, restores on a double click and pops up on no message. With no icon
// list set, CurrentIcon falls back to the owner's icon, recognised by its red value of 200.
TEST_F(TrayIconTest, DefaultsAndTheApplicationsIcon) {
  EXPECT_FALSE(Tray->Visible());
  EXPECT_EQ(Tray->RestoreOn, TTrayIconMessage::imDoubleClick);
  EXPECT_EQ(Tray->PopupMenuOn, TTrayIconMessage::imNone);
  EXPECT_EQ(Tray->AnimateInterval(), 1000);
  EXPECT_EQ(Tray->IconIndex(), 0);
  EXPECT_FALSE(Tray->Animate());
  EXPECT_EQ(Tray->Handle(), &Backend);
  EXPECT_EQ(Tray->CurrentIcon().pixels[0], 200);
  // Pins the number itself, so adding or removing an enumerator before imNone fails here.
  EXPECT_EQ(static_cast<int>(TTrayIconMessage::imNone), 8);
}

// Hide follows the visibility in both directions: showing the icon sets it and hiding the icon
// clears it. The hint set beforehand must already be in the data given to the backend when the
// icon is added.
TEST_F(TrayIconTest, VisibleAddsAndDeletesTheIconAndSetsHide) {
  Tray->SetHint("Qorvex Server");
  Tray->SetVisible(true);
  EXPECT_TRUE(Tray->Hide);
  EXPECT_TRUE(Backend.Shown);
  EXPECT_EQ(Backend.Last.Tip, "Qorvex Server");
  EXPECT_EQ(Backend.Last.Icon->pixels[0], 200);
  Tray->SetVisible(false);
  EXPECT_FALSE(Tray->Hide);
  EXPECT_FALSE(Backend.Shown);
}

// A backend that refuses makes SetVisible throw, with one text for adding and another for
// deleting. After a refused add the tray icon still counts as hidden, so the same call can be
// tried again.
TEST_F(TrayIconTest, RefusalsRaiseThePartsTexts) {
  Backend.RefuseAdd = true;
  try {
    Tray->SetVisible(true);
    // Reached when SetVisible did not throw. FAIL records the failure and leaves the test
    // function, so the checks below do not run on a wrong state.
    FAIL() << "no error";
  } catch (const ETrayIconError& Error) {
    EXPECT_STREQ(Error.what(), "Cannot Create System Shell Notification Icon");
  }
  EXPECT_FALSE(Tray->Visible());
  Backend.RefuseAdd = false;
  Tray->SetVisible(true);
  Backend.RefuseDelete = true;
  try {
    Tray->SetVisible(false);
    FAIL() << "no error";
  } catch (const ETrayIconError& Error) {
    EXPECT_STREQ(Error.what(), "Cannot Remove System Shell Notification Icon");
  }
  // Deleting is allowed again before the fixture destroys the tray icon.
  Backend.RefuseDelete = false;
}

// A tray icon without a backend can still be built and can hold its hint, but showing it throws
// and leaves Hide false. Code that may run without a tray must expect that exception from
// SetVisible(true).
TEST(TrayIconWithoutHost, VisibleFailsAndHandleIsNil) {
  RecordingOwner Owner;
  TTrayIcon Tray(nullptr, Owner);
  EXPECT_EQ(Tray.Handle(), nullptr);
  EXPECT_THROW(Tray.SetVisible(true), ETrayIconError);
  EXPECT_FALSE(Tray.Hide);
  Tray.SetAnimate(true);  // no timer to run: nothing happens
  Tray.SetHint("still taken");
  EXPECT_EQ(Tray.Hint(), "still taken");
}

// The limit is 63 bytes: a hint of 63 is taken, while one of 64 is ignored as a whole, not cut,
// and the former hint stays. An empty hint is accepted and switches the tip off in the backend's
// data.
TEST_F(TrayIconTest, HintBelowSixtyFourBytesIsTakenAndEmptyClearsTheTip) {
  Tray->SetVisible(true);
  Tray->SetHint(std::string(63, 'a'));
  EXPECT_TRUE(Tray->HasTip());
  EXPECT_EQ(Backend.Last.Tip, std::string(63, 'a'));
  Tray->SetHint(std::string(64, 'b'));
  EXPECT_EQ(Tray->Hint(), std::string(63, 'a'));
  // Empties the log so that a call found in it can come just from setting the same hint again.
  Backend.Calls.clear();
  Tray->SetHint(std::string(63, 'a'));
  EXPECT_TRUE(Backend.Calls.empty()) << "an unchanged hint is no update";
  Tray->SetHint("");
  EXPECT_FALSE(Tray->HasTip());
  EXPECT_FALSE(Backend.Last.HasTip);
}

// Each icon message with the events it raises, restoring (RestoreOn) and popping up
// (PopupMenuOn) as the tray icon's message table has them.
struct MessageCase {
  // Becomes the last part of the test's name, so it must be unique in the list and made of letters
  // and digits.
  const char* Name;
  TTrayMessage Message;
  TTrayIconMessage RestoreOn;
  TTrayIconMessage PopupOn;
  // The texts from the owner and the event handlers in the order they must occur. A missing entry,
  // an extra one or a swapped pair fails the case.
  std::vector<std::string> Expected;
};

// Joins the tray fixture with the parameter, so each case starts with a fresh backend, owner and
// tray icon.
class TrayMessageTest : public TrayIconTest, public ::testing::WithParamInterface<MessageCase> {};

// Hooks up every mouse event, sends one message and compares the whole sequence. All handlers are
// assigned because a handler's presence can matter: a click restores the window just when OnClick
// is set.
TEST_P(TrayMessageTest, RaisesEventsAndActs) {
  const MessageCase& Case = GetParam();
  TTrayPopupMenu Menu;
  Tray->SetPopupMenu(&Menu);
  Tray->RestoreOn = Case.RestoreOn;
  Tray->PopupMenuOn = Case.PopupOn;
  std::vector<std::string>& Calls = Owner.Calls;
  // Writes the button as its number: in the cases below 0 comes from the left button's messages, 1
  // from the right's and 2 from the middle's.
  const auto Button = [](TMouseButton B) { return std::to_string(static_cast<int>(B)); };
  Tray->OnClick = [&](TTrayIcon&) { Calls.push_back("click"); };
  Tray->OnDblClick = [&](TTrayIcon&) { Calls.push_back("double"); };
  // Text of the form "down button shift X,Y", so the position and the shift state passed on are
  // both checked.
  Tray->OnMouseDown = [&](TTrayIcon&, TMouseButton B, TShiftState S, int X, int Y) {
    Calls.push_back("down " + Button(B) + " " + std::to_string(S) + " " + std::to_string(X) + "," +
                    std::to_string(Y));
  };
  // Leaves the position out, so the "up" cases check the button and the shift state alone.
  Tray->OnMouseUp = [&](TTrayIcon&, TMouseButton B, TShiftState S, int, int) {
    Calls.push_back("up " + Button(B) + " " + std::to_string(S));
  };
  Tray->OnMouseMove = [&](TTrayIcon&, TShiftState, int X, int) {
    Calls.push_back("move " + std::to_string(X));
  };
  // The position 7,9 and ssShift are the same for every case. ssShift shows as 1 in the "up"
  // texts; a left press adds 8 to it, giving "down 0 9 7,9", and a right press adds 16, giving 17.
  // A middle press adds nothing and stays at 1.
  Tray->HandleTrayMessage(Case.Message, 7, 9, ssShift);
  EXPECT_EQ(Calls, Case.Expected);
}

using M = TTrayMessage;
using I = TTrayIconMessage;
// Restoring comes before the event of the same message, as in "restore", "click", "up 0 1".
// Popping up differs by setting: imLeftClickUp and imRightClickUp open the menu after OnMouseUp,
// but imMouseUp opens it before, giving "popup 7,9" and then "up 2 1". Swapping these steps in
// HandleTrayMessage breaks the cases. imDoubleClick answers to the left and the right button,
// while imLeftDoubleClick ignores the right one.
INSTANTIATE_TEST_SUITE_P(
    Messages, TrayMessageTest,
    ::testing::Values(
        MessageCase{"Move", M::MouseMove, I::imNone, I::imNone, {"move 7"}},
        MessageCase{"LeftDown", M::LeftDown, I::imNone, I::imNone, {"down 0 9 7,9"}},
        MessageCase{"LeftDownRestores",
                    M::LeftDown,
                    I::imMouseDown,
                    I::imNone,
                    {"restore", "down 0 9 7,9"}},
        MessageCase{"LeftUp", M::LeftUp, I::imNone, I::imNone, {"click", "up 0 1"}},
        MessageCase{"LeftUpPopsUp",
                    M::LeftUp,
                    I::imNone,
                    I::imLeftClickUp,
                    {"click", "up 0 1", "popup 7,9"}},
        MessageCase{"ClickRestoresBeforeOnClick",
                    M::LeftUp,
                    I::imClick,
                    I::imNone,
                    {"restore", "click", "up 0 1"}},
        MessageCase{"LeftDoubleRestores",
                    M::LeftDoubleClick,
                    I::imDoubleClick,
                    I::imNone,
                    {"restore", "double"}},
        MessageCase{"RightDoubleRestores",
                    M::RightDoubleClick,
                    I::imDoubleClick,
                    I::imNone,
                    {"restore", "double"}},
        MessageCase{
            "LeftDoubleOnly", M::RightDoubleClick, I::imLeftDoubleClick, I::imNone, {"double"}},
        MessageCase{"RightDown", M::RightDown, I::imNone, I::imNone, {"down 1 17 7,9"}},
        MessageCase{
            "RightUpPopsUp", M::RightUp, I::imNone, I::imRightClickUp, {"up 1 1", "popup 7,9"}},
        MessageCase{
            "RightUpOnlyOnUp", M::RightDown, I::imNone, I::imRightClickUp, {"down 1 17 7,9"}},
        MessageCase{
            "LeftUpIsNotRightUp", M::LeftUp, I::imNone, I::imRightClickUp, {"click", "up 0 1"}},
        MessageCase{"MouseUpPopsUp", M::MiddleUp, I::imNone, I::imMouseUp, {"popup 7,9", "up 2 1"}},
        MessageCase{"MiddleDown", M::MiddleDown, I::imNone, I::imNone, {"down 2 1 7,9"}},
        MessageCase{"MiddleDouble", M::MiddleDoubleClick, I::imNone, I::imNone, {"double"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Counterpart of ClickRestoresBeforeOnClick: the settings are the same, but with no OnClick
// handler the release is not treated as a click, so the window is not restored either.
TEST_F(TrayIconTest, ClickWithoutOnClickIsNoClick) {
  Tray->RestoreOn = TTrayIconMessage::imClick;
  Tray->HandleTrayMessage(TTrayMessage::LeftUp, 0, 0, 0);
  EXPECT_TRUE(Owner.Calls.empty());
}

// Calling the methods directly does both halves of the work: the owner is told to act and the
// matching event is raised once.
TEST_F(TrayIconTest, MinimizeAndRestoreReachTheWindowAndTheirEvents) {
  int Minimized = 0, Restored = 0;
  Tray->OnMinimize = [&](TTrayIcon&) { ++Minimized; };
  Tray->OnRestore = [&](TTrayIcon&) { ++Restored; };
  Tray->Minimize();
  Tray->Restore();
  EXPECT_EQ(Owner.Calls, (std::vector<std::string>{"minimize", "restore"}));
  EXPECT_EQ(Minimized, 1);
  EXPECT_EQ(Restored, 1);
}

// ShowPopup takes no position, so it uses the one from the last tray message. OnPopup runs once as
// the menu opens, which gives its handler the chance to bring the items up to date.
TEST_F(TrayIconTest, PopupEvaluatesTheMenuAsItOpens) {
  TTrayPopupMenu Menu;
  int Opened = 0;
  Menu.OnPopup = [&] { ++Opened; };
  // With no menu set this returns without calling the owner; the owner's log further down holds a
  // single popup.
  Tray->ShowPopup();
  EXPECT_EQ(Opened, 0) << "no menu, nothing";
  Tray->SetPopupMenu(&Menu);
  // Sent just to store the position 3,4 for the ShowPopup below; imNone is still set, so the move
  // opens nothing itself.
  Tray->HandleTrayMessage(TTrayMessage::MouseMove, 3, 4, 0);
  Tray->ShowPopup();
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(Owner.Calls, std::vector<std::string>{"popup 3,4"});
}

// Three icons with red values 10, 11 and 12 are stepped through by hand. Four ticks are one more
// than the list holds, so the wrap from index 2 back to 0 is covered.
TEST_F(TrayIconTest, ThreeIconsAnimateInTurn) {
  TTrayIconList Icons;
  Icons.Images = {Icon(10), Icon(11), Icon(12)};
  Tray->SetVisible(true);
  Tray->SetIcons(&Icons);
  int Animated = 0;
  Tray->OnAnimate = [&](TTrayIcon&) { ++Animated; };
  Tray->SetAnimateInterval(250);
  Tray->SetAnimate(true);
  ASSERT_TRUE(Backend.TimerRunning());
  // The interval was set before animating, so the timer must start with 250 and not with the
  // default of 1000.
  EXPECT_EQ(Backend.Calls.back(), "start 250");
  std::vector<int> Indexes{Tray->IconIndex()};
  std::vector<int> Shown;
  // From index 0 the ticks lead to 1, 2, 0 and 1, showing 11, 12, 10 and 11. The index is noted
  // once before the loop, hence five indexes against four shown icons.
  for (int Tick = 0; Tick < 4; ++Tick) {
    Backend.Tick();
    Indexes.push_back(Tray->IconIndex());
    Shown.push_back(Backend.Last.Icon->pixels[0]);
  }
  EXPECT_EQ(Indexes, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(Shown, (std::vector<int>{11, 12, 10, 11}));
  EXPECT_EQ(Animated, 4);
  Tray->SetAnimate(false);
  EXPECT_FALSE(Backend.TimerRunning());
}

// Outside loading, switching the animation on without an icon list is dropped at once: the
// property reads false and no timer starts.
TEST_F(TrayIconTest, AnimateWithoutIconsIsNotKept) {
  Tray->SetAnimate(true);
  EXPECT_FALSE(Tray->Animate());
  EXPECT_FALSE(Backend.TimerRunning());
}

// The tray icon borrows its list and menu, and either may be freed first. Their destructors must
// make it drop its pointers, and losing the list must also stop the timer, or the next tick would
// step through freed icons.
TEST_F(TrayIconTest, FreedIconListAndMenuAreForgotten) {
  auto Icons = std::make_unique<TTrayIconList>();
  Icons->Images = {Icon(1), Icon(2)};
  auto Menu = std::make_unique<TTrayPopupMenu>();
  Tray->SetIcons(Icons.get());
  Tray->SetAnimate(true);
  Tray->SetPopupMenu(Menu.get());
  Icons.reset();
  Menu.reset();
  EXPECT_EQ(Tray->Icons(), nullptr);
  EXPECT_EQ(Tray->PopupMenu(), nullptr);
  EXPECT_FALSE(Backend.TimerRunning()) << "no icons to animate";
  // Both calls now meet null pointers and have to return quietly, with no popup reaching the
  // owner.
  Tray->ShowPopup();
  Tray->NextIcon();
  EXPECT_TRUE(Owner.Calls.empty());
}

// The opposite order of destruction: the tray icon goes first and has to sign itself off from the
// list. There is no value to compare; the test passes when Icons is destroyed at the end of the
// scope without trouble.
TEST_F(TrayIconTest, AListOutlivingTheTrayIconKeepsNoDanglingUser) {
  TTrayIconList Icons;
  Tray->SetIcons(&Icons);
  Tray.reset();  // Icons' destructor must not reach the freed tray icon
  SUCCEED();
}

// While loading, properties may arrive in any order, so Animate is stored even though the list is
// set later. Loaded then settles the result: the list exists, so the timer runs, and index 2 shows
// the icon with red 12.
TEST_F(TrayIconTest, AfterLoadWithIconsTheTimerFollowsAnimateAndTheIndexedIconShows) {
  TTrayIconList Icons;
  Icons.Images = {Icon(10), Icon(11), Icon(12)};
  Tray->SetVisible(true);
  Tray->BeginLoading();
  Tray->SetAnimate(true);  // stored while loading, without icons
  Tray->SetIconIndex(2);
  Tray->SetIcons(&Icons);
  Tray->Loaded();
  EXPECT_TRUE(Tray->Animate());
  EXPECT_TRUE(Backend.TimerRunning());
  EXPECT_EQ(Backend.Last.Icon->pixels[0], 12);
}

// The other outcome of Loaded: Animate was stored while loading, but no list arrived, so it is
// cleared and the timer stays off.
TEST_F(TrayIconTest, AfterLoadWithoutIconsAnimateIsClearedAndTheApplicationsIconShows) {
  TTrayIconList Icons;
  Icons.Images = {Icon(10)};
  Tray->SetIcons(&Icons);
  Tray->SetIconIndex(0);
  Tray->SetIcons(nullptr);
  Tray->SetVisible(true);
  // Taking the list away does not change the icon already chosen: 10 is still shown here. It is
  // Loaded that falls back to the application's icon, 200.
  EXPECT_EQ(Backend.Last.Icon->pixels[0], 10);
  Tray->BeginLoading();
  Tray->SetAnimate(true);
  Tray->Loaded();
  EXPECT_FALSE(Tray->Animate());
  EXPECT_FALSE(Backend.TimerRunning());
  EXPECT_EQ(Backend.Last.Icon->pixels[0], 200);
}

// The end of a session comes in two messages. The query leaves the icon alone; EndSession itself
// removes it and makes the tray icon hidden.
TEST_F(TrayIconTest, CreateAndDestroyEventsAndTheEndOfTheSession) {
  int Created = 0, Destroyed = 0;
  {
    // The handler is passed to the constructor because the creation event is raised while
    // constructing, before a caller could assign it.
    TTrayIcon Other(&Backend, Owner, [&](TTrayIcon&) { ++Created; });
    Other.OnDestroy = [&](TTrayIcon&) { ++Destroyed; };
    Other.SetVisible(true);
    Other.HandleTrayMessage(TTrayMessage::QueryEndSession, 0, 0, 0);
    EXPECT_TRUE(Backend.Shown);
    Other.HandleTrayMessage(TTrayMessage::EndSession, 0, 0, 0);
    EXPECT_FALSE(Backend.Shown);
    EXPECT_FALSE(Other.Visible());
    // Clears the log just before the scope ends, so what it holds afterwards comes from the
    // destructor. That one must still raise OnDestroy but must not delete the icon a second time.
    Backend.Calls.clear();
  }
  EXPECT_EQ(Created, 1);
  EXPECT_EQ(Destroyed, 1);
  EXPECT_TRUE(Backend.Calls.empty()) << "the icon was deleted at the session's end already";
}

}  // namespace
}  // namespace qorvex
