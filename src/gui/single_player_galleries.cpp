// The gallery sub-page of the single-player page.
#include <string>

#include "core/language_texts.h"
#include "core/random_generator.h"
#include "gui/menu_previews.h"
#include "gui/single_player_menu.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

// Lists the galleries a background scan finds, with category headers between them, and previews
// the selected one. Refresh empties the list and starts the scan, AddRow turns each result into a
// list row, and ScanFinished ends the loading display and runs the callback given to Refresh. A
// row's kind is kept in its HighlightMode, which RowKind reads back, so AddRow and RowKind must
// agree on those values.
constexpr int16_t kHeaderHighlight = 1;
// RowKind has no test for this value: what is neither a gallery nor a header counts as NoGallery.
constexpr int16_t kMessageHighlight = -1;
constexpr TVec4f kHeaderColour{0.2f, 1.0f, 0.2f, 1.0f};
constexpr TVec4f kMessageColour{1, 0, 0, 1};

}  // namespace

TMenuManager_SinglePlayer_SelectGallery::TMenuManager_SinglePlayer_SelectGallery(const TMenuManager_Base* Owner)
    : TMenuManager_Base(Owner) {}

// The scan goes first: its threads are joined before the controls they fill are gone.
TMenuManager_SinglePlayer_SelectGallery::~TMenuManager_SinglePlayer_SelectGallery() { Scan.reset(); }

void TMenuManager_SinglePlayer_SelectGallery::BuildPage(TDGL_Framework_GUIObject& Parent) {
  ListView = CreateListView(Parent, 10, 10, 560, 180);
  AddListColumn(*ListView, Qor_Text_Menu_SinglePlayer_Galleries_Name, 280, &Qor_Text_Menu_SinglePlayer_Galleries_Name,
                kAlignLeft);
  AddListColumn(*ListView, Qor_Text_Menu_SinglePlayer_Galleries_Images, 150,
                &Qor_Text_Menu_SinglePlayer_Galleries_Images, kAlignRight);
  ListView->OnSelChanged = [this](TObject* Sender) { SelChanged(Sender); };
  RefreshButton = CreateButton(Qor_Text_Menu_SinglePlayer_Galleries_Refresh, Parent, 10, 200, 120, 20,
                               &Qor_Text_Menu_SinglePlayer_Galleries_Refresh);
  RefreshButton->OnClick = [this](TObject*) { Refresh(); };
  PreviewLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Galleries_Preview, Parent, 10, 230, 100, 20,
                             &Qor_Text_Menu_SinglePlayer_Galleries_Preview, false);
  Preview = CreateImageBox(Parent, 1, 10, 250, 560, 200);
  Preview->Zoom = true;
  LoadingLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Galleries_Loading, Parent, 200, 90, 200, 20,
                             &Qor_Text_Menu_SinglePlayer_Galleries_Loading, false);
  LoadingLabel->Visible = false;
  // Made last, when the list, button and label its results touch exist. Until then Scan is null
  // and Refresh does not use the controls.
  Scan = MakePageScan<TGalleryListScan>(*this);
}

void TMenuManager_SinglePlayer_SelectGallery::Refresh(std::function<void()> AfterScan) {
  if (Scan == nullptr) {
    // With no scan to wait for, the callback runs at once, so a caller that continues in it is not
    // left hanging.
    if (AfterScan) AfterScan();
    return;
  }
  // Stored before the scan starts, so it is in place however soon the scan ends. A callback still
  // waiting from an earlier refresh is replaced and will not run.
  afterScan_ = std::move(AfterScan);
  ShowListLoading(*ListView, *RefreshButton, *LoadingLabel, true);
  // Emptied before the scan starts; clearing later could remove rows it had already delivered.
  ListView->ClearItems();
  Scan->Refresh();
}

