unit Qor_GlobalVariables;

// Named values shared by every script and the engine. Names ignore letter case; each name has
// six independent slots, and a getter of an unknown name returns the zero value.

function GetGlobalVarI(Name: string): integer; external;
function GetGlobalVarF(Name: string): single; external;
function GetGlobalVarS(Name: string): string; external;
function GetGlobalVarP(Name: string): pointer; external;
function GetGlobalVarB(Name: string): boolean; external;
function GetGlobalVarC(Name: string): char; external;

procedure SetGlobalVarI(Name: string; Value: integer); external;
procedure SetGlobalVarF(Name: string; Value: single); external;
procedure SetGlobalVarS(Name: string; Value: string); external;
procedure SetGlobalVarP(Name: string; Value: pointer); external;
procedure SetGlobalVarB(Name: string; Value: boolean); external;
procedure SetGlobalVarC(Name: string; Value: char); external;

begin
end.
