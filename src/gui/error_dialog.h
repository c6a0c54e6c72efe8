#pragma once
// TErrorDialog: the diagnostic report of the program, the machine and the engine, shown when an
// exception reaches the viewer's application level and written on request from the main menu.
//
// BuildReport fills the report's lines from a fact source (TErrorReportFacts; the system's own
// unless one is given). The steps that may fail (version block, engine parts, OpenGL strings)
// are each guarded: a step that raises is left out whole, the rest is built. With an exception
// the report is then saved as an error log, also when a step failed.
//
// Files: "ErrorLog yy-mm-dd.txt" in the program folder (the configuration folder when the
// program folder cannot be written), "Report yy-mm-dd.txt" in the configuration folder; an
// existing name gets " (n)" before ".txt" for the smallest free n from 1. Lines end in CR LF,
// texts are Windows-1252, files are written whole or not at all (TAtomicFile); write errors
// are ignored.
//
// The dialog is a message box (message_box.h) with the report up to its OpenGL block; when no
// box can be shown the whole report goes to standard error.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/error_report_facts.h"

namespace qorvex {

inline constexpr std::string_view kErrorDialogCaption = "A runtime error has occurred! ";
inline constexpr int32_t kReportEngineVersion = 1053;
inline constexpr int32_t kReportProtocolVersion = 10;

// "hh:nn:ss", preceded by the days modulo 30 and " days, " when not 0, and before that by the
// whole 30-day months and " months, " when not 0.
std::string FormatReportDuration(uint64_t milliseconds);

class TErrorDialog {
 public:
  TErrorDialog();
  // Facts is not owned and outlives the dialog.
  explicit TErrorDialog(TErrorReportFacts& Facts);
  ~TErrorDialog();
  TErrorDialog(const TErrorDialog&) = delete;
  TErrorDialog& operator=(const TErrorDialog&) = delete;

  // E: the exception being reported, or nullptr for a report on request.
  void BuildReport(std::exception_ptr E);
  const std::vector<std::string>& Lines() const { return lines_; }

  // Writes the lines as an error log; the full disk path of the log written, empty when none.
  std::string SaveErrorLog();
  // Writes the lines as a report into the configuration folder, creating it. FileName: the
  // name chosen, without folder; empty when nothing was written.
  void SaveReport(std::string& FileName);
  // The full path of the report SaveReport wrote, as the menus show it (ShownPath); empty when
  // none.
  const std::string& ReportPath() const { return reportPath_; }
  // The folder SaveReport wrote into (or tried to), as the menus show it, without its final
  // "/"; empty before SaveReport.
  const std::string& ReportFolder() const { return reportFolder_; }

  // The message box's text: where the log is (ErrorLogName) and the report up to its OpenGL
  // block; the whole report when no log was written.
  std::string DialogText() const;
  // Shows the dialog modally.
  void ShowModal();

  // The full disk path of the last error log written by BuildReport; empty when none.
  const std::string& ErrorLogName() const { return errorLogName_; }

 private:
  std::unique_ptr<TErrorReportFacts> ownFacts_;
  TErrorReportFacts& facts_;
  std::vector<std::string> lines_;
  std::string errorLogName_;
  std::string reportPath_;
  std::string reportFolder_;
};

}  // namespace qorvex
