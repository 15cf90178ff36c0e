program E6;
{$mode delphi}{$H+}
var i: Integer;
begin
  for i := 1 to 3 do
    if i = 2 WriteLn('two');
end.
