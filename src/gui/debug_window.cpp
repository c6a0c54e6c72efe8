/*
 * Creates the form and its list in BuildPage and afterwards works through the two pointers kept
 * from that call. If the form cannot be created, ListView is not set either, and clearing, filling
 * and drawing turn into no-ops. Drawing leaves the rows in place, so a caller that refreshes the
 * values calls ClearRows first and then AddRow for each line.
 */
#include "gui/debug_window.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

// Hides the form again when leaving the scope, also when its drawing throws.
class TShownForDrawing {
 public:
  explicit TShownForDrawing(TDGL_Framework_Form& Form) : Form_(Form) { Form_.Visible = true; }
  ~TShownForDrawing() { Form_.Visible = false; }
  TShownForDrawing(const TShownForDrawing&) = delete;
  TShownForDrawing& operator=(const TShownForDrawing&) = delete;

 private:
  TDGL_Framework_Form& Form_;
};

}  // namespace

void TMenuManager_DebugWindow::BuildPage() {
  Form = CreateForm("Debug Information", nullptr, 450, 330);
  if (Form == nullptr) return;
  Form->Left = 0;
  Form->Top = 0;
  Form->Visible = false;
  Form->Color = {0, 0, 0, 0.4f};
  ListView = CreateListView(*Form, 20, 35, 410, 280);
  ListView->Color = {0, 0, 0, 0};
  AddListColumn(*ListView, "Name", 120, nullptr, kAlignLeft);
  AddListColumn(*ListView, "Value 1", 100, nullptr, kAlignRight);
  AddListColumn(*ListView, "Value 2", 140, nullptr, kAlignRight);
}

void TMenuManager_DebugWindow::ClearRows() {
  if (ListView != nullptr) ListView->ClearItems();
}

void TMenuManager_DebugWindow::AddRow(const std::string& Caption, const std::string& Value1,
                                      const std::string& Value2, std::optional<TVec3f> Color) {
  if (ListView == nullptr) return;
  TDGL_Framework_ListItem* Item = AddListItem(*ListView, Caption, {Value1, Value2}, {}, nullptr);
  // Without a colour the item stays as AddListItem made it. With one, the flag has to be set along
  // with the colour, and alpha is fixed at 1.
  if (!Color) return;
  Item->UseCustomColor = true;
  Item->CustomColor = {Color->x, Color->y, Color->z, 1};
}

void TMenuManager_DebugWindow::RenderDebugWindow(double DeltaTime, double TotalTime) {
  if (Form == nullptr) return;
  const TShownForDrawing Shown(*Form);
  Form->Render(DeltaTime, TotalTime);
}

}  // namespace qorvex