void TMenuManager_SinglePlayer_SelectGallery::AddRow(const TGalleryListRow& Row) {
  switch (Row.Kind) {
    case TGalleryRowKind::Gallery: {
      // Count fills the second column. FileName lies beyond the last column, so it is not
      // displayed, but RowKind and the preview read it. HighlightMode is left alone here, as
      // RowKind expects 0 for a gallery.
      TDGL_Framework_ListItem* Item = AddListItem(*ListView, Row.Caption, {Row.Count, Row.FileName}, {}, nullptr);
      Item->UseCustomAlign = true;
      Item->CustomAlign = kAlignCentre;
      break;
    }
    case TGalleryRowKind::CategoryHeader: {
      // A category without a name shows the language text and also passes that text's address; a
      // real name is no language text and passes null.
      const bool Named = !Row.Caption.empty();
      TDGL_Framework_ListItem* Item =
          AddListItem(*ListView, Named ? Row.Caption : Qor_Text_Menu_SinglePlayer_Galleries_NoCategory, {"", ""}, {},
                      Named ? nullptr : &Qor_Text_Menu_SinglePlayer_Galleries_NoCategory);
      Item->UseCustomColor = true;
      Item->CustomColor = kHeaderColour;
      Item->UseCustomAlign = true;
      Item->CustomAlign = kAlignLeft;
      // This marks the row as a header for RowKind; colour and alignment only change its look.
      Item->HighlightMode = kHeaderHighlight;
      break;
    }
    case TGalleryRowKind::NoGallery: {
      TDGL_Framework_ListItem* Item = AddListItem(*ListView, Qor_Text_Menu_SinglePlayer_Galleries_NoGallery, {"", ""},
                                                  {}, &Qor_Text_Menu_SinglePlayer_Galleries_NoGallery);
      Item->UseCustomColor = true;
      Item->CustomColor = kMessageColour;
      Item->UseCustomAlign = true;
      Item->CustomAlign = kAlignRight;
      Item->HighlightMode = kMessageHighlight;
      break;
    }
  }
}

void TMenuManager_SinglePlayer_SelectGallery::ScanFinished() {
  ShowListLoading(*ListView, *RefreshButton, *LoadingLabel, false);
  // The member is emptied before the call, so a callback that starts another Refresh can store a
  // new one without it being wiped afterwards.
  if (const auto Then = std::exchange(afterScan_, {})) Then();
}

TGalleryRowKind TMenuManager_SinglePlayer_SelectGallery::RowKind(const TDGL_Framework_ListItem& Item) {
  // Both conditions are needed: a row with mode 0 but no file name falls through to NoGallery. A
  // header, with mode 1 and an empty file name, is caught by the next test.
  if (Item.HighlightMode == 0 && !SubItemText(Item, kFileColumn).empty()) return TGalleryRowKind::Gallery;
  if (Item.HighlightMode == kHeaderHighlight) return TGalleryRowKind::CategoryHeader;
  return TGalleryRowKind::NoGallery;
}

const TDGL_Framework_ListItem* TMenuManager_SinglePlayer_SelectGallery::SelectedGallery() const {
  const TDGL_Framework_ListItem* Item = ListView != nullptr ? ListView->GetItem(ListView->ItemIndex) : nullptr;
  // Headers and the message row give null, so a caller gets either a row with a file name or
  // nothing.
  return Item != nullptr && RowKind(*Item) == TGalleryRowKind::Gallery ? Item : nullptr;
}

void TMenuManager_SinglePlayer_SelectGallery::SelChanged(TObject*) {
  const TDGL_Framework_ListItem* Item = ListView->GetItem(ListView->ItemIndex);
  if (Item == nullptr) {
    Preview->Reset();
    return;
  }
  if (RowKind(*Item) == TGalleryRowKind::NoGallery) {
    // The message row cannot stay selected. Headers are not turned back here.
    ListView->ItemIndex = -1;
    return;
  }
  // A generator supplied in PreviewRandom is used without reseeding, so its owner controls the
  // sequence. Otherwise the shared generator is reseeded at each selection.
  if (PreviewRandom == nullptr) RandomGenerator.Randomize();
  ShowGalleryPreview(*Preview, SubItemText(*Item, kFileColumn),
                     PreviewRandom != nullptr ? *PreviewRandom : RandomGenerator);
}

}  // namespace qorvex
