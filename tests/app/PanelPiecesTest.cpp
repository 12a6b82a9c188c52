// The panels' shared building pieces: caption/value rows, and the IRIG rows
// in the order of each program, with their colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Forms.h"
#include "IrigPanelRows.h"
#include "PanelRows.h"
#include "StdCtrls.h"

namespace {

// From the expectations below, the fields are: first row top, row step, caption left, caption
// width, value left, value width and control height.
constexpr PanelRows kLayout{40, 24, 16, 86, 110, 150, 17};

struct ExpectedRow {
  const char* captionName;
  const char* caption;
  const char* valueName;
};

// Top to bottom, with the control ids in the same order: caption, then value.
TEST(IrigPanelRows, EachOrderBuildsTheSameRowsTopToBottom) {
  // The captions' control names do not follow row order: Track uses Label1 yet comes last in the
  // TimeFirst order.
  const ExpectedRow time = {"Label2", "Time", "LabelTime"}, status = {"Label3", "Status", "LabelStatus"},
                    code = {"Label4", "Code", "LabelCode"}, source = {"Label5", "Source", "LabelSource"},
                    flywheel = {"Label6", "Flywheel", "LabelFlywheel"}, track = {"Label1", "Track", "LabelTrack"};
  struct Case {
    IrigRowOrder order;
    ExpectedRow rows[6];
  } cases[] = {
      {IrigRowOrder::TimeFirst, {time, status, code, source, flywheel, track}},
      {IrigRowOrder::TimeLast, {code, source, flywheel, track, time, status}},
  };
  // Each case uses a fresh form, so the control indexes 2*row and 2*row+1 count from zero.
  for (const Case& c : cases) {
    std::unique_ptr<TForm> form = CreateForm<TForm>(FormSpec());
    IrigPanelRows rows = {};
    BuildIrigRows(rows, form.get(), kLayout, c.order);
    // Six rows, each made of a caption and a value control.
    ASSERT_EQ(12, form->ControlCount());
    for (int row = 0; row < 6; ++row) {
      const ExpectedRow& expected = c.rows[row];
      TControl* caption = form->Controls(2 * row);
      TControl* value = form->Controls(2 * row + 1);
      std::string where = std::string(expected.caption) + " in row " + std::to_string(row);
      EXPECT_EQ(expected.captionName, caption->Name().str()) << where;
      EXPECT_EQ(expected.caption, caption->Caption().str()) << where;
      EXPECT_EQ(expected.valueName, value->Name().str()) << where;
      // Example: row 2 sits at 40 + 24 * 2 = 88.
      EXPECT_EQ(40 + 24 * row, caption->Top()) << where;
      EXPECT_EQ(caption->Top(), value->Top()) << where;
      EXPECT_EQ(16, caption->Left()) << where;
      EXPECT_EQ(86, caption->Width()) << where;
      EXPECT_EQ(110, value->Left()) << where;
      EXPECT_EQ(150, value->Width()) << where;
      EXPECT_EQ(17, value->Height()) << where;
      // As built, every value control is black with yellow text; painting changes only some of
      // them.
      EXPECT_EQ(clBlack, value->Color()) << where;
      EXPECT_EQ(clYellow, value->FontColor()) << where;
    }
    // The members are the controls of those names.
    EXPECT_EQ("LabelTime", rows.LabelTime->Name().str());
    EXPECT_EQ("Track", rows.Label1->Caption().str());
    EXPECT_EQ("LabelFlywheel", rows.LabelFlywheel->Name().str());
  }
}

// Painting gives the captions the panel and label colours and the Time and Status readings the
// panel and value colours; the four setup fields keep the black and yellow they were built with.
TEST(IrigPanelRows, PaintingKeepsTheSetupFieldsBlack) {
  std::unique_ptr<TForm> form = CreateForm<TForm>(FormSpec());
  IrigPanelRows rows = {};
  BuildIrigRows(rows, form.get(), kLayout, IrigRowOrder::TimeFirst);
  const TColor panel = clNavy, value = clLime, label = clWhite;
  PaintIrigRows(rows, panel, value, label);
  for (TLabel* caption : {rows.Label1, rows.Label2, rows.Label3, rows.Label4, rows.Label5, rows.Label6}) {
    EXPECT_EQ(panel, caption->Color()) << caption->Name().str();
    EXPECT_EQ(label, caption->FontColor()) << caption->Name().str();
  }
  for (TLabel* reading : {rows.LabelTime, rows.LabelStatus}) {
    EXPECT_EQ(panel, reading->Color()) << reading->Name().str();
    EXPECT_EQ(value, reading->FontColor()) << reading->Name().str();
  }
  for (TLabel* field : {rows.LabelCode, rows.LabelSource, rows.LabelFlywheel, rows.LabelTrack}) {
    EXPECT_EQ(clBlack, field->Color()) << field->Name().str();
    EXPECT_EQ(clYellow, field->FontColor()) << field->Name().str();
  }
}

TEST(PanelRows, AddCreatesTheCaptionOfItsKindAndTheValue) {
  std::unique_ptr<TForm> form = CreateForm<TForm>(FormSpec());
  constexpr PanelRows rows{22, 18, 8, 96, 108, 108, 15};
  // The template argument picks the caption's class; the value is a TLabel, as the checks show.
  auto [caption, value] = rows.Add<TStaticText>(form.get(), 3, "StaticText49", "Loop Width", "LabelBw");
  EXPECT_STREQ("TStaticText", caption->ClassName());
  EXPECT_EQ("Loop Width", caption->Caption().str());
  EXPECT_EQ(8, caption->Left());
  // Row 3 sits at 22 + 3 * 18 = 76.
  EXPECT_EQ(22 + 3 * 18, caption->Top());
  EXPECT_EQ(96, caption->Width());
  // The last layout field also sets the caption's height.
  EXPECT_EQ(15, caption->Height());
  EXPECT_STREQ("TLabel", value->ClassName());
  EXPECT_EQ("LabelBw", value->Name().str());
  EXPECT_EQ(108, value->Left());
  EXPECT_EQ(caption->Top(), value->Top());
}

}  // namespace
