// The map page "map.html" (also "map.html?Gallery"): tab pane "PageControl2" with "Change Map",
// one option per ".qMp" file of the program then the user map folder, and "Change Gallery", one
// option per entry of the gallery list (rebuilt for the page, so new files show). A POST to
// "map.html" changes the map, to "map.html?Gallery" the gallery, each only to a file that the
// server's own lookup finds (FindServerMapFile, FindServerGalleryName: the names admin clients
// are held to); the result box then stands above the form that posted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/text_encoding.h"
#include "server/http_form.h"
#include "server/multiplayer_lists.h"
#include "server/qorvex_server.h"
#include "server/web_admin_component.h"
#include "server/web_admin_frame.h"
#include "server/web_admin_pages.h"

namespace qorvex {

namespace {

constexpr const char* kMapPageName = "map.html";
constexpr const char* kGalleryQuery = "Gallery";
constexpr const char* kChangeButtons =
    "<input type=\"submit\" value=\"Change\" class=\"Button\"> "
    "<input type=\"reset\" value=\"Reset\" class=\"Button\">";

struct TMapPageOption {
  std::string Value;
  std::string Label;  // markup
  bool Selected = false;
};

// The labelled row with the selection Field.
std::string MapPageSelectionRow(const char* Label, const char* Field,
                                const std::vector<TMapPageOption>& Options) {
  std::string Markup;
  for (const TMapPageOption& Option : Options) {
    Markup += fmt::format("<option value=\"{}\"{}>{}</option>\r\n", HtmlEscape(Option.Value),
                          Option.Selected ? " selected" : "", Option.Label);
  }
  return fmt::format(
      "<table border=\"0\"><tr><td width=\"100\">{}</td><td><select name=\"{}\">\r\n{}"
      "</select></td></tr></table>",
      Label, Field, Markup);
}

std::string MapPageForm(const TWebAdminPage& Page, const char* Action, const char* Caption,
                        const char* Prompt, const std::string& Row) {
  return fmt::format("<form action=\"{}\" method=\"post\">{}", Action,
                     FormTokenInput(PageFormToken(Page))) +
         Box("Server", fmt::format("<font color=white>{}</font>", Caption), 580, 500, 80,
             fmt::format("<font color=lime>{}</font><br><br>\r\n{}", Prompt, Row), kChangeButtons) +
         "</form>\r\n";
}

// The maps the window lists, in folder order, with their headers' names and frame counts (an
// unreadable header: empty, 0).
std::vector<TMapPageOption> MapOptions(const TQorvexServer& Server) {
  TMultiplayer_MapList Maps;
  Maps.Build();
  const std::string_view Current = Server.Settings.CurrentMapFileName();
  std::vector<TMapPageOption> Options;
  for (int Index = 0; Index < Maps.Count(); ++Index) {
    const TMultiplayer_MapList_Entry& Map = *Maps.GetEntry(Index);
    Options.push_back({Map.FileName,
                       fmt::format("{}&#09({} frames)", HtmlEscape(Map.MapName), Map.FrameCount),
                       SameText1252(Map.FileName, Current)});
  }
  return Options;
}

std::vector<TMapPageOption> GalleryOptions(TQorvexServer& Server) {
  Server.BuildGalleryList();
  std::vector<TMapPageOption> Options;
  for (int Index = 0; Index < Server.GalleryList.Count(); ++Index) {
    const TMultiplayer_GalleryList_Entry& Gallery = *Server.GalleryList.GetEntry(Index);
    Options.push_back(
        {Gallery.FileName,
         fmt::format("{} ({} pictures)", HtmlEscape(Gallery.GalleryName), Gallery.PictureCount),
         SameText1252(Gallery.FileName, Server.Settings.CurrentPictures)});
  }
  return Options;
}

// A change of the map or of the gallery: found, the setting takes the name the lookup gives,
// the server announces the change and the box says when it comes; else the error box. Each box
// is followed by "<br>".
struct TMapPageChange {
  const char* What;
  const char* ChangingCaption;
  const char* NotFoundCaption;
  const char* LogStart;
  std::optional<std::string> (*Find)(std::string_view Name);
  std::string TQorvexServerSettings::*Setting;
};
constexpr TMapPageChange kMapChange{"map",
                                    "Changing the map",
                                    "Map not found",
                                    "WebAdmin: changing the map to ",
                                    FindServerMapFile,
                                    &TQorvexServerSettings::CurrentMap};
constexpr TMapPageChange kGalleryChange{"gallery",
                                        "Changing the gallery",
                                        "Gallery not found",
                                        "WebAdmin: changing gallery to ",
                                        FindServerGalleryName,
                                        &TQorvexServerSettings::CurrentPictures};

std::string ChangeResult(TWebAdminHost& Host, TQorvexServer& Server, const TMapPageChange& Change,
                         const std::string& Name) {
  const std::optional<std::string> Found = Change.Find(Name);
  if (!Found) {
    return Box("Error", Change.NotFoundCaption, 580, 500, 20,
               fmt::format("<font color=red>The {} you have selected (<b>{}</b>) could not be "
                           "found! Please select a different one!</font>",
                           Change.What, HtmlEscape(Name))) +
           "<br>";
  }
  Server.Settings.*Change.Setting = *Found;
  Host.Log(Change.LogStart + Name + " ...");
  Server.ChangeMap();
  return Box("Server", Change.ChangingCaption, 580, 500, 20,
             fmt::format("<font color=lime>The server will change the {} to <b>{}</b> in {} "
                         "sec</font>",
                         Change.What, HtmlEscape(Name), Server.MapChangeDelaySeconds())) +
         "<br>";
}

void ShowMapPage(TWebAdminHost& Host, const TWebAdminPage& Page) {
  TQorvexServer* Server = Host.GameServer();
  const std::string Query = PageQuery(Page.PageName);
  if (!Server || PageFileName(Page.PageName) != kMapPageName ||
      (!Query.empty() && Query != kGalleryQuery)) {
    ShowInnerError(Page);
    return;
  }
  std::string MapResult;
  std::string GalleryResult;
  if (Page.PostedData) {
    if (Query == kGalleryQuery) {
      GalleryResult = ChangeResult(Host, *Server, kGalleryChange,
                                   GetFormField(*Page.PostedData, "newgallery"));
    } else {
      MapResult = ChangeResult(Host, *Server, kMapChange, GetFormField(*Page.PostedData, "newmap"));
    }
  }
  const std::string MapForm =
      MapPageForm(Page, "map.html", "Change map", "Please select the map you want to change to",
                  MapPageSelectionRow("Map", "newmap", MapOptions(*Server)));
  const std::string GalleryForm =
      MapPageForm(Page, "map.html?Gallery", "Change gallery",
                  "Please select the gallery you want to change to",
                  MapPageSelectionRow("Gallery", "newgallery", GalleryOptions(*Server)));
  Page.Answer.ResponseData =
      InnerPage(Page, TabPane("PageControl2", {{"tabChangeMap", "Change Map", MapResult + MapForm},
                                               {"tabChangeGallery", "Change Gallery",
                                                GalleryResult + GalleryForm}}));
}

}  // namespace

void RegisterMapPage(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  Admin.RegisterPage(kMapPageName, [&Host](const TWebAdminPage& Page) { ShowMapPage(Host, Page); });
}

}  // namespace qorvex
