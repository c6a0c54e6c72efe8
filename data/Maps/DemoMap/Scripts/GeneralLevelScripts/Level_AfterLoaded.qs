// Runs once the demo map has been loaded. The map needs nothing of its own yet.
unit Level_AfterLoaded;

uses System;

begin
end.
