// The settings page "settings.html" (also "?Server" and "?Game"): tab pane "PageControl4" with the
// server form and the game form, each showing the running server's values. A POST to
// "settings.html" or "settings.html?Server" applies the server form, to "settings.html?Game" the
// game form: every field is checked on its own (a refused one keeps its value and adds its error
// text), then the log line, message 24 to every viewer and the result box above the form.
//
// Limits beyond the form's: the counts are decimal integers 0 to 128; ground force and game speed
// finite decimal numbers with "." (NaN or an infinity would reach every viewer's physics); the
// game password at most the 128 bytes a viewer sends at login (a longer one would lock every
// visitor out). The game password is shown in its field: it is the visitors' shared password,
// and the page goes only to the logged-in operator, uncached.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/text_trim.h"
#include "script/ini_values.h"
#include "script/number_conversion.h"
#include "server/http_form.h"
#include "server/qorvex_server.h"
#include "server/server_host.h"
#include "server/web_admin_component.h"
#include "server/web_admin_frame.h"
#include "server/web_admin_pages.h"

namespace qorvex {

namespace {

constexpr const char* kSettingsPageName = "settings.html";
constexpr const char* kServerQuery = "Server";
constexpr const char* kGameQuery = "Game";
constexpr const char* kApplyButtons =
    "<input type=\"submit\" value=\"Apply\" class=\"Button\"> "
    "<input type=\"reset\" value=\"Reset\" class=\"Button\">";
constexpr int32_t kMaxSettingsCount = 128;
constexpr std::size_t kMinServerNameChars = 3;
// The values that stand for a text that is no number.
constexpr double kInvalidGroundForce = -10000;
constexpr double kInvalidGameSpeed = -1;
constexpr double kMinGameSpeed = 1;
constexpr double kMaxGameSpeed = 10000;

// A real in the general format with up to 8 digits, "." whatever the regional settings say.
std::string FormReal(double Value) {
  return system_unit::FloatToStrF(Value, system_unit::ffGeneral, 8, 0,
                                  system_unit::TRegionalSettings{});
}

// The form's text fields: short (numbers) and long (texts).
struct TFieldSize {
  int Size;
  int MaxLength;
};
constexpr TFieldSize kShortField{5, 10};
constexpr TFieldSize kLongField{30, 200};

std::string TextField(const char* Name, TFieldSize Size, const std::string& Value) {
  return fmt::format("<input type=\"text\" name=\"{}\" size=\"{}\" maxlength=\"{}\" value=\"{}\">",
                     Name, Size.Size, Size.MaxLength, HtmlEscape(Value));
}

std::string CheckBox(const char* Name, bool Checked) {
  return fmt::format("<input type=\"checkbox\" name=\"{}\" value=\"1\"{}>", Name,
                     Checked ? " checked" : "");
}

struct TSettingsRow {
  const char* Label;
  std::string Field;
};

std::string SettingsForm(const TWebAdminPage& Page, const char* Action, const char* Caption,
                         const char* Prompt, const std::vector<TSettingsRow>& Rows) {
  std::string Table = "<table border=\"0\">";
  for (const TSettingsRow& Row : Rows) {
    Table += fmt::format("<tr><td width=\"200\">{}</td><td>{}</td></tr>\r\n", Row.Label, Row.Field);
  }
  Table += "</table>";
  return fmt::format("<form action=\"{}\" method=\"post\">{}", Action,
                     FormTokenInput(PageFormToken(Page))) +
         Box("Server", Caption, 580, 500, 20,
             fmt::format("<font color=lime>{}</font><br><br>\r\n{}", Prompt, Table), kApplyButtons) +
         "</form>\r\n";
}

std::string ServerForm(const TWebAdminPage& Page, const TQorvexServerSettings& Settings) {
  return SettingsForm(
      Page, "settings.html?Server", "Change server settings", "Enter the server settings here",
      {{"Servername", TextField("servername", kLongField, Settings.ServerName)},
       {"Max. players", TextField("maxplayers", kShortField, std::to_string(Settings.MaxPlayers))},
       {"Max. connections", TextField("maxconnections", kShortField, std::to_string(Settings.MaxConnections))},
       {"Server news", TextField("news", kLongField, Settings.News)},
       {"Nickname changeable", CheckBox("nichchange", Settings.UserCanChangeNick)},
       {"Files downloadable", CheckBox("filesdownload", Settings.FilesDownloadable)}});
}

std::string GameForm(const TWebAdminPage& Page, const TQorvexServerSettings& Settings) {
  return SettingsForm(Page, "settings.html?Game", "Change game settings",
                      "Enter the game settings here",
                      {{"Ground force", TextField("groundforce", kShortField, FormReal(Settings.GroundForce))},
                       {"Game speed", TextField("gamespeed", kShortField, FormReal(Settings.GameSpeed)) + " %"},
                       {"Game password", TextField("password", kLongField, Settings.Password)}});
}

// The result box: the errors in red (when any) above the success text.
std::string SettingsResult(const char* Caption, const std::string& Errors, const char* Success) {
  std::string Content;
  if (!Errors.empty()) Content = "<font color=red>" + Errors + "</font><br><br>";
  Content += fmt::format("<font color=lime>{}</font>", Success);
  return Box("Server", Caption, 580, 500, 20, Content, " ") + "<br>\r\n";
}

// Stores a count of 0 to 128 posted as Field; else the error text of Label.
void ApplyCount(const std::string& PostedData, const char* Field, const char* Label,
                int32_t& Setting, std::string& Errors) {
  const std::optional<int32_t> Value = ParseDecimalInteger(GetFormField(PostedData, Field));
  if (!Value) {
    Errors += fmt::format("{} must be an integer value<br>", Label);
  } else if (*Value < 0 || *Value > kMaxSettingsCount) {
    Errors += fmt::format("{} must be between 0 and {}<br>", Label, kMaxSettingsCount);
  } else {
    Setting = *Value;
  }
}

std::string ApplyServerForm(TWebAdminHost& Host, TQorvexServer& Server,
                            const std::string& PostedData) {
  TQorvexServerSettings& Settings = Server.Settings;
  std::string Errors;
  const std::string Name = Trim(GetFormField(PostedData, "servername"));
  if (Name.size() >= kMinServerNameChars) {
    Settings.ServerName = Name.substr(0, kMaxServerNameChars);
  } else {
    Errors += "The server name must have at least 3 characters<br>";
  }
  ApplyCount(PostedData, "maxplayers", "Max. players", Settings.MaxPlayers, Errors);
  ApplyCount(PostedData, "maxconnections", "Max. connections", Settings.MaxConnections, Errors);
  Settings.News = GetFormField(PostedData, "news").substr(0, kMaxServerNewsChars);
  Settings.UserCanChangeNick = GetFormField(PostedData, "nichchange") == "1";
  Settings.FilesDownloadable = GetFormField(PostedData, "filesdownload") == "1";
  Host.Log("WebAdmin: Changing the server settings ....");
  Server.SettingsChanged();
  return SettingsResult("Changing server settings", Errors, "The server settings has been updated!");
}

// The posted real, or Invalid for a text that is no finite number.
double PostedReal(const std::string& PostedData, const char* Field, double Invalid) {
  return ParseDecimalFloat(GetFormField(PostedData, Field)).value_or(Invalid);
}

std::string ApplyGameForm(TWebAdminHost& Host, TQorvexServer& Server,
                          const std::string& PostedData) {
  TQorvexServerSettings& Settings = Server.Settings;
  std::string Errors;
  const double GroundForce = PostedReal(PostedData, "groundforce", kInvalidGroundForce);
  if (GroundForce == kInvalidGroundForce) {
    Errors += "Ground force must be a valid float value<br>";
  } else {
    Settings.GroundForce = GroundForce;
  }
  const double GameSpeed = PostedReal(PostedData, "gamespeed", kInvalidGameSpeed);
  if (GameSpeed == kInvalidGameSpeed) {
    Errors += "Game speed must be a valid float value<br>";
  } else if (GameSpeed < kMinGameSpeed || GameSpeed > kMaxGameSpeed) {
    Errors += "Game speed must be between 1% and 10000%<br>";
  } else {
    Settings.GameSpeed = GameSpeed;
  }
  std::string Password = GetFormField(PostedData, "password");
  if (Password.size() > kMaxGamePasswordBytes) {
    Errors += fmt::format("Game password must have at most {} characters<br>",
                          kMaxGamePasswordBytes);
  } else {
    Settings.Password = std::move(Password);
  }
  Host.Log("WebAdmin: Changing the game settings ....");
  Server.SettingsChanged();
  return SettingsResult("Changing game settings", Errors, "The game settings has been updated!");
}

void ShowSettingsPage(TWebAdminHost& Host, const TWebAdminPage& Page) {
  TQorvexServer* Server = Host.GameServer();
  const std::string Query = PageQuery(Page.PageName);
  if (!Server || PageFileName(Page.PageName) != kSettingsPageName ||
      (!Query.empty() && Query != kServerQuery && Query != kGameQuery)) {
    ShowInnerError(Page);
    return;
  }
  std::string ServerResult;
  std::string GameResult;
  if (Page.PostedData) {
    if (Query == kGameQuery) {
      GameResult = ApplyGameForm(Host, *Server, *Page.PostedData);
    } else {
      ServerResult = ApplyServerForm(Host, *Server, *Page.PostedData);
    }
  }
  Page.Answer.ResponseData = InnerPage(
      Page, TabPane("PageControl4",
                    {{"tabServerSettings", "Server", ServerResult + ServerForm(Page, Server->Settings)},
                     {"tabGameSettings", "Game", GameResult + GameForm(Page, Server->Settings)}}));
}

}  // namespace

void RegisterSettingsPage(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  Admin.RegisterPage(kSettingsPageName,
                     [&Host](const TWebAdminPage& Page) { ShowSettingsPage(Host, Page); });
}

}  // namespace qorvex
