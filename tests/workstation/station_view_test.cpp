// The station view: its two lists, the station buttons, the colours of the state column, the
// list clicks and their selection, and the buttons of the cell card.
#include "workstation/station_view.h"

#include "tests/workstation/views_fixture.h"

namespace {

using namespace lumora;
using views_test::ViewsTest;

// The fixture builds both station lists before each test, on top of the forms ViewsTest provides.
class StationViewTest : public ViewsTest {
 protected:
  StationViewTest() {
    InitStationListA();
    InitStationListB();
  }
};

// Each list has five columns with these captions and widths and 27 rows; the last row has three
// empty subitems.
TEST_F(StationViewTest, BothListsHaveFiveColumnsAnd27Rows) {
  const std::pair<const char*, int> columns[] = {
      {"", 5}, {"Инд.номер", 60}, {"Состояние", 85}, {"Неиспр.", 100}, {"", 10}};
  for (const forms::TListView* list : {&station_.LV1A, &station_.LV1B}) {
    ASSERT_EQ(list->Columns().Count(), 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(list->Columns()[i]->Caption(), columns[i].first);
      EXPECT_EQ(list->Columns()[i]->Width(), columns[i].second);
    }
    ASSERT_EQ(list->Items().Count(), 27);
    EXPECT_EQ(list->Items()[26]->SubItems().Items(), std::vector<std::string>(3, ""));
    EXPECT_TRUE(list->GridLines());
  }
}

// BitBtn2 steps the station down and BitBtn3 up, never below 1 or above 100; from 0, BitBtn2 gives
// 1. CurrentStation changes at once, but EditNUMST shows it only after a 100 ms tick.
TEST_F(StationViewTest, StationButtonsStopAtOneAndAHundred) {
  EXPECT_EQ(station_.EditNUMST.Text(), "0");
  station_.BitBtn2.Click();
  EXPECT_EQ(CurrentStation, 1);
  forms::Application().AdvanceTime(100);
  EXPECT_EQ(station_.EditNUMST.Text(), "1");
  station_.BitBtn3.Click();
  station_.BitBtn3.Click();
  EXPECT_EQ(CurrentStation, 3);
  SetCurrentStation(100);
  station_.BitBtn3.Click();
  EXPECT_EQ(CurrentStation, 100);
  station_.BitBtn2.Click();
  EXPECT_EQ(CurrentStation, 99);
  forms::Application().AdvanceTime(100);
  EXPECT_EQ(station_.EditNUMST.Text(), "99");
}

// Positions 0 to 26 are rows of LV1A and 27 onward rows of LV1B, so position 27 colours row 0 of
// LV1B; 100 and -1 are ignored. Colour state 7 leaves its row white. Only column 2 takes the state
// colour; column 3 has font 0x0000FF, while LV1B column 1 keeps the list's font colour.
TEST_F(StationViewTest, StateColumnIsColouredByPositionAndStatusColumnIsRed) {
  SetCellColorState(kCellColorConnected, 0);
  SetCellColorState(kCellColorReady, 27);
  SetCellColorState(7, 1);
  SetCellColorState(2, 100);  // outside the positions: ignored
  SetCellColorState(2, -1);
  EXPECT_EQ(station_.LV1A.DrawCell(0, 2).brush_color, 0x00FFFFu);
  EXPECT_EQ(station_.LV1A.DrawCell(1, 2).brush_color, forms::clWhite);
  EXPECT_EQ(station_.LV1B.DrawCell(0, 2).brush_color, 0x97FF97u);
  EXPECT_EQ(station_.LV1B.DrawCell(1, 2).brush_color, forms::clWhite);
  for (int column : {0, 1, 3, 4}) {
    EXPECT_EQ(station_.LV1A.DrawCell(0, column).brush_color, forms::clWhite) << column;
  }
  EXPECT_EQ(station_.LV1A.DrawCell(0, 3).font_color, 0x0000FFu);
  EXPECT_EQ(station_.LV1B.DrawCell(0, 1).font_color, station_.LV1B.FontColor());
}

// A click copies subitem 0 of the row to EditINDN. The selection is still there at 4000 ms and
// gone by 4100 ms, 41 ticks of 100 ms. A click on no item (-1) leaves the edit as it was.
TEST_F(StationViewTest, ListClickPutsTheNumberOnTheCardAndTheSelectionGoesAfter41Ticks) {
  station_.LV1B.Items()[2]->SubItems().Set(0, "030aaa");
  station_.LV1B.ClickItem(2);
  EXPECT_EQ(station_.EditINDN.Text(), "030aaa");
  forms::Application().AdvanceTime(4000);
  EXPECT_NE(station_.LV1B.Selected(), nullptr);
  forms::Application().AdvanceTime(100);
  EXPECT_EQ(station_.LV1B.Selected(), nullptr);
  EXPECT_EQ(station_.EditINDN.Text(), "030aaa");
  station_.LV1A.ClickItem(-1);
  EXPECT_EQ(station_.EditINDN.Text(), "030aaa");
}

// At width 577 each list is 278 wide, and LV1B starts at 288, 10 to the right of LV1A's width.
TEST_F(StationViewTest, ResizeSharesTheWidthBetweenTheLists) {
  station_.Resize(577, 600);
  EXPECT_EQ(station_.LV1A.Width(), 278);
  EXPECT_EQ(station_.LV1B.Width(), 278);
  EXPECT_EQ(station_.LV1B.Left(), 288);
}

// The card opens without being modal, 200 to the right of and below the main window, with the
// number in EditTN and LampCardReloadFlag set.
TEST_F(StationViewTest, ExtraParametersOpensTheLampCardBesideTheMainWindow) {
  main_.SetLeft(10);
  main_.SetTop(20);
  ASSERT_TRUE(StoreWorkerRow(0, "001aaa", 1));
  station_.EditINDN.SetText("001aaa");
  station_.BitBtn1.Click();
  EXPECT_TRUE(card_.Visible());
  EXPECT_FALSE(card_.Modal());
  EXPECT_EQ(card_.Left(), 210);
  EXPECT_EQ(card_.Top(), 220);
  EXPECT_EQ(card_.EditTN.Text(), "001aaa");
  EXPECT_TRUE(LampCardReloadFlag);

  // Two characters or more reload the card; shorter numbers (a position without a lamp)
  // blank it. Either way nothing of the worker shown before stays. A Cyrillic letter is one
  // character.
  struct Case {
    const char* number;
    bool reloads;
  };
  const std::vector<forms::TEdit*> worker_fields = {
      &card_.EditFIO,  &card_.EditZST, &card_.EditUCH,   &card_.EditBR,
      &card_.EditWTEL, &card_.EditWTN, &card_.EditNFIND, &card_.EditNCALL};
  // Each case first adds a row and fills every field, so the checks show they are cleared. "Ж"
  // takes two bytes in UTF-8 but counts as one character, so it blanks the card like "7".
  for (const Case& c : {Case{"12", true}, Case{"7", false}, Case{"Ж", false}, Case{"", false}}) {
    SCOPED_TRACE(c.number);
    LampCardReloadFlag = false;
    card_.ListView1.Items().Add();
    for (forms::TEdit* field : worker_fields) field->SetText("111");
    card_.MemoCM.SetText("запасной");
    station_.EditINDN.SetText(c.number);
    station_.BitBtn1.Click();
    EXPECT_EQ(card_.EditTN.Text(), c.number);
    EXPECT_EQ(LampCardReloadFlag, c.reloads);
    EXPECT_EQ(card_.ListView1.Items().Count(), 0);
    for (const forms::TEdit* field : worker_fields) EXPECT_EQ(field->Text(), "") << field->Name();
    EXPECT_EQ(card_.MemoCM.Text(), "");
  }
}

// BitBtn5 shows the events window 80 to the right of and 50 below the main window; BitBtn4 shows
// the log window without making it modal.
TEST_F(StationViewTest, EventsAndLogButtonsShowTheirWindows) {
  main_.SetLeft(10);
  main_.SetTop(20);
  station_.EditINDN.SetText("001aaa");
  station_.BitBtn5.Click();
  EXPECT_TRUE(sob_.Visible());
  EXPECT_EQ(sob_.Left(), 90);
  EXPECT_EQ(sob_.Top(), 70);
  station_.BitBtn4.Click();
  EXPECT_TRUE(log_.Visible());
  EXPECT_FALSE(log_.Modal());
}

}  // namespace
