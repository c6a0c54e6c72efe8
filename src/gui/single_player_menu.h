#pragma once
// TMenuManager_SinglePlayer: where a visit without a server begins. The page window holds three
// tabs over three sub-pages (gallery, map, advanced options), each in a root of its own of which
// one is visible, and "Cancel" (wired by the menu manager) and "Start".
//
// The gallery and map sub-pages fill their lists from the list threads (list_scan.h): rows reach
// the page through the process's main-thread queue, in order; the loading label shows and Refresh
// is disabled until the scan ends. Rows are read defensively, since scripts reach these list
// views: a missing sub-item reads as empty.
//
// Start checks the choice and the options, prepares the engine and posts the map load to the
// main-thread queue, which the main window drains outside every GUI dispatch and script run;
// when no level is loaded afterwards, the page window is enabled again and the progress dialog
// hidden.
//
// Ownership: the sub-pages belong to the page, the controls to the GUI tree. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gui/list_scan.h"
#include "gui/menu_manager_base.h"
#include "platform/main_thread_queue.h"

namespace qorvex {

class TMenuManager_SinglePlayer;
class TRandomGenerator;

// The text of sub-item Index of Item; empty when the item has no such entry.
std::string SubItemText(const TDGL_Framework_ListItem& Item, int32_t Index);

// A list sub-page's scan state: while Loading the label shows and Refresh is disabled; the list
// view shows when it ends.
void ShowListLoading(TDGL_Framework_ListView& List, TDGL_Framework_Button& Refresh, TDGL_Framework_Label& Label,
                     bool Loading);

// The scan of a list sub-page on the process's main-thread queue: its rows go to AddRow, its end
// to ScanFinished, its threads come from the page's MakeThread.
template <class TScan, class TPage>
std::unique_ptr<TScan> MakePageScan(TPage& Page) {
  return std::make_unique<TScan>(
      MainThreadQueue::Process(), [&Page](const typename TScan::TRow& Row) { Page.AddRow(Row); },
      [&Page] { Page.ScanFinished(); },
      [&Page](auto HandOver, TListLoadingThread::TDone Done) {
        return Page.MakeThread(std::move(HandOver), std::move(Done));
      });
}

class TMenuManager_SinglePlayer_SelectGallery : public TMenuManager_Base {
 public:
  // Sub-items of a gallery row.
  static constexpr int32_t kCountColumn = 0;
  static constexpr int32_t kFileColumn = 1;

  explicit TMenuManager_SinglePlayer_SelectGallery(const TMenuManager_Base* Owner);
  ~TMenuManager_SinglePlayer_SelectGallery() override;

  void BuildPage(TDGL_Framework_GUIObject& Parent);
  // Detaches a running scan, shows the loading label, disables Refresh, clears the list and
  // starts a new scan; AfterScan runs once when it ends (at once without a scan).
  void Refresh(std::function<void()> AfterScan = {});
  // The scan's hand-over and completion (main thread).
  void AddRow(const TGalleryListRow& Row);
  void ScanFinished();
  void SelChanged(TObject* Sender);
  // What Item is: a gallery when HighlightMode is 0 and it names a file, a header when
  // HighlightMode is 1, else the message row.
  static TGalleryRowKind RowKind(const TDGL_Framework_ListItem& Item);
  // The selected row when it is a gallery; nil otherwise.
  const TDGL_Framework_ListItem* SelectedGallery() const;

  TDGL_Framework_ListView* ListView = nullptr;
  TDGL_Framework_Button* RefreshButton = nullptr;
  TDGL_Framework_Label* PreviewLabel = nullptr;
  TDGL_Framework_ImageBox* Preview = nullptr;
  TDGL_Framework_Label* LoadingLabel = nullptr;
  // The preview's draw; nil: the process-wide generator, seeded from the clock at each preview.
  TRandomGenerator* PreviewRandom = nullptr;
  // Makes the scans' threads (tests give other folders); the program's folders by default.
  TGalleryListScan::TMaker MakeThread = TGalleryListScan::ProgramMaker();
  std::unique_ptr<TGalleryListScan> Scan;

 private:
  std::function<void()> afterScan_;
};

class TMenuManager_SinlgePlayer_SelectMap : public TMenuManager_Base {
 public:
  // Sub-items of a map row.
  static constexpr int32_t kAuthorColumn = 0;
  static constexpr int32_t kFramesColumn = 1;
  static constexpr int32_t kFileColumn = 2;
  static constexpr int32_t kDescriptionColumn = 3;

  explicit TMenuManager_SinlgePlayer_SelectMap(const TMenuManager_Base* Owner);
  ~TMenuManager_SinlgePlayer_SelectMap() override;

