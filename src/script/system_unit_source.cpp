/*
 * Holds the script text that declares the built-in unit and hands it out as a view. The types come
 * first because the typed constants and the routine headings below them use their names. The
 * routines are all external, so the text gives just their signatures; their code is attached by
 * name from the host routine table. A routine added, removed or renamed here therefore needs the
 * same change in that table and, when the number changes, in kSystemRoutineCount. The boolean and
 * float format constants are plain integer literals, which LiteralFits accepts for byte and
 * integer types.
 */
#include "script/system_unit_source.h"

namespace qorvex {

namespace {

// Routine order must stay that of the host routine table in system_routines.cpp. Type names are
// written as the compiler registers them, so the unit compiles when names are case-sensitive.
constexpr std::string_view kSource = R"(unit System;

type
  boolean = byte;
  TFloatFormat = integer;
  TDateTime = single;

const
  True: boolean = 1;
  False: boolean = 0;
  ffGeneral: TFloatFormat = 0;
  ffExponent: TFloatFormat = 1;
  ffFixed: TFloatFormat = 2;
  ffNumber: TFloatFormat = 3;
  ffCurrency: TFloatFormat = 4;

function QorScript_Version: string; external;
function QorScript_VersionF: single; external;
function QorScript_Author: string; external;
function QorScript_Name: string; external;
function QorScript_Copyright: string; external;
procedure QorScript_GetInfo(var Version, Author, Name, Copyright: string); external;
function Ord(s: string): byte; external;
function Chr(a: byte): string; external;
function UpperCase(value: string): string; external;
function LowerCase(value: string): string; external;
function Copy(value: string; StartPos, Count: integer): string; external;
procedure Delete(var value: string; StartPos, Count: integer); external;
procedure Insert(Source: string; var S: string; Index: integer); external;
function DupeString(AText: string; ACount: integer): string; external;
function ReverseString(AText: string): string; external;
function IsDelimiter(Delimiters, S: string; Index: integer): boolean; external;
function LastDelimiter(Delimiters, S: string): integer; external;
function LeftStr(AText: string; ACount: integer): string; external;
function Length(AText: string): integer; external;
function Pos(Substr: string; S: string): integer; external;
function Trim(AText: string): string; external;
function TrimLeft(AText: string): string; external;
function TrimRight(AText: string): string; external;
function IntToStr(value: integer): string; external;
function StrToInt(value: string): integer; external;
function StrToIntDef(value: string; ADefault: integer): integer; external;
function FloatToStr(value: single): string; external;
function FloatToStrF(value: single; FloatFormat: TFloatFormat; Precision, Digits: integer): string; external;
function StrToFloat(value: string): single; external;
function StrToFloatDef(value: string; ADefault: single): single; external;
function Sin(x: single): single; external;
function Cos(x: single): single; external;
function Tan(X: single): single; external;
function ArcSin(X: single): single; external;
function ArcCos(X: single): single; external;
function ArcTan(X: single): single; external;
procedure SinCos(Theta: single; var Sin, Cos: single); external;
function Power(Base, Exponent: single): single; external;
function IntPower(Base: single; Exponent: integer): single; external;
function Sqrt(X: single): single; external;
function Sqr(X: single): single; external;
function Round(x: single): integer; external;
function Int(X: single): single; external;
function Frac(X: single): single; external;
function Trunc(X: single): integer; external;
function ToFloat(X: integer): single; external;
function Random: single; external;
function RandomRange(max: integer): integer; external;
function DecodeDateFully(d: TDateTime; var Year, Month, Day, DOW: word): boolean; external;
procedure DecodeDate(d: TDateTime; var Year, Month, Day: word); external;
procedure DecodeTime(d: TDateTime; var Hour, Min, Sec, MSec: word); external;
function EncodeDate(Year, Month, Day: word): TDateTime; external;
function EncodeTime(Hour, Min, Sec, MSec: word): TDateTime; external;
function DateTimeToStr(d: TDateTime): string; external;
function DateToStr(d: TDateTime): string; external;
function TimeToStr(d: TDateTime): string; external;
function StrToDateTimeDef(s: string; ADefault: TDateTime): TDateTime; external;
function StrToDateTime(s: string): TDateTime; external;
function StrToDateDef(s: string; ADefault: TDateTime): TDateTime; external;
function StrToDate(s: string): TDateTime; external;
function StrToTimeDef(s: string; ADefault: TDateTime): TDateTime; external;
function StrToTime(s: string): TDateTime; external;
function FormatDateTime(Format: string; d: TDateTime): string; external;
function GetNow: TDateTime; external;
function GetDate: TDateTime; external;
function GetTime: TDateTime; external;

begin
end.
)";

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run and copying it copies
// no text. Parameter order in the text matters as much as routine order, since host routines fetch
// arguments by position, counted from 0 with each name in a group taking its own index: in
// FloatToStrF, value is 0, FloatFormat 1, Precision 2 and Digits 3. TDateTime is a single with 24
// significant bits, so values between 32768 and 65536 lie 1/256 apart, and anything finer is lost
// when one is stored.
std::string_view SystemUnitSource() { return kSource; }

}  // namespace qorvex
