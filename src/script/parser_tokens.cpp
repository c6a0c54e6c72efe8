// TQorScript_Parser: life cycle, token routines and the message routine.
#include "script/parser.h"

#include <algorithm>

namespace qorvex {

TQorScript_Parser::TQorScript_Parser() : Reader(this) {}

TQorScript_Parser::~TQorScript_Parser() { ClearResults(); }

// This resets CompiledUnits, UnitChain and RegisterBuiltinTypes, so UseUnit calls it first and
// assigns its own values afterwards.
void TQorScript_Parser::SetSource(std::string text) {
  Reader.SetSource(std::move(text));
  ClearResults();
  CompiledUnits.clear();
  UnitChain.clear();
  RegisterBuiltinTypes = true;
  ProcScopeStart = -1;
  ConstScopeStart = -1;
  VarScopeStart = -1;
}

// CompiledUnits and UnitChain are left alone: Compile starts with this call, and the values
// UseUnit handed over must survive it.
void TQorScript_Parser::ClearResults() {
  UnitName.clear();
  Code.Clear();
  UnitExternals.clear();
  ExternalVars.clear();
  PublicVars.Entries.clear();
  ProgramExternals.clear();
  // Routines refer to types and hold result variables: free them first.
  Procedures.clear();
  Constants.clear();
  Variables.clear();
  Types.clear();
}

bool TQorScript_Parser::Compile() {
  ClearResults();
  return CompileUnit();
}

// Both failures set HasErrors through AddMessage, which is what ends the parsing loops. For an
// error token the reader's text is the message.
void TQorScript_Parser::Advance() {
  if (!Reader.NextToken()) {
    AddMessage(mkError, "Unexpected end of file");
  } else if (Reader.Kind == scsErrorToken) {
    AddMessage(mkError, Reader.Text);
  }
}

// Reads one token ahead, then puts position, line and kind back so parsing goes on from the
// current token. A failed read gives scsNone without a message.
TQorScript_Symbol TQorScript_Parser::Peek() {
  const std::int32_t position = Reader.Position;
  const std::int32_t line = Reader.Line;
  const TQorScript_Symbol kind = Reader.Kind;
  const TQorScript_Symbol next = Reader.NextToken() ? Reader.Kind : scsNone;
  Reader.Position = position;
  Reader.Line = line;
  Reader.Kind = kind;
  return next;
}

// Tests the current token without consuming it; the caller advances.
bool TQorScript_Parser::Expect(std::initializer_list<TQorScript_Symbol> kinds) {
  for (TQorScript_Symbol kind : kinds)
    if (kind == Reader.Kind) return true;
  std::vector<TQorScript_Symbol> sorted(kinds);
  // Sorting makes the message the same whatever order the caller lists the kinds in.
  std::sort(sorted.begin(), sorted.end());
  std::string message;
  for (TQorScript_Symbol kind : sorted) {
    const std::string_view text = SymbolText(kind);
    if (text.empty()) {
      message += SymbolName(kind);
    } else {
      message += '"';
      message += text;
      message += '"';
    }
    message += ", ";
  }
  // Cuts the separator after the last kind; the size test covers an empty list.
  if (message.size() >= 2) message.resize(message.size() - 2);
  message += " expected, but found ";
  message += SymbolDisplay(Reader.Kind);
  message += " instead";
  AddMessage(mkError, message);
  return false;
}

void TQorScript_Parser::AddMessage(int kind, const std::string& text, std::int32_t pos, std::int32_t line) {
  if (kind == mkHint && !Reader.HintsOn) return;
  if (kind == mkWarning && !Reader.WarningsOn) return;
  if (kind == mkError) {
    // Later errors leave the first position in place, and that one goes out with each message.
    if (!HasErrors) FirstErrorPos = pos == -1 ? Reader.Position : pos;
    HasErrors = true;
  }
  if (line == -1) line = Reader.Line;
  if (OnMessage) OnMessage(*this, kind, text, UnitName, line, FirstErrorPos);
}

}  // namespace qorvex