  void BuildPage(TDGL_Framework_GUIObject& Parent);
  // As the gallery page's Refresh.
  void Refresh(std::function<void()> AfterScan = {});
  void AddRow(const TLevelListRow& Row);
  // Also sorts the list by caption, letters a to z without regard to case.
  void ScanFinished();
  void SelChanged(TObject* Sender);
  // The map information: the description box, the author and the level preview; all cleared
  // for an empty FileName.
  void ShowMapInfo(const std::string& FileName, const std::string& Name, const std::string& Description,
                   const std::string& Author);

  TDGL_Framework_ListView* ListView = nullptr;
  TDGL_Framework_Button* RefreshButton = nullptr;
  TDGL_Framework_Label* AuthorCaption = nullptr;
  TDGL_Framework_Label* AuthorLabel = nullptr;
  TDGL_Framework_Label* DescriptionLabel = nullptr;
  TDGL_Framework_Textbox* DescriptionBox = nullptr;
  TDGL_Framework_Label* PreviewLabel = nullptr;
  TDGL_Framework_ImageBox* Preview = nullptr;
  TDGL_Framework_Label* LoadingLabel = nullptr;
  TLevelListScan::TMaker MakeThread = TLevelListScan::ProgramMaker();
  std::unique_ptr<TLevelListScan> Scan;

 private:
  std::function<void()> afterScan_;
};

class TMenuManager_SinglePlayer_AdvancedOptions : public TMenuManager_Base {
 public:
  static constexpr float kMinGameSpeed = 25;
  static constexpr float kGameSpeedRange = 375;
  static constexpr int32_t kMaxBots = 16;
  static constexpr float kMinGroundForce = 0.1f;

  using TMenuManager_Base::TMenuManager_Base;

  void BuildPage(TDGL_Framework_GUIObject& Parent);
  // The controls from the engine's Gravitation and GameSpeed (the defaults without an engine)
  // and iNumberOfBots.
  void LoadOptions();
  // 9.81, 100 % and 4 bots in the controls; the engine is not touched.
  void SetDefaults();
  // False, nothing changed, for a ground force that is not a finite number of at least 0.1;
  // otherwise the engine's Gravitation and GameSpeed and iNumberOfBots take the controls' values.
  bool ApplyOptions();
  // The thumbs' captions from the bars' positions.
  void UpdateCaptions();

  TDGL_Framework_Label* GroundForceLabel = nullptr;
  TDGL_Framework_Edit* GroundForceEdit = nullptr;
  TDGL_Framework_Label* GameSpeedLabel = nullptr;
  TDGL_Framework_ScrollBar* GameSpeedBar = nullptr;
  TDGL_Framework_Label* BotsLabel = nullptr;
  TDGL_Framework_ScrollBar* BotsBar = nullptr;
  TDGL_Framework_Button* DefaultsButton = nullptr;
};

class TMenuManager_SinglePlayer : public TMenuManager_Base {
 public:
  static constexpr int32_t kTabCount = 3;
  static constexpr int32_t kGalleryTab = 0;
  static constexpr int32_t kMapTab = 1;
  static constexpr int32_t kOptionsTab = 2;

  explicit TMenuManager_SinglePlayer(const TMenuManager_Base* Owner);
  ~TMenuManager_SinglePlayer() override;

  // Once: the form (hidden), tabs, roots (the gallery root visible), sub-pages, Cancel and Start.
  void BuildPage();
  void CenterPage(float RenderWidth, float RenderHeight);
  // Shows the root of tab Tag and hides the others; a tab is down exactly when its root shows.
  // A Tag outside 0..2 hides all three.
  void ShowTab(int32_t Tag);
  void TabClick(TObject* Sender);
  void RefreshGalleries();
  void RefreshMaps();
  void StartClick(TObject* Sender);
  // The last step of Start (and of the in-game map and gallery changes), run from the
  // main-thread queue: the map load; when no level is loaded, the window enabled again and the
  // progress dialog hidden.
  void LoadSelectedMap(const std::string& FileName);

  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Button* Tabs[kTabCount] = {};
  TDGL_Framework_GUIObject* Roots[kTabCount] = {};
  TDGL_Framework_Button* CancelButton = nullptr;
  TDGL_Framework_Button* StartButton = nullptr;
  std::unique_ptr<TMenuManager_SinglePlayer_SelectGallery> Galleries;
  std::unique_ptr<TMenuManager_SinlgePlayer_SelectMap> Maps;
  std::unique_ptr<TMenuManager_SinglePlayer_AdvancedOptions> AdvancedOptions;

 private:
  // Cleared by the destructor, so a queued load of a freed page does nothing.
  std::shared_ptr<TMenuManager_SinglePlayer*> self_;
};

}  // namespace qorvex
