/*
 * Checks the table that ties each text key to a global variable and its English default. Writing
 * to a variable changes what the table shows, because a row holds a pointer to it, and
 * ResetLanguageTexts puts the defaults back. The tests cover the keys, the position of chosen rows
 * and that link.
 */
#include "core/language_texts.h"

#include <gtest/gtest.h>

#include <set>

namespace qorvex {
namespace {

class LanguageTextsTest : public ::testing::Test {
 protected:
  // The texts are globals shared by all tests in the program, so a changed one would otherwise
  // leak into the next test.
  void TearDown() override { ResetLanguageTexts(); }
};

TEST_F(LanguageTextsTest, KeysAreUniqueAndNamed) {
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < LanguageTexts().size(); ++i) {
    const TLanguageText& text = LanguageTexts()[i];
    EXPECT_TRUE(keys.insert(text.Key).second) << text.Key;
    // Both prefixes are 9 characters long, which is why one substr serves for either. The file
    // names must stay in the first two rows.
    EXPECT_EQ(text.Key.substr(0, 9), i < 2 ? "Qor_File_" : "Qor_Text_") << text.Key;
    EXPECT_EQ(*text.Text, text.English) << text.Key;
    EXPECT_FALSE(text.English.empty()) << text.Key;
  }
}

// Rows spread over the table, as they stand at their numbers.
struct AnchorRow {
  // The lookup subtracts one, so row 41 here is index 40, the row used in the last test.
  std::size_t number;  // from 1
  std::string_view key;
  std::string_view english;
};

class AnchorRows : public ::testing::TestWithParam<AnchorRow> {};

TEST_P(AnchorRows, StandAtTheirPlace) {
  const TLanguageText& text = LanguageTexts()[GetParam().number - 1];
  EXPECT_EQ(text.Key, GetParam().key);
  EXPECT_EQ(text.English, GetParam().english);
}

// Inserting or removing a row shifts the later ones and fails these checks. Texts are compared
// byte for byte, down to the blank that ends row 27.
INSTANTIATE_TEST_SUITE_P(
    Table, AnchorRows,
    ::testing::Values(
        AnchorRow{1, "Qor_File_Bots_ConfigFile", "Bots.ini"},
        AnchorRow{2, "Qor_File_Bots_BotChatFile", "BotChat_en.txt"},
        AnchorRow{27, "Qor_Text_Errors_Client_CouldNotConnect",
                  "A connection problem has occured. "},
        AnchorRow{41, "Qor_Text_Menu_MainMenu", "MAIN MENU"},
        AnchorRow{49, "Qor_Text_Menu_Report_Confirm",
                  "The report has been created. It was saved in the folder \"data\\config\". "
                  "File name: \"%s\""},
        AnchorRow{192, "Qor_Text_Menu_Options_Input_Keys_VK_SEPARATOR", "Seperator"},
        AnchorRow{320, "Qor_Text_Menu_Loggy_Players_Title_Status", "Status"},
        AnchorRow{329, "Qor_Text_Menu_SinglePlayer_Galleries_NoCategory", "no gategory"},
        AnchorRow{416, "Qor_Text_Game_Mulit_NewClient", "New client connected"},
        AnchorRow{420, "Qor_Text_Game_NoPictureComment", "[no comment added]"}));

TEST_F(LanguageTextsTest, TableRowsReachTheNamedVariables) {
  EXPECT_EQ(LanguageTexts()[40].Text, &Qor_Text_Menu_MainMenu);
  // Assigns through the variable and reads through the table, which proves that both reach one
  // string and not two equal copies.
  Qor_Text_Menu_MainMenu = "HAUPTMEN\xDC";
  EXPECT_EQ(*LanguageTexts()[40].Text, "HAUPTMEN\xDC");
  ResetLanguageTexts();
  EXPECT_EQ(Qor_Text_Menu_MainMenu, "MAIN MENU");
}

}  // namespace
}  // namespace qorvex
