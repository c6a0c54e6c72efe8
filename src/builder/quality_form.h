#pragma once
// The quality question asked before pictures are added: resample with a filter (mode 0) or only
// stretch (mode 1), and which filter. TQualityForm is the modal dialog; SelectPictureQuality asks
// it unless a choice was remembered in this run of the program.
//
// The drop-down list shows the filters in its own order; FilterOfItem and ItemOfFilter map
// between list items and filter numbers (resample_filter.h).
#include <QDialog>
#include <functional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace qorvex {

inline constexpr std::string_view kQualityCaption = "Select picture quality";
inline constexpr std::string_view kQualityTitle = "  Picture Quality Selection";
inline constexpr std::string_view kQualityIntro =
    "The pictures must be resized to be compatible with your graphic card. ";
inline constexpr std::string_view kQualityResample = "Resample pictures (higher quality)";
inline constexpr std::string_view kQualityResampleText =
    "This method will resample the pictures. Depending on the filter, the resampling will be "
    "faster or slower. Faster methods will not have the same quality as slower methods.";
inline constexpr std::string_view kQualityFilterLabel = "Resample filter:";
inline constexpr std::string_view kQualityResize = "Resize only (faster, lower quality)";
inline constexpr std::string_view kQualityResizeText =
    "This method will only resize the pictures. This function is faster, but the quality of the "
    "pictures might sufffer from that";
inline constexpr std::string_view kQualityRemember = "Remember my selection";
inline constexpr std::string_view kQualityRememberHint =
    "If you check this option, your selection will be saved until you close this program";
inline constexpr std::string_view kQualityOk = "Ok";
inline constexpr std::string_view kQualityFilterItems[] = {
    "Hermite filter (fast)", "Triangle filter", "Mitchell filter",
    "Bell filter",           "B-Spline filter", "Lanczos filter (slow)"};

// The filter number of a list item (Lanczos 3 for an item outside the list).
int FilterOfItem(int item);
// The list item of a filter number; item 5 (Lanczos) for an unknown number.
int ItemOfFilter(int filter);

class TQualityForm : public QDialog {
 public:
  // Starts with "Resize only" chosen when mode is 1, else "Resample", and filter's item selected.
  TQualityForm(QWidget* parent, int mode, int filter);

  int Mode() const;
  int Filter() const;
  bool Remember() const;

  QRadioButton* ResampleChoice;
  QRadioButton* ResizeChoice;
  QComboBox* FilterList;
  QCheckBox* RememberChoice;
  QPushButton* OkButton;

  // Only "Ok" closes the dialog: Escape and the window's close button do nothing.
  void reject() override {}
};

struct TQualityAnswer {
  int Mode = 0;
  int Filter = 0;
  bool Remember = false;
};
// Asks the question for the start values mode and filter.
using QualityQuestion = std::function<TQualityAnswer(int mode, int filter)>;

// Installs how the question is asked; nil restores the modal TQualityForm over parent.
void SetQualityQuestion(QualityQuestion question);
// When a choice was remembered in this run, gives it without asking; otherwise asks, sets Mode
// and Filter to the answer and remembers it when asked to.
void SelectPictureQuality(int& Mode, int& Filter, QWidget* parent);
// Forgets a remembered choice, as a new run of the program starts without one.
void ForgetQualitySelection();

}  // namespace qorvex
