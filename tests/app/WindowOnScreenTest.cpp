// Stored window places: kept wherever the title bar can be taken hold of,
// moved onto the work area where it cannot.
#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"
#include "WindowOnScreen.h"

namespace {

TEST(ReachablePlace, KeepsReachablePlacesAndMovesTheOthersOntoTheWorkArea) {
  // A 1280 x 1024 monitor whose task bar takes the bottom 40 rows; a
  // 300 x 200 window whose title bar is 292 x 20 pixels under a 4-pixel frame.
  const RECT work = {0, 0, 1280, 984};
  struct Case {
    int left, top;
    POINT expected;
  } cases[] = {
      {100, 100, {100, 100}},             // on screen
      {-240, 10, {-240, 10}},             // 56 pixels of the title bar on screen
      {-250, 10, {0, 10}},                // 46: too few to take hold of
      {1200, 300, {1200, 300}},           // off on the right, 76 pixels left
      {1240, 300, {980, 300}},            // 36 pixels
      {100, -10, {100, -10}},             // 14 of the 20 rows below the top
      {100, -20, {100, 0}},               // 4 rows
      {100, 970, {100, 970}},             // 10 rows above the task bar
      {100, 975, {100, 784}},             // 5 rows
      {-32768, -32768, {0, 0}},           // hand edits, unplugged monitors
      {32767, 32767, {980, 784}},
      {-32768, 32767, {0, 784}},
      {5000, 20, {980, 20}},              // only the stray coordinate moves
  };
  for (const Case& c : cases) {
    RECT window = {c.left, c.top, c.left + 300, c.top + 200};
    RECT bar = {c.left + 4, c.top + 4, c.left + 296, c.top + 24};
    POINT place = ReachablePlace(window, bar, work);
    EXPECT_EQ(c.expected.x, place.x) << c.left << "," << c.top;
    EXPECT_EQ(c.expected.y, place.y) << c.left << "," << c.top;
  }
}

TEST(ReachablePlace, AWindowLargerThanTheWorkAreaShowsItsTitleBar) {
  const RECT work = {-1920, 0, 0, 1040};  // a monitor left of the main one
  RECT window = {4000, -3000, 6000, -1800};
  RECT bar = {4008, -2992, 5992, -2970};
  POINT place = ReachablePlace(window, bar, work);
  EXPECT_EQ(-1920, place.x);
  EXPECT_EQ(0, place.y);
}

// A window made as the programs make theirs: a tool window, not yet shown.
class PlacedForm : public ::testing::Test {
 protected:
  PlacedForm() {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    POINT origin = {0, 0};
    GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
    work = info.rcWork;
  }
  RECT Rect() const {
    RECT r = {};
    GetWindowRect(form->Handle(), &r);
    return r;
  }
  std::unique_ptr<TForm> form = CreateForm<TForm>(FormSpec().Caption("Placed").ClientSize(310, 30).Border(bsToolWindow));
  RECT work = {};
};

TEST_F(PlacedForm, AStoredPlaceOffTheDesktopComesOntoTheWorkArea) {
  const POINT stored[] = {{-32768, 32767}, {32767, -32768}, {2147483647, -2147483647 - 1}};
  for (POINT place : stored) {
    PlaceWindowOnScreen(*form, place.x, place.y);
    RECT r = Rect();
    EXPECT_GE(r.left, work.left) << place.x << "," << place.y;
    EXPECT_GE(r.top, work.top) << place.x << "," << place.y;
    EXPECT_LE(r.right, work.right) << place.x << "," << place.y;
    EXPECT_LE(r.bottom, work.bottom) << place.x << "," << place.y;
    EXPECT_EQ(r.left, form->Left());
    EXPECT_EQ(r.top, form->Top());
  }
}

TEST_F(PlacedForm, AStoredPlaceWithAReachableTitleBarStaysExactly) {
  const POINT stored[] = {{120, 140}, {-100, 50}, {work.right - 100, 300}, {200, -5}};
  for (POINT place : stored) {
    PlaceWindowOnScreen(*form, place.x, place.y);
    RECT r = Rect();
    EXPECT_EQ(place.x, r.left);
    EXPECT_EQ(place.y, r.top);
  }
}

}  // namespace
