// Runs once the demo map has been loaded. The map needs nothing of its own yet.
uses System;

begin
end.
