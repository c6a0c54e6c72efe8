/*
 * Asks how added pictures are to be resized and can keep the answer for the rest of the run.
 * SelectPictureQuality is the entry: it returns a remembered answer, or else calls the installed
 * question, or else shows TQualityForm. The installed question and the remembered answer share one
 * state object, and the form translates between list positions and filter numbers.
 */
#include "builder/quality_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <optional>

#include "platform/resample_filter.h"
#include "qtui/dialog_parts.h"

namespace qorvex {

namespace {

// Filter number of each list item (kQualityFilterItems).
constexpr std::array<int, 6> kItemFilters = {kFilterHermite, kFilterTriangle, kFilterMitchell,
                                             kFilterBell,    kFilterBSpline,  kFilterLanczos3};
// Adding a list label without its filter number, or the reverse, stops the build.
static_assert(std::size(kQualityFilterItems) == kItemFilters.size());

struct QualityState {
  QualityQuestion question;
  std::optional<TQualityAnswer> remembered;
};

// A function-local static is created on first use, so no caller can meet it before it is
// constructed.
QualityState& State() {
  static QualityState state;
  return state;
}

TQualityAnswer AskWithForm(int mode, int filter, QWidget* parent) {
  TQualityForm form(parent, mode, filter);
  // The result of exec is not needed: reject does nothing, so the form ends through OkButton and
  // its controls still hold the choice.
  form.exec();
  return {form.Mode(), form.Filter(), form.Remember()};
}

}  // namespace

// The range test also covers the -1 a combo box reports when nothing is selected.
int FilterOfItem(int item) {
  return item >= 0 && item < static_cast<int>(kItemFilters.size()) ? kItemFilters[static_cast<size_t>(item)]
                                                                     : kFilterLanczos3;
}

int ItemOfFilter(int filter) {
  for (size_t item = 0; item < kItemFilters.size(); ++item) {
    if (kItemFilters[item] == filter) return static_cast<int>(item);
  }
  // This recursion ends because kFilterLanczos3 is in the table, at item 5; without that entry it
  // would never return.
  return ItemOfFilter(kFilterLanczos3);
}

TQualityForm::TQualityForm(QWidget* parent, int mode, int filter) : QDialog(parent) {
  setWindowTitle(QtText(kQualityCaption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);

  AddTitleBand(layout, this, kQualityTitle);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(10, 4, 10, 0);
  body->addWidget(WrappedLabel(kQualityIntro, this));
  auto* panel = new QGroupBox(this);
  auto* choices = new QVBoxLayout(panel);
  ResampleChoice = new QRadioButton(QtText(kQualityResample), panel);
  choices->addWidget(ResampleChoice);
  choices->addWidget(WrappedLabel(kQualityResampleText, panel));
  auto* filterRow = new QHBoxLayout();
  filterRow->addWidget(new QLabel(QtText(kQualityFilterLabel), panel));
  FilterList = new QComboBox(panel);
  for (std::string_view item : kQualityFilterItems) FilterList->addItem(QtText(item));
  filterRow->addWidget(FilterList, 1);
  choices->addLayout(filterRow);
  ResizeChoice = new QRadioButton(QtText(kQualityResize), panel);
  choices->addWidget(ResizeChoice);
  choices->addWidget(WrappedLabel(kQualityResizeText, panel));
  body->addWidget(panel);

  auto* bottom = new QHBoxLayout();
  RememberChoice = new QCheckBox(QtText(kQualityRemember), this);
  RememberChoice->setToolTip(QtText(kQualityRememberHint));
  bottom->addWidget(RememberChoice);
  bottom->addStretch(1);
  OkButton = new QPushButton(QtText(kQualityOk), this);
  OkButton->setDefault(true);
  bottom->addWidget(OkButton);
  body->addLayout(bottom);
  layout->addLayout(body);

  QObject::connect(ResampleChoice, &QRadioButton::toggled, FilterList, &QComboBox::setEnabled);
  QObject::connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  (mode == kResizeModeStretch ? ResizeChoice : ResampleChoice)->setChecked(true);
  // Needed for the stretch mode: ResampleChoice then never changes from unchecked, so no toggled
  // signal arrives to disable the list.
  FilterList->setEnabled(ResampleChoice->isChecked());
  FilterList->setCurrentIndex(ItemOfFilter(filter));
  // The height is taken last, once all the controls are in the layout.
  setFixedSize(430, sizeHint().height());
}

int TQualityForm::Mode() const { return ResampleChoice->isChecked() ? kResizeModeResample : kResizeModeStretch; }

int TQualityForm::Filter() const { return FilterOfItem(FilterList->currentIndex()); }

bool TQualityForm::Remember() const { return RememberChoice->isChecked(); }

// A remembered answer is not cleared here, so a new question is not asked until
// ForgetQualitySelection has run.
void SetQualityQuestion(QualityQuestion question) { State().question = std::move(question); }

void SelectPictureQuality(int& Mode, int& Filter, QWidget* parent) {
  QualityState& state = State();
  if (!state.remembered) {
    // Mode and Filter serve as start values here and receive the answer below, so a caller that
    // keeps them is offered its last choice next time.
    const TQualityAnswer answer = state.question ? state.question(Mode, Filter) : AskWithForm(Mode, Filter, parent);
    if (answer.Remember) state.remembered = answer;
    Mode = answer.Mode;
    Filter = answer.Filter;
    return;
  }
  Mode = state.remembered->Mode;
  Filter = state.remembered->Filter;
}

void ForgetQualitySelection() { State().remembered.reset(); }

}  // namespace qorvex
